// Layer updates of the version updates: board layers named with "@" renamed to "$",
// and the layers newer schematics and libraries use added.
#pragma once

#include <QString>

namespace Update60Functions {

class DrawingObject;
struct tUpdateProgress;

// False, after the message, when a name conflict cannot be resolved.
bool ResolveLayerNameConflicts(tUpdateProgress& progress, DrawingObject& drawing);
// Adds the ten layers in order and stops at the first that cannot be added (false).
bool AddNewLayers(DrawingObject& drawing);
// A layer that exists already stays as it is; false only when the store is full.
bool AddNewLayer(DrawingObject& drawing, int number, int flags, int colour, const QString& name);

} // namespace Update60Functions
