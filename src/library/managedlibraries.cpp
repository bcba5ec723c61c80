#include "library/managedlibraries.h"

#include "kelvorc.h"

#include <QHash>

namespace {

QHash<QString, bool>& ManagedLibraries()
{
  static QHash<QString, bool> libraries;
  return libraries;
}

// By URN in lower case: URNs are compared without regard to case.
QHash<QString, QList<cFileLocation>>& ManagedLocations()
{
  static QHash<QString, QList<cFileLocation>> locations;
  return locations;
}

} // namespace

bool IsManagedLibraryEditable(const QString& urn)
{
  if (urn.isEmpty())
    return true;
  return ManagedLibraries().value(urn, false);
}

void RegisterManagedLibrary(const QString& urn, bool editable)
{
  ManagedLibraries().insert(urn, editable);
}

void ForgetManagedLibrary(const QString& urn)
{
  ManagedLibraries().remove(urn);
  ManagedLocations().remove(urn.toLower());
}

void AddManagedLibraryLocation(const QString& urn, const cFileLocation& location)
{
  ManagedLocations()[urn.toLower()].append(location);
}

QList<cFileLocation> FindLibrariesByUrn(const QString& urn)
{
  return ManagedLocations().value(urn.toLower());
}

QString GetLibraryDisplayName(const cFileLocation& location)
{
  if (location.IsManaged() && !location.displayName.isEmpty())
    return location.displayName;
  return location.GetFilePath();
}

bool CanWriteManagedFolder(const QString& folder)
{
  cSettingsStore& store = GetDefaultSettingsStore();
  const QString key = QStringLiteral("Lbr.Folder.") + folder;
  return store.GetInt(key + QStringLiteral(".user_is_owner"), 0, false) != 0 ||
         store.GetInt(key + QStringLiteral(".user_is_member"), 0, false) != 0;
}
