#include "scoped_deployment.h"
#include "webapi/contentserver.h"
#include "webapi/webapi.h"
#include "webapi/webapiengine.h"

#include "cloud_service_fake.h"
#include "local_http_server.h"
#include "qt_print.h"
#include "scoped_environment.h"
#include "scoped_setting.h"
#include "wait_until.h"

#include <QByteArray>
#include <QLocale>
#include <QNetworkReply>
#include <QString>
#include <QSysInfo>
#include <QPointer>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace ContentServerCloudTest {

QNetworkReply* Finished(QNetworkReply* reply)
{
  QPointer<QNetworkReply> guard(reply);
  EXPECT_TRUE(ProcessEventsUntil([&] { return !guard || guard->isFinished(); }, 10000));
  return reply;
}

// The program's name, version, system and interface language, as the services log them.
QByteArray ExpectedUserAgent()
{
  const QString language = QLocale().name().left(2);
  return "Kelvo/9.6.2 (Linux_" + QSysInfo::kernelVersion().toLatin1() + "; " +
         (language.isEmpty() ? QByteArray("en") : language.toLatin1()) + ")";
}

TEST(ContentServerCloud, UserAgentNamesVersionSystemAndLanguageOnce)
{
  EXPECT_EQ(GetUserAgent().toLatin1(), ExpectedUserAgent());
  EXPECT_EQ(GetUserAgent(), GetUserAgent());
  EXPECT_FALSE(GetUserAgent().contains(QLatin1Char('%')));
}

// Each request goes out as the cloud and the MCAD web service expect it: method,
// target (path and query), body and content type.
TEST(ContentServerCloud, RequestsReachTheirServicesInTheirForm)
{
  struct tCase {
    const char* what;
    std::function<QNetworkReply*(cContentServer&)> send;
    QByteArray method;
    QString target;
    QByteArray body;
    QByteArray contentType; // empty: none sent
  };
  const tCase cases[] = {
      {"hubs", [](cContentServer& s) { return s.ListProjectHubs(); }, "GET",
       "/content/actions/kilnorDmProxy/project/v1/hubs", "", ""},
      {"projects of a hub", [](cContentServer& s) { return s.ListHubProjects("b.hub-1"); }, "GET",
       "/content/actions/kilnorDmProxy/project/v1/hubs/b.hub-1/projects", "", ""},
      {"a project's folder", [](cContentServer& s) { return s.GetProjectFolder("b.p1", "urn:velm.wip:fs.folder:co.1"); },
       "GET", "/content/actions/kilnorDmProxy/data/v1/projects/b.p1/folders/urn:velm.wip:fs.folder:co.1", "", ""},
      {"an id that would climb out of its path",
       [](cContentServer& s) { return s.GetProjectFolder("../x?y", "a/b#c"); }, "GET",
       "/content/actions/kilnorDmProxy/data/v1/projects/..%2Fx%3Fy/folders/a%2Fb%23c", "", ""},
      {"a page of a folder", [](cContentServer& s) { return s.GetFolderContents("urn:f:1", 200, 100); }, "GET",
       "/zunt/API/Halcyn/GetFolderContents?folderUrn=urn:f:1&offset=200&limit=100", "", ""},
      {"a URN with an ampersand stays one query value",
       [](cContentServer& s) { return s.GetFolderContents("urn:f&offset=9", 0, 100); }, "GET",
       "/zunt/API/Halcyn/GetFolderContents?folderUrn=urn:f%26offset%3D9&offset=0&limit=100", "", ""},
      {"a lineage", [](cContentServer& s) { return s.GetLineage("urn:velm.wip:dm.lineage:L1"); }, "GET",
       "/content/actions/wipProxy/storage/v3/lineages/urn:velm.wip:dm.lineage:L1", "", ""},
      {"the managed folders", [](cContentServer& s) { return s.ListMemberOrOwnerHubs(); }, "GET",
       "/content/hubs/memberownerof", "", ""},
      {"a folder whose typed name holds & and #",
       [](cContentServer& s) { return s.CreateFolder("urn:p/1", "A & B #2", false); }, "POST",
       "/zunt/API/Halcyn/CreateFolder?parentUrn=urn%3Ap%2F1&folderName=A%20%26%20B%20%232&createProject=false",
       "text", "application/vnd.api+json"},
      {"a folder made as a project", [](cContentServer& s) { return s.CreateFolder("urn:p", "Boards", true); },
       "POST", "/zunt/API/Halcyn/CreateFolder?parentUrn=urn%3Ap&folderName=Boards&createProject=true", "text",
       "application/vnd.api+json"},
      {"a translation job's status", [](cContentServer& s) { return s.GetTranslationJobStatus("job-7"); }, "GET",
       "/zunt/API/Halcyn/TranslationJobStatus?jobId=job-7", "", ""},
      {"a job id cannot add a query item",
       [](cContentServer& s) { return s.GetTranslationJobStatus("7&jobId=8"); }, "GET",
       "/zunt/API/Halcyn/TranslationJobStatus?jobId=7%26jobId%3D8", "", ""},
      {"a translation job cancelled", [](cContentServer& s) { return s.CancelTranslationJob("job-7"); }, "DELETE",
       "/zunt/API/Halcyn/CancelTranslationJob?jobId=job-7", "", ""},
      {"the linked design as a board file",
       [](cContentServer& s) { return s.CreateKelvoFromPCB("urn:velm.wip:fs.file:q1", "feat-1"); }, "GET",
       "/zunt/API/Halcyn/CreateKelvoFromPCB?qx7Urn=urn:velm.wip:fs.file:q1&pcbGuid=feat-1", "", ""},
      {"a model job's status", [](cContentServer& s) { return s.PollGenerationStatus("g-1"); }, "GET",
       "/zunt/API/Halcyn/PollGenerationStatus?jobId=g-1", "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tCloudServiceFake fake;
    QNetworkReply* reply = Finished(c.send(cContentServer::Instance()));
    reply->deleteLater();
    ASSERT_EQ(fake.Recorded().size(), 1);
    const tHttpRecorded& request = fake.Recorded().first();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.path, c.target);
    EXPECT_EQ(request.body, c.body);
    // Only GETs name the program.
    EXPECT_EQ(request.headers.contains("User-Agent: " + ExpectedUserAgent() + "\r\n"), c.method == "GET")
        << request.headers.constData();
    if (c.contentType.isEmpty())
      EXPECT_FALSE(request.headers.toLower().contains("content-type")) << request.headers.constData();
    else
      EXPECT_TRUE(request.headers.contains("Content-Type: " + c.contentType)) << request.headers.constData();
  }
}

