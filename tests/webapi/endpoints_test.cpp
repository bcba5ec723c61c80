// The service endpoints: which deployment slot each endpoint takes in every environment,
// the templates that take parameters, the deployment file, and the one resolution per
// run that every thread shares.
#include "scoped_environment.h"
#include "webapi/endpoints.h"
#include "webapi/webapiengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A table whose every address names its service and slot, so a result shows which
// slot was taken.
QJsonObject NamingTable()
{
  // Each service with the slots an endpoint may take. TheBuiltInTableHasEverySlot walks the same
  // list, so a slot added here also needs an address in the built-in table.
  const struct {
    const char* service;
    QStringList places;
  } services[] = {
    {"contentApi", {"production", "alpha", "beta", "staging", "local"}},
    {"hubSite", {"production", "staging", "prerelease"}},
    {"zunt", {"production", "qa", "staging", "local"}},
    {"halcynStreamer", {"production", "beta", "localDownload", "localContent"}},
    {"newsServer", {"production", "beta", "local"}},
    {"libraryService", {"production", "alpha", "beta", "staging", "local"}},
    {"libraryEditor", {"production", "alpha", "beta", "staging"}},
    {"packageApps", {"production", "alpha", "beta", "staging"}},
    {"localEditors", {"local"}},
  };
  QJsonObject table;
  for (const auto& service : services) {
    QJsonObject places;
    for (const QString& slot : service.places)
      places.insert(slot, QStringLiteral("https://%1.%2.test/").arg(slot, QLatin1String(service.service)));
    table.insert(QLatin1String(service.service), places);
  }
  return table;
}

// Puts a table in force for one scope and forgets it afterwards.
class cTableScope {
public:
  // The member is initialised before the body runs, so it holds the table that was in force before
  // the new one replaces it. The destructor puts it back even when a failed ASSERT leaves the test
  // early.
  explicit cTableScope(const QJsonObject& table) : previous(GetDeploymentTable()) { SetDeploymentTable(table); }
  ~cTableScope() { SetDeploymentTable(previous); }

private:
  QJsonObject previous;
};

// "service.slot" and a path: the address the naming table gives for them.
QString Named(const QString& cell)
{
  // The first blank separates the place from the path. "halcynStreamer.beta /api/x" gives the
  // place "halcynStreamer.beta" and the path "/api/x"; a cell without a blank has an empty path.
  const QString place = cell.section(QLatin1Char(' '), 0, 0);
  return QStringLiteral("https://%1.%2.test").arg(place.section(QLatin1Char('.'), 1), place.section(QLatin1Char('.'), 0, 0)) +
         cell.section(QLatin1Char(' '), 1);
}

// The order is that of the cells in each row, with the null pointer for a variable that is not
// set. The last two names have no cell of their own: they differ from a known name only by case or
// by a trailing blank and have to act like production.
const char* const Environments[] = {nullptr, "ALPHA", "ALPHA_WITH_LOCAL_EDITORS", "BETA", "BETA_WITH_LOCAL_EDITORS",
                                    "STAGING", "LOCAL", "OFFLINE", "PRODBACKEND", "alpha", "BETA "};

