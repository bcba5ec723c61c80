#include "library/lbrtoc.h"

#include "dialogs/u_dialog.h"
#include "directories.h"
#include "files.h"
#include "library/u_lbr.h"
#include "model/o_librar.h"
#include "urns.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

#include "library/managedlibraries.h"

#include <QFileInfo>

cLbrTocDevice* cLbrTocDeviceSet::AddDevice(const QString& deviceName, const QString& packageName,
                                           const QString& technology, const QStringList& packages3dUrns)
{
  auto device = std::make_unique<cLbrTocDevice>();
  device->name = deviceName;
  device->package = packageName;
  device->technology = technology;
  device->packages3dUrns = packages3dUrns;
  devices.push_back(std::move(device));
  return devices.back().get();
}

void cLbrTocLibrary::AddPackage(const QString& name, const QString& description, const QString& urn,
                                bool locallyModified, bool hasPads, bool hasSmds)
{
  packages.push_back({name, description, urn, locallyModified, hasPads, hasSmds});
}

void cLbrTocLibrary::AddSymbol(const QString& name, const QString& description, const QString& urn,
                               bool locallyModified)
{
  symbols.push_back({name, description, urn, locallyModified});
}

cLbrTocDeviceSet* cLbrTocLibrary::AddDeviceSet(const QString& name, const QString& description, const QString& urn,
                                               bool locallyModified)
{
  auto set = std::make_unique<cLbrTocDeviceSet>();
  set->name = name;
  set->description = description;
  set->urn = urn;
  set->locallyModified = locallyModified;
  deviceSets.push_back(std::move(set));
  return deviceSets.back().get();
}

cLbrTocPackage3d* cLbrTocLibrary::AddPackage3d(const QString& name, const QString& description, const QString& urn,
                                               const QString& type, bool locallyModified,
                                               const QStringList& packageNames)
{
  for (const auto& existing : packages3d)
    if (existing->urn == urn)
      return existing.get();
  auto package = std::make_unique<cLbrTocPackage3d>();
  package->name = name;
  package->description = description;
  package->urn = urn;
  package->type = type;
  package->locallyModified = locallyModified;
  package->packageNames = packageNames;
  packages3d.push_back(std::move(package));
  return packages3d.back().get();
}

void cLbrTocLibrary::CompleteOldLibrary()
{
  // What an older library lacks is filled in by the library manager; the scan only
  // records that it asked for it.
  completedAsOld = true;
}

bool& LbrTocScanTechnologies()
{
  static bool scan = true;
  return scan;
}

namespace LbrTocDetail {

bool MatchesName(const QString& name, const QString& baseName, bool patterns)
{
  if (patterns && (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')))) {
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(name),
                                        QRegularExpression::CaseInsensitiveOption);
    return expression.match(baseName).hasMatch();
  }
  return name.compare(baseName, Qt::CaseInsensitive) == 0;
}

// The library files of a folder that match the file part of the path (".lbr" added
// when it has none; a folder alone stands for all of them).
QList<cFileLocation> FolderFiles(const QString& path)
{
  QString folder = path;
  QString pattern = QStringLiteral("*.lbr");
  if (!QFileInfo(path).isDir()) {
    const QFileInfo info(path);
    folder = info.path();
    pattern = info.fileName();
    if (!pattern.endsWith(QLatin1String(".lbr"), Qt::CaseInsensitive))
      pattern += QLatin1String(".lbr");
  }
  QList<cFileLocation> found;
  const QDir dir(folder);
  const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
    if (expression.match(info.fileName()).hasMatch())
      found << cFileLocation(info.absoluteFilePath());
  return found;
}

} // namespace LbrTocDetail

cLbrToc& cLbrToc::Instance()
{
  static cLbrToc toc;
  return toc;
}

cLbrToc::tEntry* cLbrToc::Find(const cFileLocation& location)
{
  for (tEntry& entry : entries)
    if (entry.location == location)
      return &entry;
  return nullptr;
}