// Names and descriptions the user typed: every UTF-8 byte but letters, digits and the
// four unreserved marks becomes "%" and two hex digits.
TEST(ContentServerCloud, TypedQueryValuesArePercentEncodedByteForByte)
{
  const struct {
    QString text;
    const char* encoded;
  } cases[] = {
      {QStringLiteral("a&b=c"), "a%26b%3Dc"},
      {QStringLiteral("Az09-._~"), "Az09-._~"},
      {QStringLiteral("a b/c?d#e+f:g"), "a%20b%2Fc%3Fd%23e%2Bf%3Ag"},
      {QString::fromUtf8("\xc3\xa9\xe2\x82\xac"), "%C3%A9%E2%82%AC"},
      {QString(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cContentServer::EncodeQueryValue(c.text), QLatin1String(c.encoded)) << c.text.toStdString();
}

// The base addresses by back end: the proxies' QA names for beta, the MCAD web
// service's own address only while a development back end is selected, and the hub
// site of the back end.
TEST(ContentServerCloud, BaseAddressesFollowTheBackEnd)
{
  struct tCase {
    const char* environment; // null: none
    const char* zuntUrl;     // null: none
    const char* dm;
    const char* wip;
    const char* zunt;
    const char* hubSite;
  };
  const tCase cases[] = {
      {nullptr, "http://127.0.0.1:1/z", "http://lib.test/api/v1/actions/kilnorDmProxy",
       "http://lib.test/api/v1/actions/wipProxy", "https://halcyn-kelvo.velmonte.com", "https://myhub.velmonte.com"},
      {"BETA", nullptr, "http://lib.test/api/v1/actions/kilnorDmProxyQA", "http://lib.test/api/v1/actions/wipProxyQA",
       "https://halcyn-kelvo-qa.velmonte.com", "https://myhub.prerelease.velmonte.com"},
      {"BETA_WITH_LOCAL_EDITORS", "", "http://lib.test/api/v1/actions/kilnorDmProxyQA",
       "http://lib.test/api/v1/actions/wipProxyQA", "https://halcyn-kelvo-qa.velmonte.com",
       "https://myhub.prerelease.velmonte.com"},
      {"ALPHA", "http://127.0.0.1:1/z/", "http://lib.test/api/v1/actions/kilnorDmProxy",
       "http://lib.test/api/v1/actions/wipProxy", "http://127.0.0.1:1/z", "https://myhub.prerelease.velmonte.com"},
      {"STAGING", nullptr, "http://lib.test/api/v1/actions/kilnorDmProxy", "http://lib.test/api/v1/actions/wipProxy",
       "https://halcyn-kelvo-staging.velmonte.com", "https://myhub.staging.velmonte.com"},
      {"LOCAL", nullptr, "http://lib.test/api/v1/actions/kilnorDmProxy", "http://lib.test/api/v1/actions/wipProxy",
       "http://127.0.0.1:9000", "https://myhub.prerelease.velmonte.com"},
      {"PRODBACKEND", nullptr, "http://lib.test/api/v1/actions/kilnorDmProxy",
       "http://lib.test/api/v1/actions/wipProxy", "https://halcyn-kelvo.velmonte.com", "https://myhub.velmonte.com"},
  };
  cScopedDeployment address{{QStringLiteral("contentApi"), QStringLiteral("http://lib.test/api/v1/")}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.environment ? c.environment : "production");
    cScopedEnvironment environment("KELVODEVENVIRONMENT", c.environment ? QString::fromLatin1(c.environment) : QString());
    cScopedEnvironment zunt("KELVO_ZUNT_URL", c.zuntUrl ? QString::fromLatin1(c.zuntUrl) : QString());
    const cContentServer& server = cContentServer::Instance();
    EXPECT_EQ(server.GetDataManagementProxyAddress(), QString::fromLatin1(c.dm));
    EXPECT_EQ(server.GetWorkInProgressProxyAddress(), QString::fromLatin1(c.wip));
    EXPECT_EQ(server.GetZuntAddress(), QString::fromLatin1(c.zunt));
    EXPECT_EQ(GetHubSiteUrl(), QString::fromLatin1(c.hubSite));
  }
}

// Failed and unreadable replies become the REST client's exceptions.
TEST(ContentServerCloud, FailedRepliesThrowWhatTheyCarry)
{
  enum eCheck { Plain, WithMessage, Json };
  struct tCase {
    const char* what;
    eCheck check;
    bool refused;
    int status;
    QByteArray contentType;
    QByteArray body;
    const char* thrown; // "reply", "invalid" or "" for none
    QString text;       // null: the network layer's own, not checked
    int networkError;
    int httpStatus;
  };
  const tCase cases[] = {
      {"refused connection", Json, true, 0, "", "", "reply", QString(), 1, 0},
      {"404 with a message", WithMessage, false, 404, "application/json", "{\"Message\":\"gone\"}", "reply", "gone",
       203, 404},
      {"404 without JSON", WithMessage, false, 404, "text/html", "<html>gone</html>", "reply", "", 203, 404},
      {"500 read for JSON", Json, false, 500, "application/json", "{\"Message\":\"down\"}", "reply", QString(), 401,
       500},
      {"409 checked plainly", Plain, false, 409, "application/json", "{}", "reply", QString(), 206, 409},
      {"an HTML page", Json, false, 200, "text/html", "<html><body>Sign in</body></html>", "invalid",
       "Expected JSON", 0, 0},
      {"a JSON array", Json, false, 200, "application/json", "[1, 2]", "invalid", "Expected JSON", 0, 0},
      {"a good reply with a message check", WithMessage, false, 200, "application/json", "{}", "", QString(), 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tHttpServer server([&c](const tHttpRequest&) {
      return HttpReply(QByteArray::number(c.status) + " Status", "Content-Type: " + c.contentType + "\r\n", c.body);
    });
    const QUrl url(c.refused ? QStringLiteral("http://127.0.0.1:%1/x").arg(UnusedLocalPort())
                             : server.Url(QStringLiteral("/x")));
    QNetworkReply* reply = Finished(cContentServer::Instance().Get(url.toString()));
    std::string thrown;
    QString text;
    int networkError = 0;
    int httpStatus = 0;
    try {
      if (c.check == Plain)
        CheckReply(reply);
      else if (c.check == WithMessage)
        CheckReplyMessage(reply);
      else
        ParseJsonReply(reply);
    } catch (const cKilnorReplyError& error) {
      thrown = "reply";
      text = QString::fromUtf8(error.what());
      networkError = error.GetNetworkError();
      httpStatus = error.GetHttpStatus();
    } catch (const cKilnorInvalidResponseError& error) {
      thrown = "invalid";
      text = QString::fromUtf8(error.what());
    }
    reply->deleteLater();
    EXPECT_EQ(thrown, c.thrown);
    if (!c.text.isNull())
      EXPECT_EQ(text, c.text);
    else if (!thrown.empty())
      EXPECT_FALSE(text.isEmpty()) << "the network layer's text";
    EXPECT_EQ(networkError, c.networkError);
    EXPECT_EQ(httpStatus, c.httpStatus);
  }
}

} // namespace ContentServerCloudTest
