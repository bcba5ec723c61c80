// The REST client's machinery: its addresses by environment, the request primitives
// and what they send, the disk cache, the session cookies and the proxy settings.
#include "cloud_service_fake.h"
#include "local_http_server.h"
#include "scoped_deployment.h"
#include "scoped_environment.h"
#include "signed_in_user.h"
#include "wait_until.h"

#include "files.h"
#include "kelvorc.h"
#include "webapi/contentserver.h"
#include "webapi/credentialstore.h"
#include "webapi/usersession.h"
#include "webapi/webapi.h"

#include <QDir>
#include <QDirIterator>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace ContentServerCoreTest {

QNetworkReply* Finished(QNetworkReply* reply)
{
  QPointer<QNetworkReply> guard(reply);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !guard || guard->isFinished(); }, 10000));
  return reply;
}

// The header line of that name, empty when the request had none.
QByteArray Header(const tHttpRecorded& request, const QByteArray& name)
{
  for (const QByteArray& line : request.headers.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.toLower().startsWith(name.toLower() + ':'))
      return trimmed;
  }
  return QByteArray();
}

TEST(ContentServerCore, TheEnvironmentShapesTheProxiesAndTheMcadAddress)
{
  const struct {
    const char* environment;
    const char* zuntVariable; // null: not set
    const char* suffix;
    const char* zunt;
  } cases[] = {
    {"BETA_WITH_LOCAL_EDITORS", nullptr, "QA", "http://zunt.test"},
    {"BETA", "http://own.test/z/", "QA", "http://own.test/z"},
    {"ALPHA", nullptr, "", "http://zunt.test"},
    {"ALPHA", "", "", "http://zunt.test"},
    {"STAGING", "http://own.test", "", "http://own.test"},
    // Without a selected environment the variable is not looked at.
    {nullptr, "http://own.test", "", "http://zunt.test"},
    {"beta", "http://own.test", "", "http://zunt.test"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.environment ? c.environment : "none") + " / " + (c.zuntVariable ? c.zuntVariable : "unset"));
    cScopedEnvironment environment("KELVODEVENVIRONMENT", c.environment ? QLatin1String(c.environment) : QString());
    cScopedEnvironment zunt("KELVO_ZUNT_URL", c.zuntVariable ? QLatin1String(c.zuntVariable) : QString());
    const cContentServer server(QStringLiteral("http://content.test/api/"), QStringLiteral("http://zunt.test"));
    EXPECT_EQ(server.GetAddress(), QStringLiteral("http://content.test/api"));
    EXPECT_EQ(server.GetWorkInProgressProxyAddress(), QStringLiteral("http://content.test/api/actions/wipProxy") + QLatin1String(c.suffix));
    EXPECT_EQ(server.GetDataManagementProxyAddress(),
              QStringLiteral("http://content.test/api/actions/kilnorDmProxy") + QLatin1String(c.suffix));
    EXPECT_EQ(server.GetZuntAddress(), QLatin1String(c.zunt));
  }
}

// Each primitive's method, body and headers as the service receives them: only GETs
// name the program, and a null content type sets none of the program's own.
TEST(ContentServerCore, ThePrimitivesSendTheirMethodBodyAndHeaders)
{
  tHttpServer service([](const tHttpRequest&) { return HttpReply("200 OK", "Content-Type: application/json\r\n", "{}"); });
  cContentServer server(service.Url(QStringLiteral("/api")), service.Url(QStringLiteral("/zunt")));
  const QString url = service.Url(QStringLiteral("/api/thing"));
  auto multipart = [] {
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"f\""));
    part.setBody("part-body");
    body->append(part);
    return body;
  };
  const QByteArray agent = "User-Agent: " + GetUserAgent().toLatin1();
  const struct {
    const char* what;
    std::function<QNetworkReply*()> send;
    QByteArray method;
    bool agent;
    QByteArray contentType; // the header line, empty: none of ours
    QByteArray body;        // contained in the body
  } cases[] = {
    {"GET", [&] { return server.Get(url); }, "GET", true, "", ""},
    {"cached GET", [&] { return server.GetCached(url); }, "GET", true, "", ""},
    {"static GET", [&] { return cContentServer::SendGetRequest(server.GetPlainManager(), url); }, "GET", true, "", ""},
    {"POST", [&] { return server.Post(url, "{\"a\":1}", QStringLiteral("application/json")); }, "POST", false,
     "Content-Type: application/json", "{\"a\":1}"},
    {"PUT", [&] { return server.Put(url, "text", QStringLiteral("text/plain")); }, "PUT", false,
     "Content-Type: text/plain", "text"},
    {"POST, null type", [&] { return server.Post(url, "x=1", QString()); }, "POST", false, "", "x=1"},
    {"multipart POST", [&] { return server.PostMultipart(url, multipart(), QString()); }, "POST", false,
     "Content-Type: multipart/form-data; boundary=", "part-body"},
    {"multipart PUT", [&] { return server.PutMultipart(url, multipart(), QStringLiteral("multipart/mixed")); }, "PUT",
     false, "Content-Type: multipart/mixed", "part-body"},
    {"DELETE", [&] { return server.Delete(url); }, "DELETE", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QNetworkReply* reply = Finished(c.send());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
    const tHttpRecorded& request = service.Recorded().last();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.path, QStringLiteral("/api/thing"));
    EXPECT_EQ(request.headers.contains(agent), c.agent) << request.headers.toStdString();
    if (c.contentType.isEmpty())
      EXPECT_FALSE(Header(request, "Content-Type").contains("text/html")) << "none of the program's own";
    else
      EXPECT_TRUE(Header(request, "Content-Type").startsWith(c.contentType)) << request.headers.toStdString();
    EXPECT_TRUE(request.body.contains(c.body));
  }
}

