// The user's secrets, the session token and the proxy password, are used for what they
// are for and reach neither the log nor any file: not the settings, not the disk cache,
// nothing under the home folder.
#include "cloud_service_fake.h"
#include "local_http_server.h"
#include "log_capture.h"
#include "scoped_deployment.h"
#include "signed_in_user.h"
#include "wait_until.h"

#include "kelvorc.h"
#include "webapi/contentserver.h"
#include "webapi/credentialstore.h"
#include "webapi/networkaccess.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>

#include <gtest/gtest.h>

namespace SecretsTest {

// Sends a random session token and a random proxy password through real requests, successful and
// failing, then searches the captured log and the files under the home folder for both. Finished
// runs the event loop until a reply is done, for at most ten seconds, and its guard ends the wait
// if the reply is deleted meanwhile. The order matters: the requests and the saving of the
// settings come first, the search follows while session and credential store still hold the
// secrets, and the clean-up is last.
QNetworkReply* Finished(QNetworkReply* reply)
{
  QPointer<QNetworkReply> guard(reply);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !guard || guard->isFinished(); }, 10000));
  return reply;
}

TEST(Secrets, NeitherTheTokenNorTheProxyPasswordReachTheLogOrAFile)
{
  // The test writes its settings into the home folder and reads the files below it, so it stops
  // here unless the run has a home of its own.
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("KELVO_TEST_PRIVATE_HOME")) << "the home is this run's own";
  // Random values cannot turn up in a file by chance or be left there by an earlier run, so a hit
  // in the search means that this run wrote them.
  const QString token = QStringLiteral("tok-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  cLogCapture log;
  {
    tCloudServiceFake service;
    service.AddJson(QStringLiteral("/content/actions/loginCheck?tenant=kelvo&v=1"), R"({"signedIn": true})");
    tCloudRoute picture;
    picture.target = QStringLiteral("/content/packages/S1/thumbnail?version=1");
    // The max-age allows the disk cache to keep the picture, which gives the search a cached
    // answer to a request made with the token.
    picture.headers = "Content-Type: image/png\r\nCache-Control: max-age=3600\r\n";
    picture.body = "png";
    service.AddRoute(picture);
    SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("ada@example.org"),
                   QStringLiteral("u-s"), token);

    // The check and a cached GET carry the token; a request that fails is logged by
    // nobody with it.
    cWebAPI::Instance().RefreshConnectionState();
    ASSERT_TRUE(ProcessEventsUntil([] { return !cWebAPI::Instance().IsRefreshing(); }, 10000));
    EXPECT_EQ(cWebAPI::Instance().GetConnectionState(), cWebAPI::StateConnected);
    Finished(cContentServer::Instance().GetPackageThumbnail(QStringLiteral("S1"), QStringLiteral("1")))->deleteLater();
    // An unused port makes the request fail, so that whatever is logged about a failure is in the
    // captured log too.
    Finished(cContentServer::Instance().Get(QStringLiteral("http://127.0.0.1:%1/x").arg(UnusedLocalPort())))->deleteLater();
    EXPECT_TRUE(service.Recorded().first().headers.contains(token.toUtf8())) << "the token went where it belongs";
    cNetworkAccessManager post(nullptr, service.Url(QStringLiteral("/content/form")), QStringLiteral("token=") + token, 5,
                               QString());
    ASSERT_TRUE(ProcessEventsUntil([&post] { return post.IsFinished(); }, 10000));
    // The error text is asked of the class and not of the object, so it is read before the next
    // manager is created.
    EXPECT_FALSE(cNetworkAccessManager::GetErrorText().contains(token));

    // The proxy password reaches the proxy that asks for it.
    QByteArray credentials;
    // A first request without credentials gets 407 and a Basic challenge, which makes the client
    // repeat it with them. The prefix is 27 characters long, hence mid(27), and trimmed() removes
    // the carriage return left by the split. The repeated request gets 500, so the failure path
    // also runs with the password in use.
    tHttpServer proxy([&credentials](const tHttpRequest& request) {
      for (const QByteArray& line : request.headers.split('\n'))
        if (line.startsWith("Proxy-Authorization: Basic "))
          credentials = QByteArray::fromBase64(line.mid(27).trimmed());
      if (credentials.isEmpty())
        return HttpReply("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"fake\"\r\n", QByteArray());
      return HttpReply("500 Failed", QByteArray(), "refused");
    });
    KelvoRc.Set(QStringLiteral("System.Proxy.Type"), QStringLiteral("2"));
    KelvoRc.Set(QStringLiteral("System.Proxy.Server"), QStringLiteral("127.0.0.1"));
    KelvoRc.Set(QStringLiteral("System.Proxy.Port"), QString::number(proxy.serverPort()));
    KelvoRc.Set(QStringLiteral("System.Proxy.Auth"), QStringLiteral("1"));
    KelvoRc.Set(QStringLiteral("System.Proxy.User"), QStringLiteral("ann"));
    // The password goes to the credential store, while the other five values are plain settings
    // that Save writes out below.
    cCredentialStore::Instance().Store(ProxyPasswordName(), password);
    cContentServer::ApplyProxySettings();
    cNetworkAccessManager proxied(nullptr, QStringLiteral("http://service.test/page"), QString(), 5, QString());
    ASSERT_TRUE(ProcessEventsUntil([&proxied] { return proxied.IsFinished(); }, 10000));
    EXPECT_EQ(credentials, QStringLiteral("ann:%1").arg(password).toUtf8());
    EXPECT_FALSE(cNetworkAccessManager::GetErrorText().contains(password));
    // The settings as they are written, into the home folder that is looked through.
    const QString oldFile = KelvoRc.GetFileName();
    KelvoRc.SetFileName(QDir::homePath() + QStringLiteral("/kelvorc"));
    const bool saved = KelvoRc.Save();
    // The file name is put back before the result is asserted, so a failed save does not leave the
    // shared settings pointing into the home folder.
    KelvoRc.SetFileName(oldFile);
    ASSERT_TRUE(saved);
    ASSERT_TRUE(QFile(QDir::homePath() + QStringLiteral("/kelvorc")).size() > 0);
    for (const char* key : {"System.Proxy.Type", "System.Proxy.Server", "System.Proxy.Port", "System.Proxy.Auth",
                            "System.Proxy.User"})
      KelvoRc.Remove(QLatin1String(key));
    // Applied again without the five keys, because the proxy ends with this block.
    cContentServer::ApplyProxySettings();
  }
  const QByteArray secrets[] = {token.toUtf8(), password.toUtf8()};
  for (const QByteArray& secret : secrets) {
    // Three characters, tok or pw-, tell which secret is meant without printing it.
    SCOPED_TRACE(secret.left(3).toStdString());
    for (const QString& line : log.Messages())
      EXPECT_FALSE(line.toUtf8().contains(secret)) << line.toStdString();
    // Hidden is needed to enter folders whose names begin with a dot as well as to list such
    // files.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    int looked = 0;
    while (files.hasNext()) {
      QFile file(files.next());
      if (!file.open(QIODevice::ReadOnly))
        continue;
      ++looked;
      EXPECT_FALSE(file.readAll().contains(secret)) << file.fileName().toStdString();
    }
    // A search that opened no file would pass without proving anything.
    EXPECT_GT(looked, 0) << "the settings and the cache were looked at";
  }
  cUserSession::Instance().SignOut();
  cCredentialStore::Instance().Remove(ProxyPasswordName());
}

} // namespace SecretsTest
