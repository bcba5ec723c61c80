#include "library/managedlibraries.h"

#include "kelvorc.h"

#include <QHash>

namespace {

QHash<QString, bool>& ManagedLibraries()
{
  static QHash<QString, bool> libraries;
  return libraries;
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
}

bool UserMayEditManagedFolder(const QString& folder)
{
  cSettingsStore& store = GetDefaultSettingsStore();
  const QString key = QStringLiteral("Lbr.Folder.") + folder;
  return store.GetInt(key + QStringLiteral(".user_is_owner"), 0, false) != 0 ||
         store.GetInt(key + QStringLiteral(".user_is_member"), 0, false) != 0;
}
