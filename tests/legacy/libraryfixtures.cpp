/*
 * Turns plain descriptions of a library into the records of a legacy file, appended to a
 * cLegacyFileWriter in the order they are to be stored. A parent record goes in first, its
 * children follow, and only then is the parent's count set, so the order of calls is part of the
 * layout. Parents are remembered by record index, which is passed back to the writer for names and
 * counts. LibraryFile runs the whole path: frame, frame names, then the library with its device
 * sets, symbols and packages.
 */
#include "libraryfixtures.h"

#include "legacy/recordlayouts.h"

using namespace Update60Functions;
using tSection = cLegacyFileWriter::tSection;

namespace libraryfixtures {

namespace {

// The returned index is needed again by CloseList once the items are in, so nothing but the list's
// own contents may be added in between.
std::size_t AddList(cLegacyFileWriter& w, int type, const tLibrarySpec& library)
{
  const std::size_t list = w.Add(type);
  w.SetName(list, tListRec::LibraryNameField(), library.name);
  return list;
}

void CloseList(cLegacyFileWriter& w, std::size_t list, std::size_t items)
{
  // The items start in the record right behind the list, hence list + 1. The section covers their
  // nested records too, while the item count below holds only the top-level items.
  w.CountSection(list, tSection::ListItems, list + 1);
  tListRec(w.Record(list)).SetItemCount(unsigned(items));
}

void AddDevice(cLegacyFileWriter& w, const tDeviceSpec& spec, bool byteEntries)
{
  const std::size_t device = w.Add(DeviceType);
  tDeviceRec(w.Record(device)).SetPackage(unsigned(spec.package));
  w.SetName(device, tDeviceRec::NameField(), spec.name);
  w.SetName(device, tDeviceRec::TechnologiesField(), spec.technologies);
  const int perRecord = tPadRefRec::EntriesPerRecord(byteEntries);
  // Rounds up to whole records: with 4 entries per record, 5 entries give (5 + 3) / 4 = 2, and no
  // entries give 0. A tableRecords of 3 would raise that 2 to 3, but a 1 cannot cut it.
  const int needed = int((spec.entries.size() + std::size_t(perRecord) - 1) / std::size_t(perRecord));
  const int records = std::max(needed, spec.tableRecords);
  // Runs on across the records, so each table continues where the previous one stopped; records
  // past the last entry get no entries set.
  std::size_t next = 0;
  for (int r = 0; r < records; ++r) {
    const tPadRefRec table(w.Record(w.Add(PadRefType)));
    for (int i = 0; i < perRecord && next < spec.entries.size(); ++i)
      table.SetEntry(i, byteEntries, spec.entries[next++]);
  }
  w.CountRun(device);
}

void AddDeviceSet(cLegacyFileWriter& w, const tDeviceSetSpec& spec)
{
  const std::size_t set = w.Add(DeviceSetType);
  const tDeviceSetRec rec(w.Record(set));
  w.SetName(set, tDeviceSetRec::NameField(), spec.name);
  w.SetName(set, tDeviceSetRec::PrefixField(), spec.prefix);
  w.SetName(set, tDeviceSetRec::DescriptionField(), spec.description);
  rec.SetPadTableFormat(unsigned(spec.format));
  rec.SetSetFlags(spec.userValue ? DeviceSetUserValue : 0);
  // Marked before the first device and counted before the first gate, since CountSection is given
  // only a start and gates must not fall into the device section.
  const std::size_t devices = w.Mark();
  for (const tDeviceSpec& device : spec.devices)
    AddDevice(w, device, (spec.format & PadTableByteEntries) != 0);
  w.CountSection(set, tSection::DeviceSetDevices, devices);
  const std::size_t gates = w.Mark();
  for (const tGateSpec& gate : spec.gates) {
    const std::size_t index = w.Add(GateType);
    const tGateRec g(w.Record(index));
    g.SetSymbol(unsigned(gate.symbol));
    g.SetAddLevel(unsigned(gate.addLevel));
    g.SetSwapLevel(unsigned(gate.swapLevel));
    g.SetX(gate.x);
    g.SetY(gate.y);
    w.SetName(index, tGateRec::NameField(), gate.name);
  }
  w.CountSection(set, tSection::DeviceSetGates, gates);
}

void AddNamed(cLegacyFileWriter& w, int type, const QByteArray& name, std::int32_t x, std::int32_t y)
{
  const std::size_t index = w.Add(type);
  // Pins, pads and smds keep their position at 4 and 8.
  SetRecordU32(w.Record(index), 4, std::uint32_t(x));
  SetRecordU32(w.Record(index), 8, std::uint32_t(y));
  // Pads and smds share one name field; only pins have their own.
  const tNameField field = type == PinType ? tPinRec::NameField() : tPadRec::NameField();
  w.SetName(index, field, name);
}

// A symbol or package list with its items; packages and their list carry descriptions.
void AddItems(cLegacyFileWriter& w, std::size_t library, int listType, const tLibrarySpec& spec,
              const std::vector<tItemSpec>& items)
{
  const bool packages = listType == MacroLibraryType;
  const std::size_t list = AddList(w, listType, spec);
  if (packages)
    w.SetName(list, tListRec::DescriptionField(), spec.description);
  for (const tItemSpec& item : items) {
    const std::size_t index = w.Add(packages ? MacroType : SymbolType);
    w.SetName(index, packages ? tMacroRec::NameField() : tSymbolRec::NameField(), item.name);
    if (packages)
      w.SetName(index, tMacroRec::DescriptionField(), item.description);
    // An item without a fill is a bare header; calling an empty std::function would throw.
    if (item.fill)
      item.fill(w);
    // Counted only after the fill has added its records.
    w.CountRun(index);
  }
  CloseList(w, list, items.size());
  // Unlike the list's own section, the library's section starts at the list record itself.
  w.CountSection(library, packages ? tSection::LibraryPackages : tSection::LibrarySymbols, list);
}

} // namespace

void AddPin(cLegacyFileWriter& writer, const QByteArray& name, std::int32_t x, std::int32_t y)
{
  AddNamed(writer, PinType, name, x, y);
}

void AddPad(cLegacyFileWriter& writer, const QByteArray& name, std::int32_t x, std::int32_t y)
{
  AddNamed(writer, PadType, name, x, y);
}

void AddSmd(cLegacyFileWriter& writer, const QByteArray& name, std::int32_t x, std::int32_t y)
{
  AddNamed(writer, SmdType, name, x, y);
}

tItemSpec SymbolOfPins(const QByteArray& name, int n)
{
  // The lambda runs later, inside AddItems, so n is captured by value. For n = 3 the pins lie at y
  // = -25400, -50800 and -76200.
  return {name, QByteArray(), [n](cLegacyFileWriter& w) {
            for (int i = 1; i <= n; ++i)
              AddPin(w, "P" + QByteArray::number(i), 0, -25400 * i);
          }};
}

void AddLibrary(cLegacyFileWriter& w, const tLibrarySpec& library)
{
  const std::size_t record = w.Add(LibraryType);
  w.SetName(record, tLibraryRec::NameField(), library.name);
  // The flag decides whether the list exists at all: an empty deviceSets with the flag set still
  // writes a list with 0 items.
  if (library.deviceList) {
    const std::size_t list = AddList(w, DeviceLibraryType, library);
    for (const tDeviceSetSpec& set : library.deviceSets)
      AddDeviceSet(w, set);
    CloseList(w, list, library.deviceSets.size());
    w.CountSection(record, tSection::LibraryDeviceSets, list);
  }
  if (library.symbolList)
    AddItems(w, record, SymbolLibraryType, library, library.symbols);
  if (library.packageList)
    AddItems(w, record, MacroLibraryType, library, library.packages);
}

void DressFrame(cLegacyFileWriter& w)
{
  static const struct {
    int number;
    const char* name;
  } names[] = {{1, "Top"},     {2, "Route2"},  {15, "Route15"}, {16, "Bottom"},  {17, "Pads"},    {20, "Dimension"},
               {21, "tPlace"}, {25, "tNames"}, {27, "tValues"}, {29, "tStop"},   {51, "tDocu"},   {91, "Nets"},
               {94, "Symbols"}, {95, "Names"}, {96, "Values"}};
  // Works on the records already present, so the frame must have been added before. Layers whose
  // number is not in the table keep the name they have.
  for (std::size_t i = 0; i < std::size_t(w.RecordCount()); ++i) {
    if (w.Record(i).Type() == GridType) {
      const tGridRec grid(w.Record(i));
      grid.SetUnits(0xFF);
      grid.SetMultiple(1);
      grid.SetDistance(0.1);
      grid.SetAltDistance(0.025);
    }
    if (w.Record(i).Type() != LayerType)
      continue;
    const int number = tLayerRec(w.Record(i)).Number();
    for (const auto& entry : names)
      if (entry.number == number)
        w.SetName(i, tLayerRec::NameField(), entry.name);
  }
}

cLegacyFileWriter LibraryFile(const tLibrarySpec& library, std::initializer_list<int> layers)
{
  cLegacyFileWriter w;
  w.AddFrame(layers);
  DressFrame(w);
  AddLibrary(w, library);
  return w;
}

} // namespace libraryfixtures