TEST(ContentServerCore, ACachedGetIsAnsweredFromTheDiskCache)
{
  tCloudServiceFake service;
  tCloudRoute picture;
  picture.target = QStringLiteral("/content/packages/P1/thumbnail?version=3");
  picture.headers = "Content-Type: image/png\r\nCache-Control: max-age=3600\r\n";
  picture.body = "png-bytes";
  service.AddRoute(picture);
  cContentServer& server = cContentServer::Instance();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QNetworkReply* reply = Finished(server.GetPackageThumbnail(QStringLiteral("P1"), QStringLiteral("3")));
    EXPECT_EQ(reply->readAll(), QByteArray("png-bytes"));
    reply->deleteLater();
  }
  EXPECT_EQ(service.Targets().filter(QStringLiteral("/thumbnail")).size(), 1) << "the second came from the cache";
  QDirIterator files(GetAppDataDirectory() + QStringLiteral("/cache"), QDir::Files, QDirIterator::Subdirectories);
  EXPECT_TRUE(files.hasNext()) << "the cache folder holds the answer";
  // Plain GETs are never cached.
  QNetworkReply* first = Finished(server.Get(service.Url(picture.target)));
  QNetworkReply* second = Finished(server.Get(service.Url(picture.target)));
  first->deleteLater();
  second->deleteLater();
  EXPECT_EQ(service.Targets().filter(QStringLiteral("/thumbnail")).size(), 3);
}

// Both services get the token of the signed-in user as "CS_SESSION"; after the sign-out
// the cookies are still sent, empty.
TEST(ContentServerCore, TheSessionCookieFollowsTheSessionOnBothHosts)
{
  tHttpServer service([](const tHttpRequest&) { return HttpReply("200 OK", QByteArray(), "ok"); });
  const QString content = service.Url(QStringLiteral("/api"));
  // The MCAD service under the other name of the same server: a host of its own.
  QString zunt = service.Url(QStringLiteral("/zunt"));
  zunt.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  cContentServer server(content, zunt);
  auto cookieOf = [&](const QString& url) {
    Finished(server.Get(url))->deleteLater();
    return Header(service.Recorded().last(), "Cookie");
  };
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("a@b"), QStringLiteral("u1"),
                 QStringLiteral("tok-\u00e9"));
  EXPECT_EQ(cookieOf(content + QStringLiteral("/x")), QByteArray("Cookie: CS_SESSION=tok-\xc3\xa9"));
  EXPECT_EQ(cookieOf(zunt + QStringLiteral("/y")), QByteArray("Cookie: CS_SESSION=tok-\xc3\xa9"));
  cUserSession::Instance().SignOut();
  EXPECT_EQ(cookieOf(content + QStringLiteral("/x")), QByteArray("Cookie: CS_SESSION="));
  EXPECT_EQ(cookieOf(zunt + QStringLiteral("/y")), QByteArray("Cookie: CS_SESSION="));
}

TEST(ContentServerCore, TheSessionCookieIsSecureForAnHttpsService)
{
  SignInTestUser(QStringLiteral("Ada"), QStringLiteral("Byron"), QStringLiteral("a@b"), QStringLiteral("u1"),
                 QStringLiteral("tok"));
  const cContentServer server(QStringLiteral("https://secure.test/api"), QStringLiteral("http://plain.test"));
  for (QNetworkAccessManager* manager : {&server.GetPlainManager(), &server.GetCachedManager()}) {
    QNetworkCookieJar* jar = manager->cookieJar();
    const QList<QNetworkCookie> secure = jar->cookiesForUrl(QUrl(QStringLiteral("https://secure.test/api/x")));
    ASSERT_EQ(secure.size(), 1);
    EXPECT_TRUE(secure.first().isSecure());
    EXPECT_EQ(secure.first().value(), QByteArray("tok"));
    EXPECT_TRUE(jar->cookiesForUrl(QUrl(QStringLiteral("http://secure.test/api/x"))).isEmpty())
        << "never over plain http";
    const QList<QNetworkCookie> plain = jar->cookiesForUrl(QUrl(QStringLiteral("http://plain.test/z")));
    ASSERT_EQ(plain.size(), 1);
    EXPECT_FALSE(plain.first().isSecure());
  }
  cUserSession::Instance().SignOut();
}

