// The check that runs before symbols, footprints or 3D packages leave a library: objects
// that device sets (or, for footprints, 3D packages) of the library still use are not
// removed, and the user is told who uses them; the others go after a confirmation.
#pragma once

#include <QString>
#include <QStringList>

class cEditorWindow;

enum class eRemovalKind { Symbols, Footprints, Packages3d };

// names: file-like names with extension (".sym", ".fpt", ".pac", ".p3d") or asset URNs;
// kindWords: the plural word of the kind for the message about several objects. True
// when the objects were removed; false when they are in use, when the user said No,
// and when none of the names found an object.
bool CheckAndRemoveLibraryObjects(eRemovalKind kind, cEditorWindow* window, const QStringList& names,
                                  const QString& kindWords);
