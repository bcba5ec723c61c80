#include "drawingfixtures.h"

#include "legacy/recordlayouts.h"

using namespace Update60Functions;
using tSection = cLegacyFileWriter::tSection;

namespace drawingfixtures {

namespace {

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
  for (const tInstanceSpec& instance : spec.instances) {
    const std::size_t index = w.Add(InstanceType);
    const tInstanceRec rec(w.Record(index));
    rec.SetGate(unsigned(instance.gate));
    rec.SetPlacement(instance.placement);
    rec.SetX(instance.x);
    rec.SetY(instance.y);
    rec.SetRotation(instance.rotation);
    rec.SetSmashed(instance.smashed);
    if (instance.children)
      instance.children(w);
    w.CountRun(index);
  }
  w.CountRun(part);
}

void AddNet(cLegacyFileWriter& w, int type, const tNetSpec& spec)
{
  const std::size_t net = w.Add(type);
  if (type == BusType)
    w.SetName(net, tBusRec::NameField(), spec.name);
  else {
    w.SetName(net, tNetRec::NameField(), spec.name);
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
    if (segment.wire)
      AddWire(w, type == BusType ? 92 : 91, 0, 0, 25400, 0);
    w.CountRun(index);
  }
  w.CountRun(net);
}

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
  w.CountSection(list, tSection::ListItems, list + 1);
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
  for (std::size_t i = 0; i < std::size_t(w.RecordCount()); ++i) {
    if (w.Record(i).Type() != LayerType)
      continue;
    const int number = tLayerRec(w.Record(i)).Number();
    if (number == 92 || number == 97)
      w.SetName(i, tLayerRec::NameField(), number == 92 ? "Busses" : "Info");
  }
  const std::size_t schematic = w.Add(SchematicType);
  w.SetName(schematic, tSchematicRec::XrefFormatsField(), spec.xref);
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
    tLayerRec(w.Record(index)).SetSecondNumber(unsigned(number));
    tLayerRec(w.Record(index)).SetLayerFlags(0x0F);
  }
  w.CountSection(0, tSection::Frame, 1);
  libraryfixtures::DressFrame(w);
  for (std::size_t i = 0, layer = 0; i < std::size_t(w.RecordCount()); ++i)
    if (w.Record(i).Type() == LayerType && !spec.layers[layer++].second.isEmpty())
      w.SetName(i, tLayerRec::NameField(), spec.layers[layer - 1].second);

  const std::size_t board = w.Add(BoardType);
  const std::size_t libraries = w.Mark();
  for (const tPackageListSpec& list : spec.libraries)
    AddPackageList(w, list);
  w.CountSection(board, tSection::BoardLibraries, libraries);
  const std::size_t primitives = w.Mark();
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

} // namespace drawingfixtures
