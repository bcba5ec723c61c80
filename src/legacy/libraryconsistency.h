// Libraries of the oldest drawings made consistent before they are written: the pin
// and pad tables collected from devices of the oldest form written into their device
// sets, identical library objects merged and equal names made unique, and package
// indices that point past their library's packages cleared.
#pragma once

#include "legacy/recordcheck.h"

#include <QString>

#include <functional>
#include <map>

namespace Update60Functions {

class DeviceObject;
class DeviceSetObject;
class DrawingObject;
class LibraryObject;
struct tUpdateProgress;

// Each device set of the library's device list (none without one), or each device of
// them with its set, in order; false as soon as each answers false.
bool ForEachLibraryDeviceSet(LibraryObject& library, const std::function<bool(DeviceSetObject&)>& each);
bool ForEachLibraryDevice(LibraryObject& library,
                          const std::function<bool(DeviceSetObject&, DeviceObject&)>& each);

// The check's own steps after its walk, CheckPinPadConnections and
// ResolveDuplicateLibraryNames, are declared with the check.

// Packages, symbols and device sets equal to an earlier one of their list go, their
// users moved to the earlier one (boards and schematics only).
void MergeIdenticalLibraryObjects(DrawingObject& drawing);

// The upper-case key of a name -> how many objects of one list had it.
using tNameCounter = std::map<QString, int>;
// The empty text for the first object of a key (it keeps its name), else the key
// with "@" and the key's new count.
QString MakeUniqueName(tNameCounter& counter, const QString& key);

// A schematic's devices whose package index lies past their library's packages get
// none; each is named on standard output.
void FixPackageIndices(tUpdateProgress& progress, DrawingObject& drawing);

} // namespace Update60Functions
