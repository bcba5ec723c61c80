#include "library/lbrtoc.h"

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

cLbrToc& cLbrToc::Instance()
{
  static cLbrToc toc;
  return toc;
}

void cLbrToc::AddLocation(const cFileLocation& location, const QString& localFile, bool presentLocally,
                          std::unique_ptr<cLbrTocLibrary> contents)
{
  entries.push_back({location, localFile, presentLocally, std::move(contents)});
}

bool cLbrToc::TakesPart(const tEntry& entry, int flags) const
{
  return flags != 0 || !entry.location.IsManaged() || entry.presentLocally;
}

QList<cFileLocation> cLbrToc::FindLibrariesByName(const QString& name, int flags) const
{
  QList<cFileLocation> found;
  QString wanted = name;
  if (wanted.endsWith(QLatin1String(".lbr"), Qt::CaseInsensitive))
    wanted.chop(4);
  for (const tEntry& entry : entries) {
    const QString own = entry.location.IsManaged() ? entry.location.displayName
                                                   : QFileInfo(entry.location.GetFilePath()).completeBaseName();
    if (TakesPart(entry, flags) && own.compare(wanted, Qt::CaseInsensitive) == 0)
      found << entry.location;
  }
  return found;
}

QList<cFileLocation> cLbrToc::FindLibrariesByUrn(const QString& urn, int flags) const
{
  QList<cFileLocation> found;
  for (const tEntry& entry : entries)
    if (TakesPart(entry, flags) && entry.location.MatchesUrn(urn))
      found << entry.location;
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