// The settings as the proxy dialog leaves them, and the proxy the program then uses.
class ProxySettingsScope {
public:
  ProxySettingsScope()
  {
    for (const char* key : Keys)
      KelvoRc.Remove(QLatin1String(key));
  }
  ~ProxySettingsScope()
  {
    for (const char* key : Keys)
      KelvoRc.Remove(QLatin1String(key));
    cCredentialStore::Instance().Remove(ProxyPasswordName());
    cContentServer::ApplyProxySettings();
  }
  static constexpr const char* Keys[] = {"System.Proxy.Type", "System.Proxy.Server", "System.Proxy.Port",
                                         "System.Proxy.Auth", "System.Proxy.User"};
};

TEST(ContentServerCore, ProxySettingsBecomeTheApplicationProxy)
{
  const struct {
    const char* what;
    const char* type;
    const char* port; // null: not set
    bool auth;
    QNetworkProxy::ProxyType kind;
    int expectedPort;
    const char* user;
  } cases[] = {
    {"SOCKS 5 without port or authentication", "3", nullptr, false, QNetworkProxy::Socks5Proxy, 8080, ""},
    {"HTTP with authentication", "2", "3128", true, QNetworkProxy::HttpProxy, 3128, "ann"},
    {"no proxy", "1", nullptr, false, QNetworkProxy::NoProxy, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ProxySettingsScope scope;
    KelvoRc.Set(QStringLiteral("System.Proxy.Type"), QLatin1String(c.type));
    KelvoRc.Set(QStringLiteral("System.Proxy.Server"), QStringLiteral("proxy.test"));
    if (c.port)
      KelvoRc.Set(QStringLiteral("System.Proxy.Port"), QLatin1String(c.port));
    KelvoRc.Set(QStringLiteral("System.Proxy.User"), QStringLiteral("ann"));
    cCredentialStore::Instance().Store(ProxyPasswordName(), QStringLiteral("pw"));
    if (c.auth)
      KelvoRc.Set(QStringLiteral("System.Proxy.Auth"), QStringLiteral("1"));
    cContentServer::ApplyProxySettings();
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    EXPECT_EQ(proxy.type(), c.kind);
    if (c.kind != QNetworkProxy::NoProxy) {
      EXPECT_EQ(proxy.hostName(), QStringLiteral("proxy.test"));
      EXPECT_EQ(proxy.port(), c.expectedPort);
    }
    EXPECT_EQ(proxy.user(), QLatin1String(c.user));
    EXPECT_EQ(proxy.password(), c.auth ? QStringLiteral("pw") : QString());
  }
}

// Through an HTTP proxy that asks for credentials: the user and the stored password
// reach it, and the request goes on through it.
TEST(ContentServerCore, TheProxyGetsTheUserAndThePassword)
{
  QByteArray seen;
  tHttpServer proxy([&seen](const tHttpRequest& request) {
    for (const QByteArray& line : request.headers.split('\n'))
      if (line.startsWith("Proxy-Authorization: Basic "))
        seen = QByteArray::fromBase64(line.mid(27).trimmed());
    if (seen.isEmpty())
      return HttpReply("407 Proxy Authentication Required", "Proxy-Authenticate: Basic realm=\"fake\"\r\n", QByteArray());
    return HttpReply("200 OK", QByteArray(), "via proxy");
  });
  ProxySettingsScope scope;
  KelvoRc.Set(QStringLiteral("System.Proxy.Type"), QStringLiteral("2"));
  KelvoRc.Set(QStringLiteral("System.Proxy.Server"), QStringLiteral("127.0.0.1"));
  KelvoRc.Set(QStringLiteral("System.Proxy.Port"), QString::number(proxy.serverPort()));
  KelvoRc.Set(QStringLiteral("System.Proxy.Auth"), QStringLiteral("1"));
  KelvoRc.Set(QStringLiteral("System.Proxy.User"), QStringLiteral("ann"));
  cCredentialStore::Instance().Store(ProxyPasswordName(), QStringLiteral("proxy-pw"));
  cContentServer::ApplyProxySettings();
  cContentServer server(QStringLiteral("http://service.test/api"), QStringLiteral("http://zunt.test"));
  QNetworkReply* reply = Finished(server.Get(QStringLiteral("http://service.test/api/x")));
  EXPECT_EQ(reply->readAll(), QByteArray("via proxy"));
  reply->deleteLater();
  EXPECT_EQ(seen, QByteArray("ann:proxy-pw"));
  EXPECT_EQ(proxy.Recorded().last().path, QStringLiteral("http://service.test/api/x"));
}

} // namespace ContentServerCoreTest