QString cLbrToc::NameOf(const tEntry& entry)
{
  if (entry.location.IsManaged())
    return entry.location.displayName.isEmpty() ? entry.location.GetBaseName() : entry.location.displayName;
  return QFileInfo(entry.location.GetFilePath()).completeBaseName();
}

void cLbrToc::AddLocation(const cFileLocation& location, const QString& localFile, bool presentLocally,
                          std::unique_ptr<cLbrTocLibrary> contents, bool inUse)
{
  if (tEntry* entry = Find(location)) {
    entry->kept = true;
    return;
  }
  entries.push_back({location, localFile, presentLocally, std::move(contents), inUse, true, ++useCounter});
}

void cLbrToc::Refresh()
{
  QList<cFileLocation> found;
  cPathList list;
  if (list.Set(GetLibraryDirectories(), QStringLiteral("*.lbr"), false))
    do
      found << cFileLocation(QFileInfo(list.GetCurrentPath()).absoluteFilePath());
    while (list.Next());
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&found](const tEntry& entry) {
                                 return !entry.kept && !entry.location.IsManaged() && !found.contains(entry.location);
                               }),
                entries.end());
  for (const cFileLocation& location : found)
    if (!Find(location))
      entries.push_back({location, QString(), true, nullptr, true, false, ++useCounter});
}

bool cLbrToc::TakesPart(const tEntry& entry, int flags) const
{
  return flags != 0 || !entry.location.IsManaged() || entry.presentLocally;
}

QList<cFileLocation> cLbrToc::GetEntries(int flags)
{
  Refresh();
  QList<cFileLocation> found;
  for (const tEntry& entry : entries)
    if (TakesPart(entry, flags))
      found << entry.location;
  return found;
}

QList<cFileLocation> cLbrToc::FindLibraries(const QString& text, int flags, bool patterns)
{
  using namespace LbrTocDetail;
  if (text.isEmpty())
    return {};
  if (IsUrn(text)) {
    QList<cFileLocation> found = FindLibrariesByUrn(text, flags);
    for (const cFileLocation& location : ::FindLibrariesByUrn(text))
      if (!found.contains(location) && (flags != 0 || !location.displayName.isEmpty()))
        found << location;
    return found;
  }
  const QString expanded = ExpandPathVariables(text);
  if (GetFileNamePart(text) == text && !(patterns && QFileInfo(expanded).isDir()))
    return FindLibrariesByName(text, flags, patterns);
  QList<cFileLocation> found;
  for (const cFileLocation& location : GetEntries(flags))
    if (!location.IsManaged() && ComparePaths(location.GetFilePath(), expanded) == 0)
      found << location;
  if (found.isEmpty())
    found = patterns ? FolderFiles(expanded) : QList<cFileLocation>{cFileLocation(expanded)};
  return found;
}

QList<cFileLocation> cLbrToc::FindLibrariesByName(const QString& name, int flags, bool patterns)
{
  Refresh();
  QString wanted = name;
  if (wanted.endsWith(QLatin1String(".lbr"), Qt::CaseInsensitive))
    wanted.chop(4);
  QList<cFileLocation> found;
  for (const tEntry& entry : entries)
    if (TakesPart(entry, flags) && LbrTocDetail::MatchesName(wanted, NameOf(entry), patterns))
      found << entry.location;
  return found;
}

QList<cFileLocation> cLbrToc::FindLibrariesByUrn(const QString& urn, int flags)
{
  Refresh();
  QList<cFileLocation> found;
  for (const tEntry& entry : entries)
    if (TakesPart(entry, flags) && entry.location.MatchesUrn(urn))
      found << entry.location;
  return found;
}

QList<cFileLocation> cLbrToc::FindLibrariesByRef(const cLibraryRef& reference, int flags)
{
  QList<cFileLocation> found;
  for (const cFileLocation& location : GetEntries(flags))
    if (location.MatchesLibraryRef(reference))
      found << location;
  return found;
}

QString cLbrToc::GetLibraryDisplayName(const cFileLocation& location) const
{
  if (location.IsManaged())
    for (const tEntry& entry : entries)
      if (entry.location == location && !entry.localFile.isEmpty())
        return entry.localFile;
  return ::GetLibraryDisplayName(location);
}

