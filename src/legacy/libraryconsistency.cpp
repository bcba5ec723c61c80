/*
 * Puts the library lists of a drawing in order, along with the numbers that point into them.
 * Merging sends the users of an item equal to an earlier one to that earlier one and deletes the
 * later. ResolveDuplicateLibraryNames merges first, so equal items in a board or schematic are
 * gone before names are compared and clashes renamed. Separate passes write the pin/pad contact
 * maps into their device sets and clear package numbers that lie beyond the end of a list.
 */
#include "legacy/libraryconsistency.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/updatereport.h"

#include <cstdio>

namespace Update60Functions {

namespace {

void MarkConsistencyEdit(AnyObject& object)
{
  object.ChildRecordsChanged(object, 0, false);
}

// The libraries of the schematic, or the library drawing's own one.
template <class Each> void ForEachDrawingLibrary(DrawingObject& drawing, Each each)
{
  // The callback returns false to stop the walk; for a library drawing, with its single library,
  // the result has no effect.
  if (SchematicObject* schematic = drawing.GetSchematic()) {
    LibraryObject library;
    for (bool found = schematic->FirstLibrary(library); found; found = library.Next())
      if (!each(library))
        return;
  } else if (LibraryObject* library = drawing.GetLibrary()) {
    each(*library);
  }
}

// Every item X of the list equal to an earlier one Y: moveUsers(X's number, Y's
// number) turns X's users into Y's, then X goes and the users behind it move down.
template <class Item, class MoveUsers> void MergeEqualItems(SubLibraryObject& list, MoveUsers moveUsers)
{
  Item item;
  for (bool more = list.FirstItem(item); more;) {
    // The search restarts from the front for each item and the first match wins, so the
    // lowest-numbered of several equal items survives. If item 3 equals item 1, moveUsers gets (3,
    // 1).
    Item earlier;
    for (bool found = list.FirstItem(earlier); found && earlier.ordinal < item.ordinal;
         found = earlier.Next()) {
      if (earlier.Equals(item)) {
        // The users must move while the item still has its number, since after the deletion that
        // number can belong to the one behind it. The break is needed because item no longer shows
        // what was compared.
        moveUsers(item.ordinal, earlier.ordinal);
        list.DeleteChild(item, true, nullptr);
        break;
      }
    }
    // A deleted item leaves its view on the one that followed it.
    more = item.Next();
  }
}

void MergeBoardPackages(BoardObject& board)
{
  MacroLibraryObject list;
  for (bool found = board.FirstLibrary(list); found; found = list.Next()) {
    const int number = list.ordinal;
    MergeEqualItems<MacroObject>(list, [&board, number](int from, int to) {
      ElementObject element;
      for (bool more = board.FirstElement(element); more; more = element.Next()) {
        const tElementRec rec(*element.record);
        // Package numbers count within one library, so the library number has to match as well.
        if (rec.Library() == number && rec.Package() == from) {
          rec.SetPackage(unsigned(to));
          MarkConsistencyEdit(element);
        }
      }
    });
  }
}

void MergeSchematicLibraryItems(SchematicObject& schematic)
{
  LibraryObject library;
  // Packages and symbols come before device sets. By the time two sets are compared, their devices
  // and gates already point at the surviving package or symbol, not at different copies of it.
  for (bool found = schematic.FirstLibrary(library); found; found = library.Next()) {
    MacroLibraryObject packages;
    if (library.GetPackageLibrary(packages))
      MergeEqualItems<MacroObject>(packages, [&library](int from, int to) {
        ForEachLibraryDevice(library, [from, to](DeviceSetObject&, DeviceObject& device) {
          const tDeviceRec rec(*device.record);
          if (rec.Package() == from) {
            rec.SetPackage(unsigned(to));
            MarkConsistencyEdit(device);
          }
          return true;
        });
      });
    SymbolLibraryObject symbols;
    if (library.GetSymbolLibrary(symbols))
      MergeEqualItems<SymbolObject>(symbols, [&library](int from, int to) {
        ForEachLibraryDeviceSet(library, [from, to](DeviceSetObject& set) {
          GateObject gate;
          for (bool g = set.FirstGate(gate); g; g = gate.Next()) {
            const tGateRec rec(*gate.record);
            if (rec.Symbol() == from) {
              rec.SetSymbol(unsigned(to));
              MarkConsistencyEdit(gate);
            }
          }
          return true;
        });
      });
    DeviceLibraryObject sets;
    const int number = library.ordinal;
    // The users of a device set are parts, which lie outside the library, so the sheets are
    // searched for each merged set.
    if (library.GetDeviceLibrary(sets))
      MergeEqualItems<DeviceSetObject>(sets, [&schematic, number](int from, int to) {
        SheetObject sheet;
        for (bool s = schematic.FirstSheet(sheet); s; s = sheet.Next()) {
          PartObject part;
          for (bool p = sheet.FirstPart(part); p; p = part.Next()) {
            const tPartRec rec(*part.record);
            if (rec.Library() == number && rec.DeviceSet() == from) {
              rec.SetDeviceSet(unsigned(to));
              MarkConsistencyEdit(part);
            }
          }
        }
      });
  }
}

} // namespace

// False means the callback stopped the walk. A library without a device list counts as walked to
// the end and gives true.
bool ForEachLibraryDeviceSet(LibraryObject& library, const std::function<bool(DeviceSetObject&)>& each)
{
  DeviceLibraryObject list;
  if (!library.GetDeviceLibrary(list))
    return true;
  DeviceSetObject set;
  for (bool found = list.FirstItem(set); found; found = set.Next())
    if (!each(set))
      return false;
  return true;
}

bool ForEachLibraryDevice(LibraryObject& library,
                          const std::function<bool(DeviceSetObject&, DeviceObject&)>& each)
{
  // A false from the callback ends the inner loop and, passed up as this lambda's result, the walk
  // over the sets too.
  return ForEachLibraryDeviceSet(library, [&each](DeviceSetObject& set) {
    DeviceObject device;
    for (bool found = set.FirstDevice(device); found; found = device.Next())
      if (!each(set, device))
        return false;
    return true;
  });
}

bool CheckPinPadConnections(cRecordTreeCheck& check)
{
  DrawingObject& drawing = check.drawing;
  const std::vector<tDeviceContactMap>& deviceContactMaps = check.deviceContactMaps;
  if (deviceContactMaps.empty())
    return true;
  // The maps are used up in step with the walk, one for each device set that has devices, so they
  // must be in list order. With maps for sets 1 and 3, set 2 is passed over if it has no device;
  // if it has one, its number does not fit and the walk stops.
  auto entry = deviceContactMaps.begin();
  // 1 when every map is written, -1 when a table could not be written, 0 when a map
  // does not fit or maps are left over.
  int outcome = 0;
  ForEachDrawingLibrary(drawing, [&](LibraryObject& library) {
    return ForEachLibraryDeviceSet(library, [&](DeviceSetObject& set) {
      DeviceObject device;
      if (!set.FirstDevice(device))
        return true;
      if (library.ordinal != entry->library || set.ordinal != entry->deviceSet)
        return false;
      if (!EncodeConnectTable(set, entry->map, false)) {
        outcome = -1;
        return false;
      }
      // Stopping right after the last map keeps entry from being read at end(); device sets beyond
      // it are not looked at.
      if (++entry == deviceContactMaps.end()) {
        outcome = 1;
        return false;
      }
      return true;
    });
  });
  // A table that cannot be written (a gate whose symbol is missing, too many gates and
  // pins) fails the conversion as well: the report that might say more is not shown
  // for a conversion that failed, so the user is told here.
  if (outcome != 1)
    ShowConversionError(TR("Inconsistent pin/pad connections in file %1!").arg(drawing.path));
  return outcome == 1;
}

// An empty result means the name is free and can stay. For the key RES, successive calls give an
// empty string, RES@2 and RES@3, as the first use already counts as 1.
QString MakeUniqueName(tNameCounter& counter, const QString& key)
{
  const auto found = counter.find(key);
  if (found == counter.end()) {
    counter.emplace(key, 1);
    return QString();
  }
  const int n = ++found->second;
  return key + QLatin1Char('@') + QString::number(n);
}

void MergeIdenticalLibraryObjects(DrawingObject& drawing)
{
  if (BoardObject* board = drawing.GetBoard())
    MergeBoardPackages(*board);
  else if (SchematicObject* schematic = drawing.GetSchematic())
    MergeSchematicLibraryItems(*schematic);
}

bool ResolveDuplicateLibraryNames(cRecordTreeCheck& check)
{
  DrawingObject& drawing = check.drawing;
  MergeIdenticalLibraryObjects(drawing);
  bool renamed = false;
  // The key is in upper case, so Res and RES clash. The first keeps its spelling, the second
  // becomes RES@2.
  const auto unique = [&renamed](tNameCounter& counter, AnyObject& object) {
    const QString name = MakeUniqueName(counter, object.GetName().toUpper());
    if (!name.isEmpty()) {
      object.SetName(name);
      renamed = true;
    }
  };
  const auto uniqueItems = [&unique](SubLibraryObject& list, AnyObject& item) {
    // Each list gets a fresh counter: the same name in two libraries, or for a symbol and a
    // package, is no clash.
    tNameCounter counter;
    for (bool found = list.FirstItem(item); found; found = item.Next())
      unique(counter, item);
  };
  if (BoardObject* board = drawing.GetBoard()) {
    tNameCounter libraries;
    MacroLibraryObject list;
    for (bool found = board->FirstLibrary(list); found; found = list.Next()) {
      unique(libraries, list);
      MacroObject package;
      uniqueItems(list, package);
    }
  } else {
    tNameCounter libraries;
    ForEachDrawingLibrary(drawing, [&](LibraryObject& library) {
      unique(libraries, library);
      DeviceLibraryObject sets;
      DeviceSetObject set;
      if (library.GetDeviceLibrary(sets))
        uniqueItems(sets, set);
      SymbolLibraryObject symbols;
      SymbolObject symbol;
      if (library.GetSymbolLibrary(symbols))
        uniqueItems(symbols, symbol);
      MacroLibraryObject packages;
      MacroObject package;
      if (library.GetPackageLibrary(packages))
        uniqueItems(packages, package);
      return true;
    });
  }
  if (renamed)
    AddReportMessage(QString(),
                     TR("This file contained library objects with the same names,\nwhich have been renamed "
                        "by adding the '@' character and\na number to their existing name."));
  return true;
}

void FixPackageIndices(tUpdateProgress&, DrawingObject& drawing)
{
  SchematicObject* schematic = drawing.GetSchematic();
  if (!schematic)
    return;
  LibraryObject library;
  for (bool found = schematic->FirstLibrary(library); found; found = library.Next()) {
    // The count serves as the highest valid package number. With 5 packages, a device that holds 7
    // is set to 0, while 0 itself passes. Without a package list the count stays 0, so higher
    // numbers are cleared.
    int packages = 0;
    MacroLibraryObject list;
    MacroObject package;
    if (library.GetPackageLibrary(list))
      for (bool more = list.FirstItem(package); more; more = package.Next())
        ++packages;
    ForEachLibraryDevice(library, [&library, packages](DeviceSetObject& set, DeviceObject& device) {
      const tDeviceRec rec(*device.record);
      if (rec.Package() <= packages)
        return true;
      std::printf("Fixed wrong package index %d (>%d) in device %s/%s/%s\n", int(rec.Package()), packages,
                  library.GetName().toLocal8Bit().constData(), set.GetName().toLocal8Bit().constData(),
                  device.GetName().toLocal8Bit().constData());
      rec.SetPackage(0);
      MarkConsistencyEdit(device);
      return true;
    });
  }
  std::fflush(stdout);
}

} // namespace Update60Functions
