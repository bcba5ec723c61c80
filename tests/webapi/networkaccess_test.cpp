// The one-request manager of user programs and the text browser: what it sends, how it
// decodes, its one redirection, its time-out that progress restarts, and its error
// report.
#include "local_http_server.h"
#include "screenshot.h"
#include "wait_until.h"

#include "webapi/networkaccess.h"
#include "webapi/webapi.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace NetworkAccessTest {

QProgressDialog* FindProgress(QWidget& window)
{
  return window.findChild<QProgressDialog*>();
}

void WaitFor(cNetworkAccessManager& request, int milliseconds = 10000)
{
  EXPECT_TRUE(ProcessEventsUntil([&request] { return request.IsFinished(); }, milliseconds));
}

QByteArray HeaderLine(const tHttpRecorded& request, const QByteArray& name)
{
  for (const QByteArray& line : request.headers.split('\n'))
    if (line.trimmed().toLower().startsWith(name.toLower() + ':'))
      return line.trimmed();
  return QByteArray();
}

TEST(NetworkAccess, TheMethodFollowsThePostDataAndTheContentTypeHasADefault)
{
  tHttpServer server([](const tHttpRequest&) { return HttpReply("200 OK", "Content-Type: text/plain\r\n", "ok"); });
  const struct {
    const char* what;
    QString post;
    QString type;
    QByteArray method;
    QByteArray contentType;
    QByteArray body;
  } cases[] = {
    {"null data, null type", QString(), QString(), "GET", "Content-Type: text/html; charset=utf-8", ""},
    {"null data, a type", QString(), QStringLiteral("application/json"), "GET", "Content-Type: application/json", ""},
    {"empty data", QStringLiteral(""), QString(), "POST", "Content-Type: text/html; charset=utf-8", ""},
    {"data", QStringLiteral("a=\u00e4"), QStringLiteral("application/x-www-form-urlencoded"), "POST",
     "Content-Type: application/x-www-form-urlencoded", "a=\xc3\xa4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cNetworkAccessManager request(nullptr, server.Url(QStringLiteral("/x")), c.post, 5, c.type);
    WaitFor(request);
    EXPECT_EQ(request.GetErrorCode(), 0);
    EXPECT_EQ(request.ReadAllText(), QStringLiteral("ok"));
    const tHttpRecorded& sent = server.Recorded().last();
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(HeaderLine(sent, "Content-Type"), c.contentType);
    EXPECT_EQ(HeaderLine(sent, "User-Agent"), "User-Agent: " + GetUserAgent().toLatin1());
    EXPECT_EQ(sent.body, c.body);
    EXPECT_TRUE(cNetworkAccessManager::GetErrorText().isEmpty()) << "empty after a success";
  }
}

TEST(NetworkAccess, TheReplyIsDecodedByItsCharset)
{
  const struct {
    const char* what;
    QByteArray contentType;
    QByteArray body;
    QString text;
  } cases[] = {
    {"Latin-1", "text/plain; charset=ISO-8859-1", "gr\xfc\xdf", QStringLiteral("gr\u00fc\u00df")},
    {"Latin-1 quoted", "text/plain; charset=\"ISO-8859-1\"", "gr\xfc\xdf", QStringLiteral("gr\u00fc\u00df")},
    {"no charset", "text/plain", "gr\xc3\xbc\xc3\x9f", QStringLiteral("gr\u00fc\u00df")},
    {"unknown charset", "text/plain; charset=x-nothing", "gr\xc3\xbc\xc3\x9f", QStringLiteral("gr\u00fc\u00df")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tHttpServer server([&c](const tHttpRequest&) { return HttpReply("200 OK", "Content-Type: " + c.contentType + "\r\n", c.body + "\nline 2\n"); });
    cNetworkAccessManager request(nullptr, server.Url(QStringLiteral("/t")), QString(), 5, QString());
    WaitFor(request);
    EXPECT_EQ(request.ReadLineText(), c.text + QLatin1Char('\n')) << "the line with its end";
    EXPECT_EQ(request.ReadLineText(), QStringLiteral("line 2\n"));
    EXPECT_TRUE(request.ReadLineText().isEmpty()) << "the end";
  }
}

// A -> B -> C: B's redirection is not followed; the request ends with B's body.
TEST(NetworkAccess, OneRedirectionIsFollowed)
{
  tHttpServer server([](const tHttpRequest& request) {
    if (request.path == QLatin1String("/a"))
      return HttpReply("302 Found", "Location: /b\r\n", "from a");
    if (request.path == QLatin1String("/b"))
      return HttpReply("302 Found", "Location: /c\r\n", "from b");
    return HttpReply("200 OK", QByteArray(), "from c");
  });
  cNetworkAccessManager request(nullptr, server.Url(QStringLiteral("/a")), QString(), 5, QString());
  WaitFor(request);
  EXPECT_TRUE(request.IsRedirected());
  EXPECT_EQ(request.ReadAllBytes(), QByteArray("from b"));
  EXPECT_EQ(server.Requests(QStringLiteral("/c")), 0);
  EXPECT_EQ(server.Paths(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
}

// A server that sends the header at once and the body in pieces, one per interval.
class tTrickleServer {
public:
  tTrickleServer(int pieces, int intervalMs)
      : server([this, pieces, intervalMs](const tHttpRequest& request) {
          QPointer<QTcpSocket> socket(request.socket);
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(pieces) + "\r\n\r\n");
          auto sent = std::make_shared<int>(0);
          auto* timer = new QTimer(socket);
          QObject::connect(timer, &QTimer::timeout, [socket, timer, sent, pieces] {
            if (!socket)
              return;
            socket->write("x");
            if (++*sent == pieces) {
              timer->stop();
              socket->disconnectFromHost();
            }
          });
          timer->start(intervalMs);
          return QByteArray();
        })
  {
  }
  tHttpServer server;
};

TEST(NetworkAccess, ProgressRestartsTheTimeOutAndSilenceEndsTheRequest)
{
  // Data every 0.5 s with a 1 s time-out: never timed out.
  tTrickleServer trickle(5, 500);
  cNetworkAccessManager steady(nullptr, trickle.server.Url(QStringLiteral("/slow")), QString(), 1, QString());
  WaitFor(steady);
  EXPECT_EQ(steady.GetErrorCode(), 0) << cNetworkAccessManager::GetErrorText().toStdString();
  EXPECT_EQ(steady.ReadAllBytes(), QByteArray("xxxxx"));

  // A server that stays silent: over after the time-out, failed.
  tHttpServer silent([](const tHttpRequest&) { return QByteArray(); });
  QElapsedTimer clock;
  clock.start();
  cNetworkAccessManager stalled(nullptr, silent.Url(QStringLiteral("/never")), QString(), 1, QString());
  WaitFor(stalled);
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(stalled.GetErrorCode(), static_cast<int>(QNetworkReply::OperationCanceledError));
  EXPECT_TRUE(cNetworkAccessManager::GetErrorText().startsWith(QStringLiteral(" 5 ")));
}

// With a parent window a request that takes longer than two seconds shows its address
// (without the password) and a cancel button, which ends it.
TEST(NetworkAccess, ASlowRequestShowsItsProgressAndCancelEndsIt)
{
  tHttpServer silent([](const tHttpRequest&) { return QByteArray(); });
  QWidget window;
  window.resize(400, 300);
  window.show();
  QString address = silent.Url(QStringLiteral("/slow"));
  address.replace(QStringLiteral("http://"), QStringLiteral("http://ann:pw-hidden@"));
  cNetworkAccessManager request(&window, address, QString(), 20, QString());
  EXPECT_FALSE(RunPast(1000) && FindProgress(window) && FindProgress(window)->isVisible()) << "not before two seconds";
  ASSERT_TRUE(ProcessEventsUntil([&window] { return FindProgress(window) && FindProgress(window)->isVisible(); }, 5000));
  QProgressDialog* progress = FindProgress(window);
  EXPECT_EQ(progress->labelText(), silent.Url(QStringLiteral("/slow")));
  EXPECT_FALSE(progress->labelText().contains(QStringLiteral("pw-hidden")));
  const QImage picture = SaveScreenshot(progress, QStringLiteral("network_request_progress"));
  EXPECT_GT(CountInk(picture), 0);
  EXPECT_FALSE(request.IsFinished());
  QPushButton* cancel = progress->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
  cancel->click();
  ASSERT_TRUE(ProcessEventsUntil([&request] { return request.IsFinished(); }, 2000));
  EXPECT_EQ(request.GetErrorCode(), static_cast<int>(QNetworkReply::OperationCanceledError));
  EXPECT_FALSE(cNetworkAccessManager::GetErrorText().contains(QStringLiteral("pw-hidden")));
}

TEST(NetworkAccess, TheErrorTextIsTheLastRequestsWithoutItsPassword)
{
  const QString closed = QStringLiteral("http://ann:pw-s3cr3t@127.0.0.1:%1/x").arg(UnusedLocalPort());
  {
    cNetworkAccessManager failing(nullptr, closed, QString(), 5, QString());
    WaitFor(failing);
    EXPECT_EQ(failing.GetErrorCode(), static_cast<int>(QNetworkReply::ConnectionRefusedError));
    const QString text = cNetworkAccessManager::GetErrorText();
    EXPECT_TRUE(text.startsWith(QStringLiteral(" 1 "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("pw-s3cr3t"))) << text.toStdString();
    EXPECT_FALSE(failing.GetProgressLabel().contains(QStringLiteral("pw-s3cr3t")));
  }
  tHttpServer server([](const tHttpRequest&) { return HttpReply("200 OK", QByteArray(), "ok"); });
  cNetworkAccessManager next(nullptr, server.Url(QStringLiteral("/ok")), QString(), 5, QString());
  WaitFor(next);
  EXPECT_TRUE(cNetworkAccessManager::GetErrorText().isEmpty()) << "only the most recent request is reported";
  cNetworkAccessManager::SetErrorText(404u, QStringLiteral("Not found %1"));
  EXPECT_EQ(cNetworkAccessManager::GetErrorText(), QStringLiteral(" 404 Not found %1"));
  cNetworkAccessManager::ClearErrorText();
}

} // namespace NetworkAccessTest
