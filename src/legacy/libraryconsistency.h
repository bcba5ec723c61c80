// Libraries of the oldest drawings made consistent before they are written: the pin
// and pad tables collected from devices of the oldest form written into their device
// sets, identical library objects merged and equal names made unique, and package
// indices that point past their library's packages cleared.
#pragma once

#include "legacy/connecttables.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace Update60Functions {

class DrawingObject;
struct tUpdateProgress;

// The pin and pad connections of one device of the oldest form, collected while its
// records are converted: the library (1 = first) and the device set in its list
// (1 = first) that the device became.
struct tDeviceContactMap {
  std::uint16_t library = 0;
  std::uint16_t deviceSet = 0;
  cContactMap map;
};

// Writes each map, in order, into the connect table of the next device set that has
// devices; false, after "Inconsistent pin/pad connections in file %1!", when a map
// does not belong to that device set or maps are left over, and false when a table
// cannot be written (with that step's own report).
bool CheckPinPadConnections(DrawingObject& drawing, const std::vector<tDeviceContactMap>& deviceContactMaps);

// Merges identical library objects, then gives library objects that share a name
// (whatever its case) within one list names of their own by "@" and a number.
// Always true.
bool ResolveDuplicateLibraryNames(DrawingObject& drawing);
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