// Calls each endpoint under each environment name with the naming table in force, so that the
// address returned tells which service and slot were chosen.
TEST(Endpoints, EveryEndpointTakesTheSlotOfTheEnvironmentMatrix)
{
  const QString check = QStringLiteral("/actions/loginCheck?tenant=kelvo&v=1");
  const QString login = QStringLiteral("/actions/login?tenant=kelvo&v=1");
  const QString download = QStringLiteral("/api/kelvo-halcyn-streamer-download");
  const QString content = QStringLiteral("/content/kelvo-halcyn-streamer/index.html");
  // Matches the arguments 3, false and -1 that the row for an asset's package generator passes. It
  // is the row's suffix, since these values are the same in each environment.
  const QString asset = QStringLiteral("?assetid=A7&mode=3&disableIpcForking=false&hub=-1");
  struct tRow {
    const char* endpoint;
    // Called again for each environment. A string stored here would be fixed to the environment in
    // force while the rows were built.
    std::function<QString()> call;
    QString suffix; // after each cell's own path
    // P, A, AL, B, BL, S, L, O, PB; lower-case and padded names are production.
    QStringList cells;
  };
  // The fallbacks differ between services, so no column can be derived from another row. Under
  // PRODBACKEND, for example, the content API takes production, the news server beta and the
  // library web site staging.
  const tRow rows[] = {
    {"hub site", GetHubSiteUrl, QString(),
     {"hubSite.production", "hubSite.prerelease", "hubSite.prerelease", "hubSite.prerelease", "hubSite.prerelease",
      "hubSite.staging", "hubSite.prerelease", "hubSite.production", "hubSite.production"}},
    {"content API", GetContentApiUrl, QString(),
     {"contentApi.production", "contentApi.alpha", "contentApi.alpha", "contentApi.beta", "contentApi.beta",
      "contentApi.staging", "contentApi.local", "contentApi.production", "contentApi.production"}},
    {"sign-in status", GetLoginCheckUrl, check,
     {"contentApi.production", "contentApi.alpha", "contentApi.alpha", "contentApi.beta", "contentApi.beta",
      "contentApi.staging", "contentApi.local", "contentApi.production", "contentApi.production"}},
    {"sign-in page", GetLoginUrl, login,
     {"contentApi.production", "contentApi.alpha", "contentApi.alpha", "contentApi.beta", "contentApi.beta",
      "contentApi.staging", "contentApi.local", "contentApi.production", "contentApi.production"}},
    {"MCAD web service", GetZuntServiceUrl, QString(),
     {"zunt.production", "zunt.qa", "zunt.qa", "zunt.qa", "zunt.qa", "zunt.staging", "zunt.local", "zunt.production",
      "zunt.production"}},
    {"MCAD client download", GetHalcynStreamerDownloadUrl, QString(),
     {"halcynStreamer.production " + download, "halcynStreamer.beta " + download, "halcynStreamer.localDownload",
      "halcynStreamer.beta " + download, "halcynStreamer.localDownload", "halcynStreamer.beta " + download,
      "halcynStreamer.localDownload", "halcynStreamer.beta " + download, "halcynStreamer.beta " + download}},
    {"MCAD client page", GetHalcynStreamerContentUrl, QString(),
     {"halcynStreamer.production " + content, "halcynStreamer.beta " + content, "halcynStreamer.localContent",
      "halcynStreamer.beta " + content, "halcynStreamer.localContent", "halcynStreamer.beta " + content,
      "halcynStreamer.localContent", "halcynStreamer.beta " + content, "halcynStreamer.beta " + content}},
    {"news server", GetNewsServerUrl, QString(),
     {"newsServer.production", "newsServer.beta", "newsServer.local", "newsServer.beta", "newsServer.local",
      "newsServer.beta", "newsServer.local", "newsServer.beta", "newsServer.beta"}},
    // "ALPHA.*" and "BETA.*" come first here: the local-editor names take alpha and beta.
    {"library web site", GetLibraryServiceUrl, QString(),
     {"libraryService.production", "libraryService.alpha", "libraryService.alpha", "libraryService.beta",
      "libraryService.beta", "libraryService.staging", "libraryService.local", "libraryService.production",
      "libraryService.staging"}},
    {"hub page", GetHubPageUrl, QStringLiteral("/hubs/%1-%2"),
     {"libraryService.production", "libraryService.alpha", "libraryService.alpha", "libraryService.beta",
      "libraryService.beta", "libraryService.staging", "libraryService.local", "libraryService.production",
      "libraryService.staging"}},
    // Here the local-editor names come first and take the local host.
    {"package page", [] { return GetPackagePageUrl(QStringLiteral("A7"), QStringLiteral("R 1")); },
     QStringLiteral("/packages/A7-R%201"),
     {"libraryService.production", "libraryService.alpha", "libraryService.local", "libraryService.beta",
      "libraryService.local", "libraryService.staging", "libraryService.local", "libraryService.production",
      "libraryService.staging"}},
    {"library editor", [] { return GetLibraryEditorUrl(QStringLiteral("A7")); }, QString(),
     {"libraryEditor.production ?assetid=A7", "libraryEditor.alpha ?assetid=A7",
      "localEditors.local /app/library-editor/index_alpha_cs.html?assetid=A7", "libraryEditor.beta ?assetid=A7",
      "localEditors.local /app/library-editor/index.html?assetid=A7", "libraryEditor.staging ?assetid=A7",
      "localEditors.local /app/library-editor/index_local_cs.html?assetid=A7", "libraryEditor.production ?assetid=A7",
      "libraryEditor.staging ?assetid=A7"}},
    {"package generator", GetPackageGeneratorUrl, QString(),
     {"packageApps.production /package-generator/v1/index.html",
      "packageApps.alpha /package-generator/index.html?mode=3",
      "localEditors.local /app/qt-package-generator/index_CC_alpha_cs.html?mode=3",
      "packageApps.beta /package-generator/index.html",
      "localEditors.local /app/qt-package-generator/index_CC.html?mode=3",
      "packageApps.staging /package-generator/index.html",
      "localEditors.local /app/qt-package-generator/index_CC_local_cs.html?mode=3",
      "packageApps.production /package-generator/v1/index.html", "packageApps.staging /package-generator/index.html"}},
    {"package generator of an asset", [] { return GetPackageGeneratorAssetUrl(QStringLiteral("A7"), 3, false, -1); },
     asset,
     {"packageApps.production /package-generator/v1/index.html", "packageApps.alpha /package-generator/index.html",
      "localEditors.local /app/qt-package-generator/index_CC_alpha_cs.html",
      "packageApps.beta /package-generator/index.html", "localEditors.local /app/qt-package-generator/index_CC.html",
      "packageApps.staging /package-generator/index.html",
      "localEditors.local /app/qt-package-generator/index_CC_local_cs.html",
      "packageApps.production /package-generator/v1/index.html", "packageApps.staging /package-generator/index.html"}},
    {"package search", GetPackageSearchUrl, QString(),
     {"packageApps.production /package-search/v1/index.html", "packageApps.alpha /package-search/index.html",
      "localEditors.local /app/qt-search/index_CC_alpha_cs.html", "packageApps.beta /package-search/index.html",
      "localEditors.local /app/qt-search/index_CC.html", "packageApps.staging /package-search/index.html",
      "localEditors.local /app/qt-search/index_CC_local_cs.html", "packageApps.production /package-search/v1/index.html",
      "packageApps.staging /package-search/index.html"}},
  };
  // The table stays the same for the whole test; the environment alone changes from column to
  // column.
  cTableScope table(NamingTable());
  for (size_t column = 0; column < sizeof Environments / sizeof Environments[0]; ++column) {
    const char* name = Environments[column];
    // The quotes make the trailing blank of "BETA " visible in a failure message.
    SCOPED_TRACE(name ? QStringLiteral("\"%1\"").arg(QLatin1String(name)).toStdString() : "not set");
    // The scope lasts for one column. Setting the variable directly would not be enough, because
    // endpoints keep their value once worked out, as OneValuePerRunForEveryThread shows.
    cScopedEnvironment environment("KELVODEVENVIRONMENT", name ? QLatin1String(name) : QString());
    for (const tRow& row : rows) {
      SCOPED_TRACE(row.endpoint);
      // value() returns an empty string beyond the end of a list, so a row with a missing cell
      // would otherwise fail with a puzzling address.
      ASSERT_EQ(row.cells.size(), 9);
      EXPECT_EQ(row.call(), Named(row.cells.value(column < 9 ? int(column) : 0)) + row.suffix);
    }
  }
}

