/*
 * Copies library files from a cache folder into the managed libraries and takes them out again.
 * Both directions read the same JSON list, skip entries with wrong types and find an installed
 * copy by the URN built from the entry's id. The settings records under "Lbr.Managed." tell which
 * version is installed and whether it was edited. Installing writes files and records but does not
 * reload the table of contents, so a caller that shows the libraries has to do that. Removing
 * works through the table and loads it when a library is missing there. A complete run of either
 * one ends by setting the mark kept per program version.
 */
#include "library/librarycache.h"

#include "files.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "kelvoopt.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "library/u_lbr.h"
#include "application/version.h"
#include "urns.h"
#include "webapi/libraryservice.h"
#include "webapi/webapiengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QString& CacheCacheDirectoryOverride()
{
  // The static starts empty, which GetLibraryCacheDirectory takes as no folder set.
  static QString folder;
  return folder;
}

QString CacheInstalledKey()
{
  return QStringLiteral("Lbr.ManagedCacheInstalled.") + GetVersionString();
}

QString CacheAutomaticKey()
{
  return QStringLiteral("Lbr.ManagedInstallAutomatically");
}

QString CacheEntryUrn(const QJsonObject& entry)
{
  const QJsonValue id = entry.value(QStringLiteral("id"));
  // A numeric id goes through qint64 because QString::number of a double keeps six significant
  // digits: 1234567 would come out as 1.23457e+06.
  const QString text = id.isString() ? id.toString() : QString::number(qint64(id.toDouble()));
  return MakeLibraryUrn(text);
}

QString CacheEntryFileName(const QString& name)
{
  // The test ignores case, so "RCL.LBR" stays as it is while "rcl" becomes "rcl.lbr".
  return name.endsWith(QLatin1String(".lbr"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".lbr");
}

QString CacheRecordKey(int number, const char* field)
{
  // Number 4 and field "version" give "Lbr.Managed.4.version".
  return QStringLiteral("Lbr.Managed.%1.%2").arg(number).arg(QLatin1String(field));
}

// A name of the list becomes a file of the cache folder and nothing outside it.
bool CacheIsPlainFileName(const QString& name)
{
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// A copy the user edited holds work the cache cannot give back: neither the install
// nor the removal touches it. Its update goes through the update dialog, which offers
// to merge.
bool CacheCopyIsEdited(cSettingsStore& store, int number)
{
  // A negative number stands for no record, so there is no copy to protect.
  return number >= 0 && store.GetInt(CacheRecordKey(number, "modified"), 0, false) != 0;
}

} // namespace

QString GetLibraryCacheDirectory()
{
  if (!CacheCacheDirectoryOverride().isEmpty())
    return CacheCacheDirectoryOverride();
  return GetProgramFolder() + QStringLiteral("/cache/lbr");
}

void SetLibraryCacheDirectory(const QString& folder)
{
  CacheCacheDirectoryOverride() = folder;
}

QJsonDocument LoadLibraryCacheList()
{
  QFile file(GetLibraryCacheDirectory() + QStringLiteral("/libraries.json"));
  if (!file.open(QIODevice::ReadOnly))
    return QJsonDocument();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isArray())
    return QJsonDocument();
  return document;
}

bool IsValidCacheEntry(const QJsonObject& entry)
{
  const QJsonValue id = entry.value(QStringLiteral("id"));
  return entry.value(QStringLiteral("version")).isDouble() && entry.value(QStringLiteral("name")).isString() &&
         entry.value(QStringLiteral("author")).isString() && (id.isString() || id.isDouble()) &&
         entry.value(QStringLiteral("hub_id")).isDouble() && entry.value(QStringLiteral("hub_name")).isString();
}

