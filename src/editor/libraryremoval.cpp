/*
 * Refuses or passes on the removal of objects from the library open in an editor window. One pass
 * over the names resolves each to an object and gathers the users of it, both as full sets and as
 * a short list for display. Any user at all then blocks the whole request with an error message.
 * The removal itself is left to the window and comes last, so a request is refused or passed on as
 * a whole, without the names that found nothing.
 */
#include "editor/libraryremoval.h"

#include "editor/editorwindow.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_symbol.h"
#include "texttools.h"
#include "urns.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace {

// Users listed by name before the rest are only counted.
constexpr int ListedUsers = 10;

// The question is chosen by the kind the caller gave, not by the type of the object. An object
// that does not convert to that kind's type yields an empty list, the same answer as an object
// without users.
QList<oDeviceSet*> DeviceSetsUsing(eRemovalKind kind, const oLibrary* library, const oAny* object)
{
  switch (kind) {
  case eRemovalKind::Symbols:
    if (const oSymbol* symbol = object->ToSymbol())
      return library->GetDeviceSetsUsingSymbol(symbol);
    break;
  case eRemovalKind::Footprints:
    if (const oPackage* package = object->ToPackage())
      return library->GetDeviceSetsUsingPackage(package);
    break;
  case eRemovalKind::Packages3d:
    if (const oPackage3d* package3d = object->ToPackage3d())
      return library->GetDeviceSetsUsingPackage3d(package3d);
    break;
  }
  return {};
}

} // namespace

bool CheckAndRemoveLibraryObjects(eRemovalKind kind, cEditorWindow* window, const QStringList& names,
                                  const QString& kindWords)
{
  // No window, no drawing in it or a drawing that is not a library all end in the same false,
  // without a message.
  oDrawing* drawing = window ? window->GetDrawing() : nullptr;
  oLibrary* library = drawing ? drawing->GetLibrary() : nullptr;
  if (!library || names.isEmpty())
    return false;
  // Taken from the first name alone and then used for the message and for the removal, so the
  // names are expected to share one extension.
  const QString extension = GetFileExtension(names.first());
  QList<oAny*> found;
  QSet<QString> deviceSetUsers;
  QSet<QString> package3dUsers;
  QStringList shown;
  int listed = 0;
  QString kindWord;
  // The sets keep the users in full for the later count, while the list holds just the lines to
  // display. A user reached through several objects is noted once.
  const auto note = [&](QSet<QString>& users, const QString& text) {
    users.insert(text);
    if (listed <= ListedUsers && !shown.contains(text)) {
      shown << text;
      ++listed;
    }
  };
  for (const QString& name : names) {
    oAny* object = IsUrn(name) ? library->FindAnyAssetByUrn(name, true, kindWord)
                               : library->FindAssetByFileName(name, kindWord);
    if (!object)
      continue;
    if (object->IsInOwner())
      for (const oDeviceSet* deviceSet : DeviceSetsUsing(kind, library, object))
        note(deviceSetUsers, deviceSet->GetName() + QLatin1String(".dev"));
    // Depends on the object's type, not on the kind; a 3D package counts as a user when its list
    // holds this very package.
    if (oPackage* package = object->ToPackage())
      for (const oPackage3d* package3d : library->GetPackages3d())
        for (const oPackage* user : package3d->GetPackages())
          if (user == package)
            note(package3dUsers, QStringLiteral("%1.%2").arg(package3d->GetName(), QStringLiteral("p3d")));
    found << object;
  }
  shown.removeDuplicates();
  // A shorter list already names every user, so there is no rest to count.
  if (shown.size() >= ListedUsers) {
    int otherDevices = 0;
    for (const QString& text : deviceSetUsers)
      otherDevices += shown.contains(text) ? 0 : 1;
    int otherPackages3d = 0;
    for (const QString& text : package3dUsers)
      otherPackages3d += shown.contains(text) ? 0 : 1;
    if (otherDevices > 0 && otherPackages3d > 0)
      shown << TR("\nand %1 other devices,\n%2 other package 3D").arg(otherDevices).arg(otherPackages3d);
    else if (otherDevices > 0)
      shown << TR("\nand %1 other devices").arg(otherDevices);
    else if (otherPackages3d > 0)
      shown << TR("\nand %1 other package 3D").arg(otherPackages3d);
  }
  if (!shown.isEmpty()) {
    const QString users = shown.join(QLatin1Char('\n'));
    // The list of found objects cannot be empty here: an object that adds a user to the message is
    // itself appended to it.
    if (found.size() < 2)
      ShowError(TR("%1 %2 is in use by the following parts and cannot be deleted:\n\n%3")
                  .arg(kindWord, found.first()->GetName() + extension, users));
    else
      ShowError(TR("The selected %1 are in use by the following parts and cannot be deleted:\n\n%2")
                  .arg(kindWords, users));
    return false;
  }
  // Names that all found nothing: there is nothing to confirm.
  if (found.isEmpty())
    return false;
  return window->RemoveLibraryObjects(extension, found, kindWord, kindWords);
}