// Values that contain markers or encoded characters must not be read as part of the template. In a
// second pass over the text the "%20" of an encoded blank would count as a marker itself.
TEST(Endpoints, TemplatesFillTheirValuesInOnePass)
{
  // The table and the environment have to be set before the cases, whose addresses are worked out
  // while the array is built.
  cTableScope table(NamingTable());
  cScopedEnvironment environment("KELVODEVENVIRONMENT", QString());
  const struct {
    const char* what;
    // In the first case the name "x/y %2 ~._-z" becomes "x%2Fy%20%252%20~._-z": the slash, the
    // blanks and the percent sign are encoded, and the characters "~._-" stay. The id before it
    // keeps its blank, slash and "%1".
    QString address;
    const char* expected;
  } cases[] = {
    // The id as it is, the name encoded: a blank, a "/" and a marker stay text.
    {"package page", GetPackagePageUrl(QStringLiteral("a b/%1"), QStringLiteral("x/y %2 ~._-z")),
     "https://production.libraryService.test/packages/a b/%1-x%2Fy%20%252%20~._-z"},
    {"package page, no name", GetPackagePageUrl(QStringLiteral("9"), QString()),
     "https://production.libraryService.test/packages/9-"},
    {"generator of an asset", GetPackageGeneratorAssetUrl(QStringLiteral("id"), 3, false, -1),
     "https://production.packageApps.test/package-generator/v1/index.html?assetid=id&mode=3&disableIpcForking=false&hub=-1"},
    // An id can neither fill the markers after it nor add a query item.
    {"generator of an odd asset", GetPackageGeneratorAssetUrl(QStringLiteral("1&hub=%2"), 2, true, 44),
     "https://production.packageApps.test/package-generator/v1/index.html?assetid=1%26hub%3D%252&mode=2&disableIpcForking=true&hub=44"},
    {"hub page", GetHubPageUrl().arg(QStringLiteral("12"), QStringLiteral("Team")),
     "https://production.libraryService.test/hubs/12-Team"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.address, QLatin1String(c.expected)) << c.what;
}

TEST(Endpoints, TheOriginAndHostComeFromTheContentApi)
{
  // These are addresses of the built-in table, so the test relies on no other table being in
  // force. The local case has a port, which belongs to the origin but not to the host.
  const struct {
    const char* environment;
    const char* origin;
    const char* host;
  } cases[] = {
    {"LOCAL", "http://circuits.localdev:3002", "circuits.localdev"},
    {nullptr, "https://circuits.velmonte.com", "circuits.velmonte.com"},
    {"STAGING", "https://circuits-staging.velmonte.com", "circuits-staging.velmonte.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment ? c.environment : "production");
    cScopedEnvironment environment("KELVODEVENVIRONMENT", c.environment ? QLatin1String(c.environment) : QString());
    EXPECT_EQ(GetLoginCheckOrigin(), QLatin1String(c.origin));
    EXPECT_EQ(GetContentApiHost(), QLatin1String(c.host));
    // The added slash makes the match end at the end of the host or port, so an origin cut short
    // in the middle of a name would not pass.
    EXPECT_TRUE(GetLoginCheckUrl().startsWith(GetLoginCheckOrigin() + QLatin1Char('/')));
  }
  // Parsed as a URL so that path and query are compared apart from the host, which is not checked
  // here.
  const QUrl support(GetSupportPageUrl());
  EXPECT_EQ(support.path(), QStringLiteral("/contact-support/technical-support/troubleshooting"));
  EXPECT_EQ(support.query(), QStringLiteral("p=Kelvo&l=KLV"));
}

// The built-in table serves every slot an endpoint can take, over TLS except the local
// hosts and the loopback address.
TEST(Endpoints, TheBuiltInTableHasEverySlot)
{
  // An empty object withdraws a table set earlier, so the lookups below go back to the default
  // one.
  SetDeploymentTable(QJsonObject());
  // Serves only as a list of services and slots here; its addresses are not used.
  const QJsonObject naming = NamingTable();
  for (auto service = naming.begin(); service != naming.end(); ++service)
    for (const QString& slot : service.value().toObject().keys()) {
      SCOPED_TRACE((service.key() + QLatin1Char('.') + slot).toStdString());
      const QUrl address(GetDeploymentAddress(service.key(), slot));
      // A slot without an address would give an empty URL, which is not valid, and the trace names
      // the slot.
      ASSERT_TRUE(address.isValid() && !address.host().isEmpty());
      // The prefix covers "localDownload" and "localContent" as well as "local".
      const bool local = slot.startsWith(QLatin1String("local"));
      EXPECT_EQ(address.scheme(), local ? QStringLiteral("http") : QStringLiteral("https"));
    }
  // port() gives -1 for an address that names no port, so these checks also prove that the local
  // addresses state theirs.
  EXPECT_EQ(QUrl(GetDeploymentAddress(QStringLiteral("contentApi"), QStringLiteral("local"))).port(), 3002);
  EXPECT_EQ(QUrl(GetDeploymentAddress(QStringLiteral("libraryService"), QStringLiteral("local"))).port(), 8081);
  EXPECT_EQ(QUrl(GetDeploymentAddress(QStringLiteral("localEditors"), QStringLiteral("local"))).port(), 8712);
  EXPECT_EQ(GetDeploymentAddress(QStringLiteral("zunt"), QStringLiteral("local")), QStringLiteral("http://127.0.0.1:9000"));
  EXPECT_EQ(GetDeploymentAddress(QStringLiteral("newsServer"), QStringLiteral("local")), QStringLiteral("http://127.0.0.1:5000"));
}

// A file in the configuration folder replaces the built-in table; one that is not a
// table is reported and leaves the built-in one in force.
TEST(Endpoints, TheDeploymentFileReplacesTheBuiltInTable)
{
  // The test overwrites and then removes the deployment file in the home folder. It stops here,
  // before touching anything, unless the run has been given a home of its own.
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("KELVO_TEST_PRIVATE_HOME")) << "the file goes to a home of this run's own";
  const QString path = GetDeploymentFilePath();
  ASSERT_TRUE(path.startsWith(QDir::homePath() + QLatin1Char('/')));
  cScopedEnvironment environment("KELVODEVENVIRONMENT", QString());
  const struct {
    const char* what;
    QByteArray content;
    // The address expected from GetContentApiUrl. The table's own "/api/" comes back as "/api",
    // and the two contents that are no table give the built-in production address.
    const char* contentApi;
  } cases[] = {
    {"a table", R"({"contentApi": {"production": "http://127.0.0.1:7/api/"}})", "http://127.0.0.1:7/api"},
    {"not JSON", "contentApi = x", "https://circuits.velmonte.com/api"},
    {"an array", "[1, 2]", "https://circuits.velmonte.com/api"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner block closes the file, which writes out its buffer before the lookup reads it.
      // Opening for writing only also empties the file, so nothing of the previous case remains.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    // Withdraws the table used so far, so that the next lookup takes the file just written into
    // account.
    SetDeploymentTable(QJsonObject());
    EXPECT_EQ(GetContentApiUrl(), QLatin1String(c.contentApi));
  }
  // The file goes first and the table is reset after it, so the next lookup finds no file. The
  // last check confirms that later tests get the built-in table again.
  QFile::remove(path);
  SetDeploymentTable(QJsonObject());
  EXPECT_EQ(GetContentApiUrl(), QStringLiteral("https://circuits.velmonte.com/api"));
}

// Each value is worked out once: a later change of the variable leaves it, and threads
// that ask at the same time get one value.
TEST(Endpoints, OneValuePerRunForEveryThread)
{
  cTableScope table(NamingTable());
  cScopedEnvironment environment("KELVODEVENVIRONMENT", QStringLiteral("BETA"));
  // Whether the two threads really meet depends on timing, so the attempt is repeated.
  for (int round = 0; round < 20; ++round) {
    // Without this only the first round would work the value out; later ones would read the stored
    // result and the threads would have nothing to compete for.
    ForgetEndpoints();
    QString first;
    QString second;
    // Each thread writes to a string of its own, and both are joined before the strings are read,
    // so the test adds no data race to the one it looks for.
    std::thread a([&first] { first = GetLibraryServiceUrl(); });
    std::thread b([&second] { second = GetLibraryServiceUrl(); });
    a.join();
    b.join();
    EXPECT_EQ(first, QStringLiteral("https://beta.libraryService.test"));
    EXPECT_EQ(first, second);
  }
  // Set directly and without ForgetEndpoints(), so both the environment name and the endpoint have
  // to come from what was stored under BETA.
  qputenv("KELVODEVENVIRONMENT", "STAGING");
  EXPECT_EQ(GetDevEnvironment(), QStringLiteral("BETA")) << "read once";
  EXPECT_EQ(GetLibraryServiceUrl(), QStringLiteral("https://beta.libraryService.test"));
}

} // namespace