const cLbrTocLibrary* cLbrToc::GetContents(const cFileLocation& location) const
{
  for (const tEntry& entry : entries)
    if (entry.location == location)
      return entry.contents.get();
  return nullptr;
}

int cLbrToc::GetManagedFolderId(const cFileLocation& location) const
{
  for (const tEntry& entry : entries)
    if (entry.location == location)
      return entry.managedFolderId;
  return -2;
}

bool cLbrToc::SetManagedFolderId(const cFileLocation& location, int folderId)
{
  tEntry* entry = Find(location);
  if (!entry)
    return false;
  entry->managedFolderId = folderId;
  return true;
}

bool cLbrToc::IsInUse(const cFileLocation& location)
{
  Refresh();
  const tEntry* entry = Find(location);
  return entry && entry->inUse;
}

bool cLbrToc::SetInUse(const cFileLocation& location, bool inUse)
{
  Refresh();
  tEntry* entry = Find(location);
  if (!entry)
    return false;
  if (inUse && !entry->inUse)
    entry->useOrder = ++useCounter;
  entry->inUse = inUse;
  return true;
}

void cLbrToc::SetAllInUse(bool inUse)
{
  Refresh();
  // A library file added by its path that is gone from the disk goes from the list.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const tEntry& entry) {
                                 return !entry.location.IsManaged() && !QFileInfo(entry.location.GetFilePath()).isFile();
                               }),
                entries.end());
  for (tEntry& entry : entries) {
    if (inUse && !entry.inUse)
      entry.useOrder = ++useCounter;
    entry.inUse = inUse;
  }
}

QList<cFileLocation> cLbrToc::GetLibrariesInUse()
{
  Refresh();
  std::vector<const tEntry*> used;
  for (const tEntry& entry : entries)
    if (entry.inUse)
      used.push_back(&entry);
  std::stable_sort(used.begin(), used.end(),
                   [](const tEntry* a, const tEntry* b) { return a->useOrder < b->useOrder; });
  QList<cFileLocation> locations;
  for (const tEntry* entry : used)
    locations << entry->location;
  return locations;
}

void cLbrToc::SetLibrariesInUse(const QList<cFileLocation>& locations)
{
  Refresh();
  for (tEntry& entry : entries)
    entry.inUse = false;
  for (const cFileLocation& location : locations) {
    AddLocation(location, QString(), true, nullptr, false);
    SetInUse(location, true);
  }
}

bool FindLibraries(QList<cFileLocation>& locations, const QString& text, int flag, bool filesAllowed)
{
  locations = cLbrToc::Instance().FindLibraries(text, flag, filesAllowed);
  return !locations.isEmpty();
}

void SetLibraryUse(bool use, const cFileLocation& location)
{
  ResetSharedDeviceDialogLists();
  cLbrToc& toc = cLbrToc::Instance();
  if (location.IsEmpty()) {
    toc.SetAllInUse(use);
    return;
  }
  if (!location.IsManaged() && QFileInfo(location.GetFilePath()).isDir()) {
    for (const cFileLocation& file : LbrTocDetail::FolderFiles(location.GetFilePath())) {
      toc.AddLocation(file, QString(), true, nullptr, use);
      toc.SetInUse(file, use);
    }
    return;
  }
  toc.AddLocation(location, QString(), true, nullptr, use);
  toc.SetInUse(location, use);
}

int PickLibraryLocation(const QList<cFileLocation>& locations, QWidget* parent, const QString& title,
                        const QString& text, cFileLocation& location)
{
  if (locations.isEmpty())
    return 0;
  if (locations.size() > 1) {
    QStringList texts;
    for (const cFileLocation& candidate : locations)
      texts << candidate.GetDisplayText();
    cPromptListDialog dialog(parent, title, text, texts, 0);
    if (!dialog.Execute() || dialog.GetCurrentRow() < 0)
      return -1;
    location = locations.at(dialog.GetCurrentRow());
    return 1;
  }
  location = locations.first();
  return 1;
}
