#include "webapi/networkaccess.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "messages.h"
#include "webapi/webapi.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QSslError>
#include <QTextCodec>
#include <QTimer>

namespace NetworkState {
QString lastError;
} // namespace NetworkState

cNetworkAccessManager::cNetworkAccessManager(QWidget* parentWidget, const QUrl& target, const QByteArray* postData,
                                             int timeoutSeconds, const QString& contentType)
    : manager(new QNetworkAccessManager), parent(parentWidget), url(target)
{
  NetworkState::lastError.clear();
  QNetworkRequest request(url);
  request.setRawHeader("User-Agent", GetUserAgent().toLatin1());
  // One redirection at most, and none from https to http: a request is never sent on
  // in the clear.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(1);
  if (postData) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    reply = manager->post(request, *postData);
  } else {
    reply = manager->get(request);
  }
  timeout = new QTimer(reply);
  timeout->setSingleShot(true);
  timeout->setInterval(std::max(timeoutSeconds, 1) * 1000);
  QObject::connect(timeout, &QTimer::timeout, reply, [this] { reply->abort(); });
  auto restart = [this] { timeout->start(); };
  QObject::connect(reply, &QNetworkReply::downloadProgress, timeout, restart);
  QObject::connect(reply, &QNetworkReply::uploadProgress, timeout, restart);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, timeout, restart);
  QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this](const QList<QSslError>& errors) {
    for (const QSslError& error : errors)
      sslErrors << error.errorString();
    // Only the user's Yes lets the request go on; the default No holds where no one
    // can answer. The time the user takes to answer is no silence of the server.
    timeout->stop();
    const int answer = ShowMessage(mkWarning | mkSecondIsDefault | mbYes | mbNo,
                                   TR("The secure connection to '%1' reports problems:\n\n%2\n\nContinue anyway?")
                                       .arg(GetDisplayUrl(), sslErrors.join(QLatin1Char('\n'))));
    if (answer == mbYes)
      reply->ignoreSslErrors();
    timeout->start();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [this] { Finish(); });
  progressDelay = new QTimer(reply);
  progressDelay->setSingleShot(true);
  QObject::connect(progressDelay, &QTimer::timeout, reply, [this] { ShowProgress(); });
  progressDelay->start(2000);
  timeout->start();
}

cNetworkAccessManager::~cNetworkAccessManager()
{
  delete progress;
  if (reply) {
    reply->disconnect();
    if (!finished)
      reply->abort();
    delete reply;
  }
}

QString cNetworkAccessManager::GetDisplayUrl() const
{
  return url.toString(QUrl::RemoveUserInfo);
}

QString cNetworkAccessManager::GetProgressLabel() const
{
  return TR("Waiting for %1 ...").arg(GetDisplayUrl());
}

void cNetworkAccessManager::ShowProgress()
{
  if (finished || progress || !CanShowWindows())
    return;
  progress = new QProgressDialog(GetProgressLabel(), TR("Cancel"), 0, 0, parent);
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(0);
  QObject::connect(progress, &QProgressDialog::canceled, reply, [this] { reply->abort(); });
  progress->show();
}

void cNetworkAccessManager::Finish()
{
  if (finished)
    return;
  timeout->stop();
  progressDelay->stop();
  if (progress)
    progress->hide();
  received = reply->readAll();
  charset = reply->header(QNetworkRequest::ContentTypeHeader).toString().section(QStringLiteral("charset="), 1)
                .section(QLatin1Char(';'), 0, 0).trimmed().toLatin1();
  if (reply->error() != QNetworkReply::NoError) {
    failed = true;
    QString description = reply->errorString();
    // The description may quote the URL; it is shown without user name and password.
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
      if (!form.isEmpty())
        description.replace(form, GetDisplayUrl());
    if (!url.password().isEmpty())
      description.replace(url.password(), QStringLiteral("***"));
    QString text = QStringLiteral(" %1 %2").arg(static_cast<int>(reply->error())).arg(description);
    if (!sslErrors.isEmpty())
      text += QStringLiteral("\nSSL error(s):\n") + sslErrors.join(QLatin1Char('\n'));
    NetworkState::lastError = text;
  }
  finished = true;
  if (onFinished)
    onFinished();
}

void cNetworkAccessManager::SuppressProgress()
{
  progressDelay->stop();
}

QString cNetworkAccessManager::Decode(const QByteArray& bytes) const
{
  QTextCodec* codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset);
  if (!codec)
    codec = QTextCodec::codecForName("UTF-8");
  return codec->toUnicode(bytes);
}

QString cNetworkAccessManager::ReadAllText()
{
  return Decode(ReadAllBytes());
}

QByteArray cNetworkAccessManager::ReadAllBytes()
{
  const QByteArray rest = received.mid(readPosition);
  readPosition = received.size();
  return rest;
}

QString cNetworkAccessManager::ReadLineText()
{
  if (readPosition >= received.size())
    return QString();
  int end = received.indexOf('\n', readPosition);
  if (end < 0)
    end = received.size();
  QString line = Decode(received.mid(readPosition, end - readPosition));
  readPosition = end + 1;
  if (line.isNull())
    line = QStringLiteral("");
  return line;
}

QString cNetworkAccessManager::GetErrorText()
{
  return NetworkState::lastError;
}

void cNetworkAccessManager::ClearErrorText()
{
  NetworkState::lastError.clear();
}