bool InstallLibraryCache(int& code, QString& message)
{
  code = -1;
  message.clear();
  if (!GetDevEnvironment().isNull()) {
    code = lcDevelopmentBackEnd;
    message = TR("Bundled libraries can be installed in production environment.");
    return false;
  }
  const QJsonDocument list = LoadLibraryCacheList();
  if (list.isEmpty()) {
    code = lcListNotLoaded;
    message = TR("Bundled library JSON can not be loaded.");
    return false;
  }
  cSettingsStore& store = GetDefaultSettingsStore();
  const QString cache = GetLibraryCacheDirectory();
  bool complete = true;
  for (const QJsonValue& value : list.array()) {
    const QJsonObject entry = value.toObject();
    if (!IsValidCacheEntry(entry))
      continue;
    const int hubId = entry.value(QStringLiteral("hub_id")).toInt();
    // The folder name is recorded before the file checks, so it is set even when the library
    // itself is skipped below.
    store.Set(QStringLiteral("Lbr.Folder.%1.name").arg(hubId), entry.value(QStringLiteral("hub_name")).toString());
    const QString name = entry.value(QStringLiteral("name")).toString();
    if (!CacheIsPlainFileName(CacheEntryFileName(name)))
      continue;
    QFile file(cache + QLatin1Char('/') + CacheEntryFileName(name));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QString urn = CacheEntryUrn(entry);
    const int version = entry.value(QStringLiteral("version")).toInt();
    const bool hasUrns = entry.value(QStringLiteral("has_urns")).toBool(false);
    const int number = FindManagedRecordIndex(urn);
    // A library without a record counts as version -1, so a cached version of 0 or higher is newer
    // and gets stored.
    const int installedVersion = number < 0 ? -1 : store.GetInt(CacheRecordKey(number, "version"), -1, false);
    const bool installedHasUrns = number >= 0 && store.GetInt(CacheRecordKey(number, "has_urns"), 0, false) != 0;
    if (CacheCopyIsEdited(store, number))
      continue;
    // With version 3 installed without URNs, a cached 3 with URNs or a cached 4 is stored; a
    // cached 2, or a 3 without URNs, is skipped. A repeated run therefore passes over what an
    // earlier one stored.
    if (!(version > installedVersion || (version == installedVersion && !installedHasUrns && hasUrns)))
      continue;
    // A library already recorded keeps its folder; the hub's folder serves a new record or one
    // that names no folder.
    const int folderId = number >= 0 ? store.GetInt(CacheRecordKey(number, "folder_id"), hubId, false) : hubId;
    QString path;
    QString error;
    if (!StoreDownloadedLibrary(file.readAll(), urn, version, hasUrns, name,
                                entry.value(QStringLiteral("author")).toString(), QString(), path, folderId, error))
      complete = false;
  }
  // Saved even after a failed store, so that the records of the libraries that were stored are
  // kept.
  store.Save();
  QFile description(cache + QStringLiteral("/DESCRIPTION"));
  if (description.open(QIODevice::ReadOnly)) {
    QFile copy(GetManagedLibraryDirectory() + QStringLiteral("/DESCRIPTION"));
    if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
      copy.write(description.readAll());
  }
  if (!complete) {
    code = lcStoreFailed;
    return false;
  }
  // Reached when no store failed. Entries skipped in the loop do not hold back the mark.
  MarkLibraryCacheInstalled(1, 1);
  return true;
}

bool IsLibraryCacheInstalled()
{
  // The key holds the program version, so a version whose cache was not marked yet reads 0.
  return KelvoRc.GetInt(CacheInstalledKey(), 0, true) != 0;
}

void MarkLibraryCacheInstalled(int installed, int automatic)
{
  if (installed >= 0)
    KelvoRc.SetInt(CacheInstalledKey(), installed);
  if (automatic >= 0)
    KelvoRc.SetInt(CacheAutomaticKey(), automatic);
  // A run of a start command leaves the user's settings file as it found it: what the
  // run changed (its cleared project folder among it) is not the user's. The copies and
  // their records stay, and the next start, finding them as new as the cache's, sets
  // the mark again.
  if (!HasStartCommand())
    KelvoRc.Save();
}

bool RemoveLibraryCache(QString& message)
{
  message.clear();
  const QJsonDocument list = LoadLibraryCacheList();
  if (list.isEmpty()) {
    message = TR("Bundled library JSON can not be loaded.");
    return false;
  }
  cSettingsStore& store = GetDefaultSettingsStore();
  for (const QJsonValue& value : list.array()) {
    const QJsonObject entry = value.toObject();
    if (!IsValidCacheEntry(entry))
      continue;
    const QString urn = CacheEntryUrn(entry);
    const int number = FindManagedRecordIndex(urn);
    // A copy updated since the installation is kept: with version 5 in the list and 6 in the
    // record, the entry is skipped.
    if (number < 0 || store.GetInt(CacheRecordKey(number, "version"), -1, false) !=
                        entry.value(QStringLiteral("version")).toInt())
      continue;
    if (CacheCopyIsEdited(store, number))
      continue;
    const cLibraryUniqueIdentifier location(urn, entry.value(QStringLiteral("version")).toInt(), 0,
                                            entry.value(QStringLiteral("name")).toString());
    // The deleter finds the copy through the table of contents.
    if (!cLbrToc::Instance().FindLibrary(location))
      cLbrToc::Instance().LoadManagedLibraries();
    cManagedLibraryDeleter(location).DeleteLocalCopy();
    UseLibraryLocation(false, location);
  }
  MarkLibraryCacheInstalled(0, 0);
  return true;
}
