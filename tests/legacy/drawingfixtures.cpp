/*
 * Turns descriptions of schematics and boards into the records of the older format and supplies
 * ready descriptions that tests take or alter. SchematicFile and BoardFile append to one
 * cLegacyFileWriter in file order: first the frame with its layers, then the drawing record, then
 * its sections. An owner is added before its children and counted after the last of them, so a
 * record added at the wrong moment would land in the wrong count. References to parts, packages or
 * contacts are written as given, without a check, so that a description can also point at
 * something absent.
 */
#include "drawingfixtures.h"

#include "legacy/recordlayouts.h"

using libraryfixtures::AddPad;
using libraryfixtures::AddPin;
using libraryfixtures::tDeviceSetSpec;
using libraryfixtures::tLibrarySpec;

using namespace Update60Functions;
using tSection = cLegacyFileWriter::tSection;

namespace drawingfixtures {

namespace {

// Writes one record per pair in the given order and merges nothing, so a name given twice yields
// two records. The caller has to have a section open, because no count is set here.
void AddDefinitions(cLegacyFileWriter& w, const std::vector<std::pair<QByteArray, QByteArray>>& definitions)
{
  for (const auto& definition : definitions) {
    const std::size_t index = w.Add(AttrDefType);
    w.SetName(index, tAttrDefRec::PartNameField(), definition.first);
    w.SetName(index, tAttrDefRec::DefinitionField(), definition.second);
  }
}

void AddPart(cLegacyFileWriter& w, const tPartSpec& spec)
{
  const std::size_t part = w.Add(PartType);
  const tPartRec record(w.Record(part));
  record.SetLibrary(unsigned(spec.library));
  record.SetDeviceSet(unsigned(spec.deviceSet));
  record.SetDevice(unsigned(spec.device));
  record.SetTechnology(unsigned(spec.technology));
  w.SetName(part, tPartRec::NameField(), spec.name);
  w.SetName(part, tPartRec::ValueField(), spec.value);
  // The position in this list, counted from one, is the instance number that the pin references of
  // a segment use, so reordering the instances of a part changes what its nets connect.
  for (const tInstanceSpec& instance : spec.instances) {
    const std::size_t index = w.Add(InstanceType);
    const tInstanceRec rec(w.Record(index));
    rec.SetGate(unsigned(instance.gate));
    rec.SetPlacement(instance.placement);
    rec.SetX(instance.x);
    rec.SetY(instance.y);
    rec.SetRotation(instance.rotation);
    rec.SetSmashed(instance.smashed);
    // Children have to follow their instance directly, before the CountRun below closes it; added
    // later they would fall to the next instance or to the part.
    if (instance.children)
      instance.children(w);
    w.CountRun(index);
  }
  // The part is closed after its instances, so nested owners are finished from the inside out.
  w.CountRun(part);
}

// Serves busses and nets alike, since both consist of segments. The type decides which record
// layout takes the name and which layer the wire gets; the net class of a bus description is
// ignored.
void AddNet(cLegacyFileWriter& w, int type, const tNetSpec& spec)
{
  const std::size_t net = w.Add(type);
  if (type == BusType)
    w.SetName(net, tBusRec::NameField(), spec.name);
  else {
    w.SetName(net, tNetRec::NameField(), spec.name);
    // The class goes straight into byte 13 of the record and keeps just its low eight bits.
    tNetRec(w.Record(net)).Record().bytes[13] = std::uint8_t(spec.netClass);
  }
  for (const tSegmentSpec& segment : spec.segments) {
    const std::size_t index = w.Add(SegmentType);
    for (const auto& pin : segment.pinRefs) {
      const tPinRefRec reference(w.Record(w.Add(PinRefType)));
      reference.SetPart(unsigned(pin[0]));
      reference.SetInstance(unsigned(pin[1]));
      reference.SetPin(unsigned(pin[2]));
    }
    // The wire is 25400 units long, which is 2.54 mm at 10000 units per millimetre. With no wire
    // and no pin references the segment stays empty, as in the net EMPTY of BaseSchematic.
    if (segment.wire)
      AddWire(w, type == BusType ? 92 : 91, 0, 0, 25400, 0);
    w.CountRun(index);
  }
  w.CountRun(net);
}

// Writes the four sections of a sheet. Each takes its mark before its first record and is counted
// before the next mark, so an empty list still gives a section, one without records.
void AddSheet(cLegacyFileWriter& w, const tSheetSpec& spec)
{
  const std::size_t sheet = w.Add(SheetType);
  const std::size_t primitives = w.Mark();
  if (spec.primitives)
    spec.primitives(w);
  w.CountSection(sheet, tSection::SheetPrimitives, primitives);
  const std::size_t parts = w.Mark();
  for (const tPartSpec& part : spec.parts)
    AddPart(w, part);
  w.CountSection(sheet, tSection::SheetParts, parts);
  const std::size_t busses = w.Mark();
  for (const tNetSpec& bus : spec.busses)
    AddNet(w, BusType, bus);
  w.CountSection(sheet, tSection::SheetBuses, busses);
  const std::size_t nets = w.Mark();
  for (const tNetSpec& net : spec.nets)
    AddNet(w, NetType, net);
  w.CountSection(sheet, tSection::SheetNets, nets);
}

void AddPackageList(cLegacyFileWriter& w, const tPackageListSpec& spec)
{
  const std::size_t list = w.Add(MacroLibraryType);
  w.SetName(list, tListRec::LibraryNameField(), spec.name);
  for (const libraryfixtures::tItemSpec& item : spec.packages) {
    const std::size_t index = w.Add(MacroType);
    w.SetName(index, tMacroRec::NameField(), item.name);
    w.SetName(index, tMacroRec::DescriptionField(), item.description);
    if (item.fill)
      item.fill(w);
    w.CountRun(index);
  }
  // The packages begin right behind the list record, so list + 1 serves as the mark.
  w.CountSection(list, tSection::ListItems, list + 1);
  // This is the number of packages, not of records: a list of R0805 and TP has 2 items, however
  // many smds, pads and texts they hold.
  tListRec(w.Record(list)).SetItemCount(unsigned(spec.packages.size()));
}

} // namespace

void AddText(cLegacyFileWriter& w, int type, int layer, const QByteArray& text, std::int32_t x, std::int32_t y,
             std::uint16_t rotation)
{
  const std::size_t index = w.Add(type);
  const tTextRec t(w.Record(index));
  t.SetLayer(unsigned(layer));
  t.SetX(x);
  t.SetY(y);
  t.SetRotation(rotation);
  // The field packs two numbers: the size 8890 in the low 18 bits and the ratio 8 above them,
  // together 8 * 262144 + 8890 = 2106042. A size of 262144 or more would spill into the ratio.
  t.SetSizeField(8890u | (8u << 18));
  w.SetName(index, tTextRec::TextField(), text);
}

void AddWire(cLegacyFileWriter& w, int layer, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int kind,
             int style)
{
  const tWireRec wire(w.Record(w.Add(WireType)));
  wire.SetLayer(unsigned(layer));
  wire.SetRawX1(x1);
  wire.SetRawY1(y1);
  wire.SetRawX2(x2);
  wire.SetRawY2(y2);
  wire.SetWidth(2540);
  wire.SetKind(unsigned(kind));
  wire.SetStyle(unsigned(style));
}

void AddTopSmd(cLegacyFileWriter& w, const QByteArray& name, std::int32_t x, std::int32_t y)
{
  libraryfixtures::AddSmd(w, name, x, y);
  // Mark gives the index the next record will get, so one less is the smd just added. This holds
  // as long as AddSmd adds the smd as its last record.
  const tSmdRec smd(w.Record(w.Mark() - 1));
  smd.SetLayer(1);
  smd.SetDx(10000);
  smd.SetDy(15000);
}

cLegacyFileWriter SchematicFile(const tSchematicSpec& spec)
{
  cLegacyFileWriter w;
  w.AddFrame({91, 92, 94, 95, 96, 97});
  libraryfixtures::DressFrame(w);
  // Just the frame has been written by now, so the scan meets no other records than those of the
  // frame. It runs after DressFrame so that nothing set there can replace these two names.
  for (std::size_t i = 0; i < std::size_t(w.RecordCount()); ++i) {
    if (w.Record(i).Type() != LayerType)
      continue;
    const int number = tLayerRec(w.Record(i)).Number();
    if (number == 92 || number == 97)
      w.SetName(i, tLayerRec::NameField(), number == 92 ? "Busses" : "Info");
  }
  const std::size_t schematic = w.Add(SchematicType);
  w.SetName(schematic, tSchematicRec::XrefFormatsField(), spec.xref);
  // Definitions, libraries and sheets each have a section of their own here, whereas a board keeps
  // its definitions among its primitives.
  const std::size_t definitions = w.Mark();
  AddDefinitions(w, spec.definitions);
  w.CountSection(schematic, tSection::SchematicAttrDefs, definitions);
  const std::size_t libraries = w.Mark();
  for (const libraryfixtures::tLibrarySpec& library : spec.libraries)
    libraryfixtures::AddLibrary(w, library);
  w.CountSection(schematic, tSection::SchematicLibraries, libraries);
  const std::size_t sheets = w.Mark();
  for (const tSheetSpec& sheet : spec.sheets)
    AddSheet(w, sheet);
  w.CountSection(schematic, tSection::SchematicSheets, sheets);
  return w;
}

cLegacyFileWriter BoardFile(const tBoardSpec& spec)
{
  cLegacyFileWriter w;
  // The frame writer takes a fixed list; these layers follow its grid.
  w.AddFrame({});
  for (const auto& layer : spec.layers) {
    const int number = layer.first;
    const std::size_t index = w.Add(LayerType);
    tLayerRec(w.Record(index)).SetNumber(unsigned(number));
    // The same number goes into both number fields of the layer.
    tLayerRec(w.Record(index)).SetSecondNumber(unsigned(number));
    tLayerRec(w.Record(index)).SetLayerFlags(0x0F);
  }
  // Counted once the layers are in and before the board record is added, so that the frame section
  // of record 0 spans record 1 up to the last layer.
  w.CountSection(0, tSection::Frame, 1);
  libraryfixtures::DressFrame(w);
  // Pairs the layer records with spec.layers by order, which works because AddFrame got an empty
  // list and the loop above added one record per entry. The index moves on for each layer record,
  // named or not, hence the layer - 1 below: for the ninth layer of BaseBoard the test reads entry
  // 8, leaves the index at 9 and the name is taken from entry 8 again. An empty name leaves the
  // layer as DressFrame left it.
  for (std::size_t i = 0, layer = 0; i < std::size_t(w.RecordCount()); ++i)
    if (w.Record(i).Type() == LayerType && !spec.layers[layer++].second.isEmpty())
      w.SetName(i, tLayerRec::NameField(), spec.layers[layer - 1].second);

  const std::size_t board = w.Add(BoardType);
  const std::size_t libraries = w.Mark();
  for (const tPackageListSpec& list : spec.libraries)
    AddPackageList(w, list);
  w.CountSection(board, tSection::BoardLibraries, libraries);
  const std::size_t primitives = w.Mark();
  // The definitions are counted in the same section as the primitives and come before them.
  AddDefinitions(w, spec.definitions);
  if (spec.primitives)
    spec.primitives(w);
  w.CountSection(board, tSection::BoardPrimitives, primitives);
  const std::size_t elements = w.Mark();
  for (const tElementSpec& element : spec.elements) {
    const std::size_t index = w.Add(ElementType);
    const tElementRec rec(w.Record(index));
    rec.SetLibrary(unsigned(element.library));
    rec.SetPackage(unsigned(element.package));
    rec.SetX(element.x);
    rec.SetY(element.y);
    rec.SetRotation(element.rotation);
    rec.SetElementFlags(unsigned(element.flags));
    // Name and value live in a second record that directly follows the element, so it has to be
    // added before the children. CountRun then covers both.
    const std::size_t ext = w.Add(ElementExtType);
    w.SetName(ext, tElementExtRec::NameField(), element.name);
    w.SetName(ext, tElementExtRec::ValueField(), element.value);
    if (element.children)
      element.children(w);
    w.CountRun(index);
  }
  w.CountSection(board, tSection::BoardElements, elements);
  const std::size_t signalsFrom = w.Mark();
  for (const tSignalSpec& signal : spec.boardSignals) {
    const std::size_t index = w.Add(SignalType);
    w.SetName(index, tSignalRec::NameField(), signal.name);
    // Bit 1 of byte 12 hides the airwires; byte 13 holds the net class, at the same offset as in a
    // net record.
    w.Record(index).bytes[12] = signal.airwiresHidden ? 0x02 : 0;
    w.Record(index).bytes[13] = std::uint8_t(signal.netClass);
    for (const auto& contact : signal.contacts) {
      const tConnectRec reference(w.Record(w.Add(ConnectType)));
      reference.SetElement(unsigned(contact[0]));
      reference.SetContact(unsigned(contact[1]));
    }
    if (signal.primitives)
      signal.primitives(w);
    w.CountRun(index);
  }
  w.CountSection(board, tSection::BoardSignals, signalsFrom);
  return w;
}

// Gates and devices refer to symbols and packages by their position from one, so the order of the
// lists below matters: gates A and B use symbol 2 (NAND), the unnamed gate symbol 3 (PWR), G
// symbol 1 (RES); device N uses package 2 (DIL14). New entries belong at the end of a list.
tLibrarySpec PartsLibrary()
{
  tLibrarySpec spec;
  spec.name = "parts";
  tDeviceSetSpec gates;
  gates.name = "74*00";
  gates.prefix = "IC";
  gates.gates = {{"A", 2, 0, 0, 0, 0}, {"B", 2, 0, 0, 0, 0}, {"", 3, 3, 0, 0, 0}};
  // Technologies HC and LS in the name form: each name ends with its top bit set.
  gates.devices.push_back({"N", 2, QByteArray("H\xC3L\xD3"), {0x11, 0x12, 0x31}, 0});
  spec.deviceSets.push_back(gates);
  tDeviceSetSpec resistor;
  resistor.name = "R";
  resistor.prefix = "R";
  resistor.gates = {{"G", 1, 0, 0, 0, 0}};
  resistor.devices.push_back({"", 1, QByteArray(), {0x11, 0x12}, 0});
  spec.deviceSets.push_back(resistor);
  spec.symbols.push_back({"RES", "", [](cLegacyFileWriter& w) {
                            AddPin(w, "1", -25400, 0);
                            AddPin(w, "2", 25400, 0);
                            AddText(w, TextType, 95, ">NAME");
                          }});
  // The pins are numbered in the order they are added, so O is pin 3 in the references of
  // BaseSchematic.
  spec.symbols.push_back({"NAND", "", [](cLegacyFileWriter& w) {
                            AddPin(w, "I0", -50800, 25400);
                            AddPin(w, "I1", -50800, -25400);
                            AddPin(w, "O", 50800, 0);
                            AddText(w, TextType, 95, ">NAME");
                            AddText(w, TextType, 94, ">SHEET", 10000, 20000);
                            AddText(w, TextType, 97, ">sheets", -10000, 0, 1024);
                            AddText(w, TextType, 96, ">VALUE");
                          }});
  spec.symbols.push_back({"PWR", "", [](cLegacyFileWriter& w) {
                            AddPin(w, "VCC", 0, 25400);
                            AddPin(w, "GND", 0, -25400);
                          }});
  spec.packages.push_back({"R0805", "", [](cLegacyFileWriter& w) {
                             AddTopSmd(w, "1", -10000, 0);
                             AddTopSmd(w, "2", 10000, 0);
                           }});
  spec.packages.push_back({"DIL14", "", [](cLegacyFileWriter& w) {
                             AddPad(w, "1", -38100, -38100);
                             AddPad(w, "2", -12700, -38100);
                             AddPad(w, "3", 12700, -38100);
                           }});
  return spec;
}

tSchematicSpec BaseSchematic()
{
  tSchematicSpec spec;
  spec.xref = "%F%N/%S.%C%R\t/%S.%C%R";
  // R1 gets TOL twice, first 5% and then 1%, and both are written in this order. The name IC is
  // not that of a part on either sheet.
  spec.definitions = {{"*", "AUTHOR=me"}, {"R1", "TOL=5%"}, {"R1", "MF=acme"}, {"R1", "TOL=1%"}, {"IC", "MF=x"}};
  spec.libraries.push_back(PartsLibrary());
  tSheetSpec first;
  first.primitives = [](cLegacyFileWriter& w) {
    AddWire(w, 94, 0, 0, 254000, 0);
    AddText(w, TextType, 94, "Sheet one", 0, 50800);
  };
  first.parts.push_back({"R1", 2, 1, 0, "10k", {{1, 0xFFFF, 254000, 0, 0, false, {}}}});
  // Technology 2 counts from one in HC, LS and so means LS, which replaces the asterisk of 74*00
  // and, with the device name N behind it, gives 74LS00N. R1 has technology 0, as its device set
  // has none.
  first.parts.push_back({"IC1", 1, 1, 2, "74LS00N", {{1, 0xFFFF, 0, 0, 0, false, {}}, {2, 2, 0, 0, 0, false, {}}, {3, 0, 0, 0, 0, false, {}}}});
  first.busses.push_back({"B$1", 0, {{{}, true}}});
  // The reference {2, 3, 1} reads as part 2 (IC1), instance 3 (the power gate), pin 1 (VCC).
  first.nets.push_back({"N$1", 2, {{{{{1, 1, 2}}, {{2, 1, 3}}, {{2, 3, 1}}}, true}}});
  first.nets.push_back({"EMPTY", 0, {{{}, false}}});
  spec.sheets.push_back(first);
  tSheetSpec second;
  // Lists all three instances in the same order as on the first sheet, with the placements of
  // gates A and B seen from here: A is on sheet 1, B on this one.
  second.parts.push_back({"IC1", 1, 1, 2, "74LS00N", {{1, 1, 0, 0, 0, false, {}}, {2, 0xFFFF, 101600, 0, 0, false, {}}, {3, 0, 0, 0, 0, false, {}}}});
  // Part numbers start anew on each sheet, so IC1 is part 1 here although it was part 2 before;
  // {1, 2, 1} is its gate B, pin I0.
  second.nets.push_back({"N$2", 0, {{{{{1, 2, 1}}}, true}}});
  spec.sheets.push_back(second);
  return spec;
}

void AddVia(cLegacyFileWriter& w, std::int32_t x, std::int32_t y)
{
  const tViaRec via(w.Record(w.Add(ViaType)));
  via.SetX(x);
  via.SetY(y);
  via.SetDrill(6000);
  via.SetDiameter(12000);
  via.SetShape(1);
  via.SetLayerRange(0xF0);
}

void Outline(cLegacyFileWriter& w)
{
  // The first corner is repeated at the end so that four wires from corner i to i + 1 close the
  // outline.
  const std::int32_t corners[5][2] = {{0, 0}, {500000, 0}, {500000, 300000}, {0, 300000}, {0, 0}};
  for (int i = 0; i < 4; ++i)
    AddWire(w, 20, corners[i][0], corners[i][1], corners[i + 1][0], corners[i + 1][1]);
}

tBoardSpec BaseBoard()
{
  tBoardSpec spec;
  // An empty name keeps the usual one; layer 52 below is the one given a name of its own.
  for (int layer : {1, 16, 17, 20, 21, 25, 27, 51})
    spec.layers.push_back({layer, QByteArray()});
  spec.layers.push_back({52, "bDocu"});
  tPackageListSpec list;
  list.name = "ref";
  list.packages.push_back({"R0805", "", [](cLegacyFileWriter& w) {
                             AddTopSmd(w, "1", -10000, 0);
                             AddTopSmd(w, "2", 10000, 0);
                             AddText(w, TextType, 25, ">NAME", 0, 10000);
                             AddText(w, TextType, 51, ">drawing_name", 0, 20000);
                             AddText(w, TextType, 27, ">VALUE", 0, -10000);
                           }});
  list.packages.push_back({"TP", "", [](cLegacyFileWriter& w) { AddPad(w, "1", 0, 0); }});
  spec.libraries.push_back(list);
  spec.primitives = Outline;
  spec.definitions = {{"*", "PARTNO=123"}, {"*", "AUTHOR=me"}};
  tElementSpec r1{"R1", "10k", 1, 100000, 100000, 0, 0, {}};
  r1.children = [](cLegacyFileWriter& w) {
    AddText(w, RelNamType, 25, "", 100000, 110000);
    AddText(w, AttributeType, 27, "PARTNO=123", 100000, 90000);
    AddText(w, AttributeType, 27, "VALUE=10k", 100000, 80000);
    AddText(w, AttributeType, 27, "MF acme", 100000, 70000);
  };
  // The element is copied into the list, so its children have to be set before this.
  spec.elements.push_back(r1);
  spec.elements.push_back({"TP1", "", 2, 200000, 100000, 0, 0x02, {}});
  // Package 5 lies beyond the two packages of the list.
  spec.elements.push_back({"X1", "", 5, 0, 0, 0, 0, {}});
  // Contacts name their element by its position from one: {1, 1} is R1, {2, 1} is TP1 and {3, 1}
  // is X1.
  spec.boardSignals.push_back({"GND", {{{1, 1}}, {{2, 1}}, {{3, 1}}}, [](cLegacyFileWriter& w) {
                            // Runs from R1's first smd at x = 100000 - 10000 straight to TP1 at y
                            // = 100000, and so across R1's second smd at x = 110000.
                            AddWire(w, 1, 90000, 100000, 200000, 100000);
                            AddVia(w, 300000, 150000);
                          }});
  spec.boardSignals.push_back({"N$1", {{{1, 2}}}, {}});
  spec.boardSignals.push_back({"MY NET", {{{1, 3}}}, {}});
  return spec;
}

// Alters BaseBoard by position: packages[1] has to be TP and boardSignals[0] has to be GND, so a
// new order there would change the wrong entries here.
tBoardSpec CleanBoard()
{
  tBoardSpec spec = BaseBoard();
  spec.layers.push_back({18, "Vias"});
  // The new function replaces the old fill altogether, so it has to add the pad itself before
  // Mark() - 1 can reach it.
  spec.libraries[0].packages[1].fill = [](cLegacyFileWriter& w) {
    AddPad(w, "1", 0, 0);
    tPadRec(w.Record(w.Mark() - 1)).SetDrill(8000);
    tPadRec(w.Record(w.Mark() - 1)).SetDiameter(16000);
  };
  // Three wires join the same two ends by way of y = 50000, well below R1's smds, which span 92500
  // to 107500. The via is added again because the former function no longer runs.
  spec.boardSignals[0].primitives = [](cLegacyFileWriter& w) {
    AddWire(w, 1, 90000, 100000, 90000, 50000);
    AddWire(w, 1, 90000, 50000, 200000, 50000);
    AddWire(w, 1, 200000, 50000, 200000, 100000);
    AddVia(w, 300000, 150000);
  };
  return spec;
}

} // namespace drawingfixtures
