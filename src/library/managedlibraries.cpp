/*
 * Decides whether a library may be edited: unmanaged ones may, managed ones depend on folder
 * membership kept in the settings.
 */
#include "library/managedlibraries.h"

#include "filelocation.h"
#include "kelvorc.h"
#include "library/lbrtoc.h"
#include "model/o_librar.h"

bool cFileLocation::IsEditable() const
{
  return !IsManaged() || UserMayEditManagedFolder(QString::number(GetLibraryHubId(*this)));
}

bool IsLibraryRefEditable(const cLibraryRef& reference)
{
  if (reference.GetUrn().isEmpty())
    return true;
  const QList<cLibraryUniqueIdentifier> found = FindLibrariesByRef(reference, false);
  return !found.isEmpty() && found.first().IsEditable();
}

bool UserMayEditManagedFolder(const QString& folder)
{
  cSettingsStore& store = GetDefaultSettingsStore();
  // Folder 17 is looked up as Lbr.Folder.17.user_is_owner and Lbr.Folder.17.user_is_member; one
  // non-zero value is enough.
  const QString key = QStringLiteral("Lbr.Folder.") + folder;
  return store.GetInt(key + QStringLiteral(".user_is_owner"), 0, false) != 0 ||
         store.GetInt(key + QStringLiteral(".user_is_member"), 0, false) != 0;
}
