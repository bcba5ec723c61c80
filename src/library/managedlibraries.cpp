#include "library/managedlibraries.h"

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
