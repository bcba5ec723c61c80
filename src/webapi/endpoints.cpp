/*
 * Turns the name of the deployment environment and a JSON table of hosts into complete service
 * addresses. A getter hands Resolve a cache key, rows of pattern, service, slot and suffix, and a
 * production row; Resolve composes an address for each row and lets SelectForDevEnvironment
 * choose. The result stays cached under its key until SetDeploymentTable or ForgetEndpoints clears
 * the cache and raises the generation. The helpers that take no lock themselves rely on their
 * caller holding the mutex.
 */
#include "webapi/endpoints.h"

#include "kelvorc.h"
#include "webapi/webapiengine.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QUrl>
#include <QtGlobal>

#include <atomic>
#include <initializer_list>

namespace EndpointState {

// One guard for the table and every resolved value: a value is worked out once, also
// when threads ask at the same moment, and never from half a table.
QBasicMutex mutex;
// A flag of its own, since an empty table is also a possible result of reading: it then counts as
// known and is not read again at each lookup.
bool tableKnown = false;
QJsonObject table;
// Keyed by the getter's own key, not by its rows, so two getters with different rows must not
// share a key: the second would get the first one's address. Page templates are kept here with
// their markers unfilled.
QHash<QString, QString> resolved;
std::atomic<int> generation{0};

// One row of an endpoint: where the pattern matches the environment's name, the
// service's address in that slot followed by the suffix.
struct tRow {
  const char* pattern;
  const char* service;
  const char* slot;
  const char* suffix;
};

// A resource that is absent or does not parse gives an empty object, which leaves every address
// empty.
QJsonObject ReadBuiltInTable()
{
  QFile file(QStringLiteral(":/webapi/deployments.json"));
  if (!file.open(QIODevice::ReadOnly))
    return QJsonObject();
  return QJsonDocument::fromJson(file.readAll()).object();
}

// The file replaces the built-in table as a whole. Nothing is merged: a service the file leaves
// out has an empty address, even when the built-in table knows it. A file that does not exist logs
// nothing.
QJsonObject ReadTable()
{
  QFile file(GetDeploymentFilePath());
  if (file.exists()) {
    if (file.open(QIODevice::ReadOnly)) {
      QJsonParseError error;
      const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
      if (error.error == QJsonParseError::NoError && document.isObject())
        return document.object();
      // Valid JSON can still be the wrong kind: for "[]" the parser reports no error, so its error
      // text would explain nothing and "no object" is logged instead.
      const QString reason = error.error == QJsonParseError::NoError ? QStringLiteral("no object") : error.errorString();
      qWarning("The deployment table %s is not a JSON object (%s); the built-in one is used.",
               qUtf8Printable(file.fileName()), qUtf8Printable(reason));
    } else {
      qWarning("The deployment table %s cannot be read; the built-in one is used.", qUtf8Printable(file.fileName()));
    }
  }
  return ReadBuiltInTable();
}

// Reads the table at the first use. The caller must hold the mutex and copy what it needs before
// releasing it, because the reference is to the shared object that SetDeploymentTable overwrites.
const QJsonObject& Table()
{
  if (!tableKnown) {
    table = ReadTable();
    tableKnown = true;
  }
  return table;
}

// Call with the mutex held. A missing service, a missing slot and a value that is not a string all
// end as an empty text.
QString Address(const char* service, const char* slot)
{
  QString address = Table().value(QLatin1String(service)).toObject().value(QLatin1String(slot)).toString();
  // Suffixes bring their own leading "/" or "?", so a base of "host//" is cut to "host" and gets a
  // single slash when "/hubs/%1-%2" follows.
  while (address.endsWith(QLatin1Char('/')))
    address.chop(1);
  return address;
}

// An empty base leaves the row's address empty, so the production address stands in.
QString Compose(const char* service, const char* slot, const char* suffix)
{
  // Without this test a missing base would give the bare suffix, such as "/hubs/%1-%2", which is
  // not empty and would pass for an address.
  const QString base = Address(service, slot);
  return base.isEmpty() ? QString() : base + QLatin1String(suffix);
}

// Works out an address once per key. The lock is held through the reading of the table and the
// selection, so nothing called from here may call a function that locks this mutex: the second
// lock on the same thread would never be granted.
QString Resolve(const char* key, std::initializer_list<tRow> rows, const tRow& production)
{
  QMutexLocker lock(&mutex);
  const QString name = QLatin1String(key);
  const auto found = resolved.constFind(name);
  if (found != resolved.constEnd())
    return found.value();
  QList<QPair<QString, QString>> choices;
  for (const tRow& row : rows)
    choices.append({QLatin1String(row.pattern), Compose(row.service, row.slot, row.suffix)});
  const QString value =
      SelectForDevEnvironment(QString(), Compose(production.service, production.slot, production.suffix), choices);
  // An empty result is cached too: the lookup asks whether the key is there, not whether its text
  // is filled.
  resolved.insert(name, value);
  return value;
}

// Encodes one piece of a path or query as UTF-8 bytes: "a&b %1" becomes "a%26b%20%251". The result
// is plain ASCII, so reading it as Latin-1 loses nothing.
QString Piece(const QString& text)
{
  return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

const char* const LoginCheckPath = "/actions/loginCheck?tenant=kelvo&v=1";
const char* const LoginPath = "/actions/login?tenant=kelvo&v=1";
const char* const HubPagePath = "/hubs/%1-%2";
const char* const PackagePagePath = "/packages/%1-%2";
const char* const AssetQuery = "?assetid=%1&mode=%2&disableIpcForking=%3&hub=%4";

} // namespace EndpointState

using EndpointState::tRow;

QString GetDeploymentFilePath()
{
  return GetSettingsVersionFolder() + QStringLiteral("/deployments.json");
}

QJsonObject GetDeploymentTable()
{
  QMutexLocker lock(&EndpointState::mutex);
  return EndpointState::Table();
}

void SetDeploymentTable(const QJsonObject& table)
{
  QMutexLocker lock(&EndpointState::mutex);
  EndpointState::table = table;
  // An object without entries is treated like a null one: the next lookup reads the file or the
  // built-in table again.
  EndpointState::tableKnown = !table.isEmpty();
  // Cleared under the same lock as the table changes; otherwise a thread could still be given an
  // address of the old table after the new one is in force.
  EndpointState::resolved.clear();
  ++EndpointState::generation;
}

QString GetDeploymentAddress(const QString& service, const QString& slot)
{
  QMutexLocker lock(&EndpointState::mutex);
  return EndpointState::Address(service.toLatin1().constData(), slot.toLatin1().constData());
}

// Keeps the table, so a change made to the file on disk is not seen through this call;
// SetDeploymentTable with an empty object causes a new read.
void ForgetEndpoints()
{
  QMutexLocker lock(&EndpointState::mutex);
  EndpointState::resolved.clear();
  ++EndpointState::generation;
}

// Take this number before taking the address: a change between the two then leaves an old number
// behind, and the next comparison shows it.
int GetEndpointGeneration()
{
  return EndpointState::generation.load();
}

QString GetHubSiteUrl()
{
  return EndpointState::Resolve("hubSite",
                                {{"ALPHA.*", "hubSite", "prerelease", ""},
                                 {"BETA.*", "hubSite", "prerelease", ""},
                                 {"STAGING", "hubSite", "staging", ""},
                                 {"LOCAL", "hubSite", "prerelease", ""}},
                                {"", "hubSite", "production", ""});
}

QString GetContentApiUrl()
{
  return EndpointState::Resolve("contentApi",
                                {{"ALPHA.*", "contentApi", "alpha", ""},
                                 {"BETA.*", "contentApi", "beta", ""},
                                 {"STAGING.*", "contentApi", "staging", ""},
                                 {"LOCAL", "contentApi", "local", ""}},
                                {"", "contentApi", "production", ""});
}

QString GetContentApiHost()
{
  return QUrl(GetContentApiUrl()).host(QUrl::FullyDecoded);
}

QString GetLoginCheckUrl()
{
  using EndpointState::LoginCheckPath;
  return EndpointState::Resolve("loginCheck",
                                {{"ALPHA.*", "contentApi", "alpha", LoginCheckPath},
                                 {"BETA.*", "contentApi", "beta", LoginCheckPath},
                                 {"STAGING.*", "contentApi", "staging", LoginCheckPath},
                                 {"LOCAL.*", "contentApi", "local", LoginCheckPath}},
                                {"", "contentApi", "production", LoginCheckPath});
}

QString GetLoginUrl()
{
  using EndpointState::LoginPath;
  return EndpointState::Resolve("login",
                                {{"ALPHA.*", "contentApi", "alpha", LoginPath},
                                 {"BETA.*", "contentApi", "beta", LoginPath},
                                 {"STAGING.*", "contentApi", "staging", LoginPath},
                                 {"LOCAL.*", "contentApi", "local", LoginPath}},
                                {"", "contentApi", "production", LoginPath});
}

// fromUserInput supplies a scheme when the table's address has none, so that the host is
// recognised as one. A port survives the cut, while path, query, fragment and user information go.
QString GetLoginCheckOrigin()
{
  return QUrl::fromUserInput(GetLoginCheckUrl())
      .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
      .toString();
}

QString GetZuntServiceUrl()
{
  return EndpointState::Resolve("zunt",
                                {{"ALPHA.*", "zunt", "qa", ""},
                                 {"BETA.*", "zunt", "qa", ""},
                                 {"STAGING", "zunt", "staging", ""},
                                 {"LOCAL", "zunt", "local", ""}},
                                {"", "zunt", "production", ""});
}

// The local slot holds the complete download address, so its row adds no path. "LOCAL" also fits
// ".+", which takes any name that is not empty, so the narrower row stands first.
QString GetHalcynStreamerDownloadUrl()
{
  const char* const path = "/api/kelvo-halcyn-streamer-download";
  return EndpointState::Resolve("halcynDownload",
                                {{"LOCAL", "halcynStreamer", "localDownload", ""},
                                 {".+", "halcynStreamer", "beta", path}},
                                {"", "halcynStreamer", "production", path});
}

QString GetHalcynStreamerContentUrl()
{
  const char* const path = "/content/kelvo-halcyn-streamer/index.html";
  return EndpointState::Resolve("halcynContent",
                                {{"LOCAL", "halcynStreamer", "localContent", ""},
                                 {".+", "halcynStreamer", "beta", path}},
                                {"", "halcynStreamer", "production", path});
}

QString GetNewsServerUrl()
{
  return EndpointState::Resolve("news", {{"LOCAL", "newsServer", "local", ""}, {".+", "newsServer", "beta", ""}},
                                {"", "newsServer", "production", ""});
}

// GetHubPageUrl uses the same patterns and slots, which keeps the hub page and the service on one
// deployment; change both row lists together.
QString GetLibraryServiceUrl()
{
  return EndpointState::Resolve("libraryService",
                                {{"ALPHA.*", "libraryService", "alpha", ""},
                                 {"BETA.*", "libraryService", "beta", ""},
                                 {"STAGING.*", "libraryService", "staging", ""},
                                 {"LOCAL.*", "libraryService", "local", ""},
                                 {"PRODBACKEND.*", "libraryService", "staging", ""}},
                                {"", "libraryService", "production", ""});
}

QString GetHubPageUrl()
{
  using EndpointState::HubPagePath;
  return EndpointState::Resolve("hubPage",
                                {{"ALPHA.*", "libraryService", "alpha", HubPagePath},
                                 {"BETA.*", "libraryService", "beta", HubPagePath},
                                 {"STAGING.*", "libraryService", "staging", HubPagePath},
                                 {"LOCAL.*", "libraryService", "local", HubPagePath},
                                 {"PRODBACKEND.*", "libraryService", "staging", HubPagePath}},
                                {"", "libraryService", "production", HubPagePath});
}

// With local editors the page comes from the local library slot, although GetLibraryServiceUrl has
// only the alpha or beta row for the same environment. The narrower names precede "ALPHA.*" and
// "BETA.*", which they fit as well. For id "12" and name "A B" the address ends in
// "/packages/12-A%20B".
QString GetPackagePageUrl(const QString& assetId, const QString& name)
{
  using EndpointState::PackagePagePath;
  const QString page = EndpointState::Resolve("packagePage",
                                              {{"ALPHA_WITH_LOCAL_EDITORS", "libraryService", "local", PackagePagePath},
                                               {"ALPHA.*", "libraryService", "alpha", PackagePagePath},
                                               {"BETA_WITH_LOCAL_EDITORS", "libraryService", "local", PackagePagePath},
                                               {"BETA.*", "libraryService", "beta", PackagePagePath},
                                               {"STAGING.*", "libraryService", "staging", PackagePagePath},
                                               {"LOCAL.*", "libraryService", "local", PackagePagePath},
                                               {"PRODBACKEND.*", "libraryService", "staging", PackagePagePath}},
                                              {"", "libraryService", "production", PackagePagePath});
  // One pass: a marker inside the id is text, not a place for the name.
  return page.arg(assetId, EndpointState::Piece(name));
}

QString GetLibraryEditorUrl(const QString& assetId)
{
  const char* const query = "?assetid=%1";
  const QString page =
      EndpointState::Resolve("libraryEditor",
                             {{"ALPHA_WITH_LOCAL_EDITORS", "localEditors", "local",
                               "/app/library-editor/index_alpha_cs.html?assetid=%1"},
                              {"ALPHA.*", "libraryEditor", "alpha", query},
                              {"BETA_WITH_LOCAL_EDITORS", "localEditors", "local",
                               "/app/library-editor/index.html?assetid=%1"},
                              {"BETA.*", "libraryEditor", "beta", query},
                              {"STAGING.*", "libraryEditor", "staging", query},
                              {"LOCAL.*", "localEditors", "local", "/app/library-editor/index_local_cs.html?assetid=%1"},
                              {"PRODBACKEND.*", "libraryEditor", "staging", query}},
                             {"", "libraryEditor", "production", query});
  // The id is a query value: encoded, it can add no query item of its own.
  return page.arg(EndpointState::Piece(assetId));
}

namespace EndpointState {

// The package generator's rows; the page of an asset swaps each row's query for its own.
QString Generator(const char* key, bool asset)
{
  static const tRow rows[] = {
      {"ALPHA_WITH_LOCAL_EDITORS", "localEditors", "local", "/app/qt-package-generator/index_CC_alpha_cs.html?mode=3"},
      {"ALPHA.*", "packageApps", "alpha", "/package-generator/index.html?mode=3"},
      {"BETA_WITH_LOCAL_EDITORS", "localEditors", "local", "/app/qt-package-generator/index_CC.html?mode=3"},
      {"BETA.*", "packageApps", "beta", "/package-generator/index.html"},
      {"STAGING.*", "packageApps", "staging", "/package-generator/index.html"},
      {"LOCAL.*", "localEditors", "local", "/app/qt-package-generator/index_CC_local_cs.html?mode=3"},
      {"PRODBACKEND.*", "packageApps", "staging", "/package-generator/index.html"},
      {"", "packageApps", "production", "/package-generator/v1/index.html"},
  };
  QMutexLocker lock(&mutex);
  // The key alone identifies the cached text and the asset flag is not part of it, so the two uses
  // must pass different keys.
  const QString name = QLatin1String(key);
  const auto found = resolved.constFind(name);
  if (found != resolved.constEnd())
    return found.value();
  auto compose = [asset](const tRow& row) {
    QString address = Compose(row.service, row.slot, row.suffix);
    // Cuts at the first "?" and appends the new query, so "index.html?mode=3" ends up with one
    // mode item instead of two. A row without a query is kept whole. An empty address must stay
    // empty, or the bare query would pass for an address.
    if (asset && !address.isEmpty())
      address = address.section(QLatin1Char('?'), 0, 0) + QLatin1String(AssetQuery);
    return address;
  };
  QList<QPair<QString, QString>> choices;
  // Eight rows give 7 here: indices 0 to 6 become the choices and index 7 is the production row,
  // which therefore has to stay last.
  const int rowCount = static_cast<int>(sizeof rows / sizeof rows[0]) - 1;
  for (int i = 0; i < rowCount; ++i)
    choices.append({QLatin1String(rows[i].pattern), compose(rows[i])});
  const QString value = SelectForDevEnvironment(QString(), compose(rows[rowCount]), choices);
  resolved.insert(name, value);
  return value;
}

} // namespace EndpointState

QString GetPackageGeneratorUrl()
{
  return EndpointState::Generator("packageGenerator", false);
}

// Id "a&b", mode 2, false and hub -1 give the query
// "?assetid=a%26b&mode=2&disableIpcForking=false&hub=-1".
QString GetPackageGeneratorAssetUrl(const QString& assetId, int mode, bool disableIpcForking, int hub)
{
  // Filled in one pass, the id encoded: a marker or an "&" inside the id stays part of
  // the id and adds no query item.
  return EndpointState::Generator("packageGeneratorAsset", true)
      .arg(EndpointState::Piece(assetId), QString::number(mode),
           disableIpcForking ? QStringLiteral("true") : QStringLiteral("false"), QString::number(hub));
}

QString GetPackageSearchUrl()
{
  return EndpointState::Resolve(
      "packageSearch",
      {{"ALPHA_WITH_LOCAL_EDITORS", "localEditors", "local", "/app/qt-search/index_CC_alpha_cs.html"},
       {"ALPHA.*", "packageApps", "alpha", "/package-search/index.html"},
       {"BETA_WITH_LOCAL_EDITORS", "localEditors", "local", "/app/qt-search/index_CC.html"},
       {"BETA.*", "packageApps", "beta", "/package-search/index.html"},
       {"STAGING.*", "packageApps", "staging", "/package-search/index.html"},
       {"LOCAL.*", "localEditors", "local", "/app/qt-search/index_CC_local_cs.html"},
       {"PRODBACKEND.*", "packageApps", "staging", "/package-search/index.html"}},
      {"", "packageApps", "production", "/package-search/v1/index.html"});
}

// Without rows the production address is the only one on offer, whichever environment is set.
QString GetSupportPageUrl()
{
  return EndpointState::Resolve(
      "supportPage", {},
      {"", "supportSite", "production", "/contact-support/technical-support/troubleshooting?p=Kelvo&l=KLV"});
}
