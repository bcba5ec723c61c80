/*
 * Builds small library, schematic and board files, plus a board of adjustable size, as writers
 * that a caller can still change before writing. Each builder starts with the frame and then adds
 * records depth first, taking a mark before a section and counting it as soon as its last record
 * is in. Cross references are plain numbers that start at one and follow the order of adding, so
 * reordering or inserting records changes what they point to. The library run is shared by the
 * library and schematic files, and the schematic's parts refer to its device sets.
 */
#include "legacyfixtures.h"

#include "legacy/recordlayouts.h"

#include <array>
#include <utility>

using namespace Update60Functions;
using tSection = cLegacyFileWriter::tSection;

namespace legacyfixtures {

const char* const deviceSetDescription = "Precision timer in many packages";
const char* const packageListDescription = "Parts for the tests";
const char* const longNetName = "CLOCK_DIVIDED_BY_TWO";
const char* const longSignalName = "SUPPLY_FIVE_VOLTS";
const char* const longElementValue = "10k precision thin film";

namespace {

// The device is addressed by index throughout, because adding its pad table may move the records.
// The package number counts from one in the library's package list.
void AddDevice(cLegacyFileWriter& w, const QByteArray& name, int package, const QByteArray& technologies,
               std::initializer_list<unsigned> entries)
{
  const std::size_t device = w.Add(DeviceType);
  tDeviceRec(w.Record(device)).SetPackage(unsigned(package));
  w.SetName(device, tDeviceRec::NameField(), name);
  w.SetName(device, tDeviceRec::TechnologiesField(), technologies);
  // The view is made after the table record is added and used before the next append, so it stays
  // valid. Entries fill the slots from 0 up; slots not given keep their zero bytes.
  const tPadRefRec table(w.Record(w.Add(PadRefType)));
  int i = 0;
  for (unsigned entry : entries)
    table.SetEntry(i++, true, entry);
  // The run holds just the pad table, so the counter becomes 1.
  w.CountRun(device);
}

// Gates have no run of their own, so the counter stays zero. The symbol number counts from one in
// the library's symbol list.
void AddGate(cLegacyFileWriter& w, const QByteArray& name, int symbol, int addLevel)
{
  const std::size_t gate = w.Add(GateType);
  tGateRec(w.Record(gate)).SetSymbol(unsigned(symbol));
  tGateRec(w.Record(gate)).SetAddLevel(unsigned(addLevel));
  w.SetName(gate, tGateRec::NameField(), name);
}

void AddNamed(cLegacyFileWriter& w, int type, const tNameField& field, const QByteArray& name)
{
  w.SetName(w.Add(type), field, name);
}

void AddSymbol(cLegacyFileWriter& w, const QByteArray& name, std::initializer_list<const char*> pins)
{
  const std::size_t symbol = w.Add(SymbolType);
  w.SetName(symbol, tSymbolRec::NameField(), name);
  for (const char* pin : pins)
    AddNamed(w, PinType, tPinRec::NameField(), pin);
  // The symbol itself is not counted: three pins give 3.
  w.CountRun(symbol);
}

std::size_t AddList(cLegacyFileWriter& w, int type)
{
  const std::size_t list = w.Add(type);
  w.SetName(list, tListRec::LibraryNameField(), "demo");
  return list;
}

// Must be called before anything follows the list's last item. It sets two different numbers: the
// records below the list, nested ones included, and the items themselves. The symbol list of the
// library run has (1 + 3) + (1 + 2) = 7 records but 2 items.
void CloseList(cLegacyFileWriter& w, std::size_t list, int items)
{
  w.CountSection(list, tSection::ListItems, list + 1);
  tListRec(w.Record(list)).SetItemCount(unsigned(items));
}

void AddPackageR0805(cLegacyFileWriter& w)
{
  const std::size_t package = w.Add(MacroType);
  w.SetName(package, tMacroRec::NameField(), "R0805");
  AddNamed(w, SmdType, tSmdRec::NameField(), "1");
  AddNamed(w, SmdType, tSmdRec::NameField(), "2");
  w.CountRun(package);
}

} // namespace

// Appends 31 records: the library, then 12 for device sets, 8 for symbols and 10 for packages. The
// three lists are written in that order, and each is counted before the next begins.
void AddLibraryRun(cLegacyFileWriter& w)
{
  const std::size_t library = w.Add(LibraryType);
  w.SetName(library, tLibraryRec::NameField(), "demo");

  const std::size_t deviceSets = AddList(w, DeviceLibraryType);
  const std::size_t timer = w.Add(DeviceSetType);
  w.SetName(timer, tDeviceSetRec::NameField(), "NE555");
  w.SetName(timer, tDeviceSetRec::PrefixField(), "IC");
  // SetName() chooses between the field and the long-string block by the field's width, so the
  // fixture need not know which applies.
  w.SetName(timer, tDeviceSetRec::DescriptionField(), deviceSetDescription);
  // One-byte table entries, the low four bits the pin.
  tDeviceSetRec(w.Record(timer)).SetPadTableFormat(0x84);
  const std::size_t timerDevices = w.Mark();
  // The literal is split because a hex escape takes in all hex digits that follow: "\x01A" would
  // be one character. The entries 0x11 and 0x12 stand for pins 1 and 2.
  AddDevice(w, "N", 1, QByteArray("\x01" "A" "\x04" "T1" "\x02" "x" "\x04"), {0x11, 0x12});
  AddDevice(w, "D", 2, "", {0x13});
  // Two devices with a pad table each make 4 records. Gates must not be added before this count,
  // or they would be taken for devices.
  w.CountSection(timer, tSection::DeviceSetDevices, timerDevices);
  const std::size_t timerGates = w.Mark();
  AddGate(w, "A", 1, 0);
  // Both gates use symbol 1 and differ in add level, so one device set covers two levels.
  AddGate(w, "B", 1, AddLevelRequest);
  w.CountSection(timer, tSection::DeviceSetGates, timerGates);

  const std::size_t resistor = w.Add(DeviceSetType);
  w.SetName(resistor, tDeviceSetRec::NameField(), "R");
  tDeviceSetRec(w.Record(resistor)).SetPadTableFormat(0x84);
  const std::size_t resistorDevices = w.Mark();
  // This device has an empty name and no technologies text; its field bytes are simply zero.
  AddDevice(w, "", 2, "", {0x11, 0x12});
  w.CountSection(resistor, tSection::DeviceSetDevices, resistorDevices);
  const std::size_t resistorGates = w.Mark();
  AddGate(w, "G", 2, 0);
  w.CountSection(resistor, tSection::DeviceSetGates, resistorGates);
  CloseList(w, deviceSets, 2);
  // Counted from the list record itself, unlike the list's own counter, which starts one later: 12
  // here against 11 there.
  w.CountSection(library, tSection::LibraryDeviceSets, deviceSets);

  const std::size_t symbols = AddList(w, SymbolLibraryType);
  AddSymbol(w, "555", {"VCC", "GND", "OUT"});
  AddSymbol(w, "RES", {"1", "2"});
  CloseList(w, symbols, 2);
  w.CountSection(library, tSection::LibrarySymbols, symbols);

  const std::size_t packages = AddList(w, MacroLibraryType);
  w.SetName(packages, tListRec::DescriptionField(), packageListDescription);
  const std::size_t dil = w.Add(MacroType);
  w.SetName(dil, tMacroRec::NameField(), "DIL8");
  // Wire and text records stand among the contacts, so contacts 1, 2 and 3 are the second, fourth
  // and fifth records of this run. Code that takes a record's position for its contact number
  // fails here.
  w.Add(WireType);
  AddNamed(w, PadType, tPadRec::NameField(), "1");
  w.Add(TextType);
  AddNamed(w, SmdType, tSmdRec::NameField(), "2");
  AddNamed(w, PadType, tPadRec::NameField(), "3");
  w.CountRun(dil);
  const std::size_t so = w.Add(MacroType);
  w.SetName(so, tMacroRec::NameField(), "SO8");
  AddNamed(w, SmdType, tSmdRec::NameField(), "1");
  AddNamed(w, SmdType, tSmdRec::NameField(), "2");
  w.CountRun(so);
  CloseList(w, packages, 2);
  w.CountSection(library, tSection::LibraryPackages, packages);
}

// The result has 37 records: the header, 5 for the frame and 31 for the library run.
cLegacyFileWriter LibraryFile()
{
  cLegacyFileWriter w;
  w.AddFrame({91, 94});
  AddLibraryRun(w);
  return w;
}

namespace {

// All three numbers count from one: the part, the instance within that part and the pin.
void AddPinRef(cLegacyFileWriter& w, int part, int instance, int pin)
{
  const tPinRefRec reference(w.Record(w.Add(PinRefType)));
  reference.SetPart(unsigned(part));
  reference.SetInstance(unsigned(instance));
  reference.SetPin(unsigned(pin));
}

void AddPart(cLegacyFileWriter& w, const QByteArray& name, int deviceSet, std::initializer_list<int> gates)
{
  const std::size_t part = w.Add(PartType);
  // This view is used only before the instances are added; after that the part is reached through
  // its index.
  const tPartRec record(w.Record(part));
  record.SetLibrary(1);
  record.SetDeviceSet(unsigned(deviceSet));
  record.SetDevice(1);
  record.SetTechnology(1);
  w.SetName(part, tPartRec::NameField(), name);
  w.SetName(part, tPartRec::ValueField(), name + "-value");
  // One instance is added per gate, in the order given, so instance numbers in pin references
  // follow this list. IC1 with gates {1, 2} gets a run of 2.
  for (int gate : gates) {
    const tInstanceRec instance(w.Record(w.Add(InstanceType)));
    instance.SetGate(unsigned(gate));
    instance.SetPlacement(0xFFFF);
  }
  w.CountRun(part);
}

// A net of one segment; the segment's pin references as (part, instance, pin).
void AddNet(cLegacyFileWriter& w, const QByteArray& name, std::initializer_list<std::array<int, 3>> pins, bool wire)
{
  const std::size_t net = w.Add(NetType);
  w.SetName(net, tNetRec::NameField(), name);
  const std::size_t segment = w.Add(SegmentType);
  for (const auto& pin : pins)
    AddPinRef(w, pin[0], pin[1], pin[2]);
  if (wire)
    w.Add(WireType);
  // The segment is closed first, but both counts end at the same record. Three pins and a wire
  // give 4 for the segment and 5 for the net, which also counts the segment.
  w.CountRun(segment);
  w.CountRun(net);
}

} // namespace

cLegacyFileWriter SchematicFile()
{
  cLegacyFileWriter w;
  w.AddFrame({91, 94});
  const std::size_t schematic = w.Add(SchematicType);
  const std::size_t definitions = w.Mark();
  const std::size_t definition = w.Add(AttrDefType);
  w.SetName(definition, tAttrDefRec::PartNameField(), "*");
  w.SetName(definition, tAttrDefRec::DefinitionField(), "AUTHOR=me");
  // The attribute definition must be counted before the library run is appended.
  w.CountSection(schematic, tSection::SchematicAttrDefs, definitions);
  const std::size_t libraries = w.Mark();
  AddLibraryRun(w);
  // The library record itself is included, so the count is 31.
  w.CountSection(schematic, tSection::SchematicLibraries, libraries);
  const std::size_t sheets = w.Mark();

  const std::size_t first = w.Add(SheetType);
  // The sheet's sections follow one another without gaps: 1 primitive, 5 part records, 3 bus
  // records and 9 net records, which with the sheet make 19.
  const std::size_t primitives = w.Mark();
  w.Add(WireType);
  w.CountSection(first, tSection::SheetPrimitives, primitives);
  const std::size_t parts = w.Mark();
  // IC1 becomes part 1 on device set 1 and R1 part 2 on device set 2; the nets below rely on this
  // order.
  AddPart(w, "IC1", 1, {1, 2});
  AddPart(w, "R1", 2, {1});
  w.CountSection(first, tSection::SheetParts, parts);
  const std::size_t buses = w.Mark();
  const std::size_t bus = w.Add(BusType);
  w.SetName(bus, tBusRec::NameField(), "B$1");
  const std::size_t busSegment = w.Add(SegmentType);
  w.Add(WireType);
  w.CountRun(busSegment);
  w.CountRun(bus);
  w.CountSection(first, tSection::SheetBuses, buses);
  const std::size_t nets = w.Mark();
  // The first pin reference is given twice on purpose of the data itself, so the net has three
  // references but two distinct pins. The last one is pin 2 of R1.
  AddNet(w, "N$1", {{{1, 1, 1}}, {{1, 1, 1}}, {{2, 1, 2}}}, true);
  // Refers to the second instance of IC1 and has no wire, so its segment holds a single record.
  AddNet(w, longNetName, {{{1, 2, 1}}}, false);
  w.CountSection(first, tSection::SheetNets, nets);

  // The second sheet has nets only; its other counters stay zero from Add(). Its net has a wire
  // but no pins.
  const std::size_t second = w.Add(SheetType);
  const std::size_t secondNets = w.Mark();
  AddNet(w, "N$2", {}, true);
  w.CountSection(second, tSection::SheetNets, secondNets);
  // Covers both sheets with everything below them: 19 + 4 = 23 records.
  w.CountSection(schematic, tSection::SchematicSheets, sheets);
  return w;
}

namespace {

// Element and contact both count from one, the contact within the element's package.
void AddConnect(cLegacyFileWriter& w, int element, int contact)
{
  const tConnectRec reference(w.Record(w.Add(ConnectType)));
  reference.SetElement(unsigned(element));
  reference.SetContact(unsigned(contact));
}

void AddSignal(cLegacyFileWriter& w, const QByteArray& name, std::initializer_list<std::array<int, 2>> contacts,
               bool wire)
{
  const std::size_t signal = w.Add(SignalType);
  w.SetName(signal, tSignalRec::NameField(), name);
  for (const auto& contact : contacts)
    AddConnect(w, contact[0], contact[1]);
  if (wire)
    w.Add(WireType);
  // A signal without contacts or wire gets a run of 0.
  w.CountRun(signal);
}

} // namespace

cLegacyFileWriter BoardFile()
{
  cLegacyFileWriter w;
  w.AddFrame({1, 16});
  // make_pair turns the literals into pointers, so both pairs have one type although the names
  // differ in length.
  for (const auto& layer : {std::make_pair(100, "$GND"), std::make_pair(101, "GND")}) {
    const std::size_t index = w.Add(LayerType);
    tLayerRec(w.Record(index)).SetNumber(unsigned(layer.first));
    w.SetName(index, tLayerRec::NameField(), layer.second);
  }
  // AddFrame() has already counted 5 records. The two named layers extend the frame, so it is
  // counted again from record 1, just after the header, which gives 7.
  w.CountSection(0, tSection::Frame, 1);

  const std::size_t board = w.Add(BoardType);
  const std::size_t libraries = w.Mark();
  const std::size_t packages = AddList(w, MacroLibraryType);
  AddPackageR0805(w);
  const std::size_t testPoint = w.Add(MacroType);
  w.SetName(testPoint, tMacroRec::NameField(), "TP");
  AddNamed(w, PadType, tPadRec::NameField(), "1");
  w.CountRun(testPoint);
  CloseList(w, packages, 2);
  // One list record, 3 for R0805 and 2 for TP make 6.
  w.CountSection(board, tSection::BoardLibraries, libraries);

  const std::size_t primitives = w.Mark();
  w.Add(WireType);
  const std::size_t polygon = w.Add(PolygonType);
  tPolygonRec(w.Record(polygon)).SetLayer(16);
  w.Add(WireType);
  w.Add(WireType);
  // Counts the two wires after the polygon. The wire before it belongs to the board directly, so
  // the primitives section comes to 4 records.
  w.CountRun(polygon);
  w.CountSection(board, tSection::BoardPrimitives, primitives);

  const std::size_t elements = w.Mark();
  const std::size_t r1 = w.Add(ElementType);
  tElementRec(w.Record(r1)).SetLibrary(1);
  tElementRec(w.Record(r1)).SetPackage(1);
  // The name and value are set on this extension record, not on the element, and the run count
  // ties it to the element.
  const std::size_t ext = w.Add(ElementExtType);
  w.SetName(ext, tElementExtRec::NameField(), "R1");
  w.SetName(ext, tElementExtRec::ValueField(), longElementValue);
  w.Add(RelNamType);
  w.CountRun(r1);
  // This element has no extension record, so it carries no name or value and its run counter stays
  // zero.
  const std::size_t tp1 = w.Add(ElementType);
  tElementRec(w.Record(tp1)).SetLibrary(1);
  tElementRec(w.Record(tp1)).SetPackage(2);
  w.CountSection(board, tSection::BoardElements, elements);

  const std::size_t signalsFrom = w.Mark();
  // Contact 1 of element 1 is listed twice. The signal also has the same name as layer 101.
  AddSignal(w, "GND", {{{1, 1}}, {{1, 1}}}, true);
  AddSignal(w, "EMPTY", {}, false);
  AddSignal(w, "VCC", {{{1, 2}}}, false);
  // Element 2 is the test point, whose package has one contact.
  AddSignal(w, longSignalName, {{{2, 1}}}, false);
  w.CountSection(board, tSection::BoardSignals, signalsFrom);
  return w;
}

// An older board of about the seeded board's size: a package list of two packages,
// elements with their name records and texts, and two-contact signals with a wire.
cLegacyFileWriter LargeBoardFile(int elements)
{
  cLegacyFileWriter w;
  w.AddFrame({1, 16, 21, 25, 27});
  const std::size_t board = w.Add(BoardType);
  const std::size_t libraries = w.Mark();
  // The list is built without AddList(), so its library name stays empty.
  const std::size_t list = w.Add(MacroLibraryType);
  for (const char* name : {"R0805", "SO8"}) {
    const std::size_t package = w.Add(MacroType);
    w.SetName(package, tMacroRec::NameField(), name);
    for (int pad = 1; pad <= 8; ++pad)
      w.SetName(w.Add(SmdType), tSmdRec::NameField(), QByteArray::number(pad));
    w.CountRun(package);
  }
  // Two packages of 1 + 8 records make 18, while the item count below is 2.
  w.CountSection(list, tSection::ListItems, list + 1);
  tListRec(w.Record(list)).SetItemCount(2);
  w.CountSection(board, tSection::BoardLibraries, libraries);
  const std::size_t elementsFrom = w.Mark();
  for (int i = 0; i < elements; ++i) {
    const std::size_t element = w.Add(ElementType);
    const tElementRec record(w.Record(element));
    record.SetLibrary(1);
    // Packages alternate: even i gives package 1, odd i package 2.
    record.SetPackage(unsigned(1 + i % 2));
    record.SetX(i * 25400);
    const std::size_t ext = w.Add(ElementExtType);
    w.SetName(ext, tElementExtRec::NameField(), "E" + QByteArray::number(i));
    // Elements 0, 7, 14 and so on get the long text, so the long-string block grows with the
    // board.
    w.SetName(ext, tElementExtRec::ValueField(), i % 7 ? QByteArray("10k") : QByteArray("a value longer than its field"));
    w.Add(RelNamType);
    w.Add(RelValType);
    // The run is 3: the extension and the two text records.
    w.CountRun(element);
  }
  w.CountSection(board, tSection::BoardElements, elementsFrom);
  const std::size_t signalsFrom = w.Mark();
  // Neighbours are joined in pairs: i = 0 links elements 1 and 2, i = 2 links 3 and 4. With an odd
  // number the last element stays unconnected, and with fewer than two there are no signals.
  for (int i = 0; i + 1 < elements; i += 2) {
    const std::size_t signal = w.Add(SignalType);
    w.SetName(signal, tSignalRec::NameField(), "N$" + QByteArray::number(i));
    for (int end = 0; end < 2; ++end) {
      const tConnectRec connect(w.Record(w.Add(ConnectType)));
      connect.SetElement(unsigned(i + end + 1));
      connect.SetContact(1);
    }
    w.Add(WireType);
    w.CountRun(signal);
  }
  // Each signal takes 4 records, so ten elements give 5 signals and a count of 20.
  w.CountSection(board, tSection::BoardSignals, signalsFrom);
  return w;
}

} // namespace legacyfixtures
