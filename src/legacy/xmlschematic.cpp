/*
 * Writes a schematic in the order libraries, global attributes, net classes, parts and sheets.
 * Parts are stored under the sheets that list them, with their instances below, so WriteParts
 * gathers them across the sheets first and WriteInstances walks the same lists again for the
 * placements. Placed objects, parts and pins are written by name, found by following references
 * from instance to gate to symbol; where such a reference fails, the element is left out. The
 * writers of an instance's attributes share a counter that decides how its tag is closed.
 */
#include "legacy/xmlschematic.h"

#include "legacy/legacyobjects.h"
#include "legacy/legacyrules.h"
#include "legacy/xmldrawing.h"
#include "legacy/xmllibrary.h"
#include "legacy/xmlprimitives.h"
#include "legacy/xmlvalues.h"

#include <QStringList>
#include <QTextStream>

#include <map>

namespace Update60Functions {

// Entries must be in upper case, since the text compared with them is converted to upper case
// first.
const char* const PlaceholderTexts[7] = {">DRAWING_NAME",    ">SHEET",           ">SHEETNR",      ">SHEETS",
                                         ">LAST_DATE_TIME", ">PLOT_DATE_TIME", ">CONTACT_XREF"};

namespace {

// The sheet field of an instance placed on the sheet that lists its part.
constexpr std::uint16_t placedOnListingSheet = 0xFFFF;
// Any value other than this and placedOnListingSheet is the number of the sheet that holds the
// instance.
constexpr std::uint16_t notPlaced = 0;

const QString emptySchematicName = QStringLiteral("''");

QString WithoutEmptyMark(const QString& name)
{
  return name == emptySchematicName ? QString(QLatin1String("")) : name;
}

// The record keeps both formats in one field, separated by a tab: part 0 is the label format and
// part 1 the part format. A missing part or record gives an empty string.
QString XrefField(SchematicObject& schematic, int part)
{
  if (!schematic.record)
    return QString();
  const QStringList parts = QString::fromLatin1(tSchematicRec::XrefFormatsField().Read(*schematic.record)).split(QLatin1Char('\t'));
  return part < parts.size() ? parts[part] : QString();
}

// The text geometry every attribute of a placed object carries.
void WriteTextGeometry(QTextStream& stream, const tTextRec& text, std::int32_t x, std::int32_t y, int layer,
                       std::uint16_t rotation)
{
  stream << m2s("x", x) << m2s("y", y) << m2s("size", text.Size()) << IntAttribute("layer", layer)
         << WordAttribute("font", FontWords, text.Font()) << IntAttribute("ratio", text.Ratio())
         << RotationAttribute("rot", rotation);
}

// The technology a part names: its own number, or for none (a damaged part of a device
// with technologies) the device's first, since all names joined name no technology.
int PartTechnology(const tPartRec& part)
{
  return part.Technology() ? part.Technology() : 1;
}

// The gate of the part's device set that the instance places.
bool InstanceGate(AnyObject& instance, GateObject& gate)
{
  return instance.record && instance.ResolveReference(instance, gate) && gate.record;
}

} // namespace

int MirroredLayer(int layer)
{
  // Top and bottom copper, then the pairs of top and bottom layers from 21 to 42 and
  // from 51 to 60.
  if (layer == 1)
    return 16;
  if (layer == 16)
    return 1;
  // Odd numbers go up and even ones down, so 21 and 22 swap, as do 59 and 60. Applying the
  // function twice gives the layer back.
  if ((layer >= 21 && layer <= 42) || (layer >= 51 && layer <= 60))
    return (layer % 2) ? layer + 1 : layer - 1;
  return layer;
}

// Turns the mark found by SplitAttributeText into an index into DisplayWords, so the numbers must
// follow the order of that table.
int AttributeDisplay(char kind)
{
  switch (kind) {
  case '!':
    return 0;
  case '~':
    return 2;
  case '=':
    return 3;
  default:
    return 1;
  }
}

// The caller leaves its start tag open. The first child closes it, and the count later tells
// whether an end tag is needed.
void OpenChildren(QTextStream& stream, int& counter)
{
  if (counter == 0)
    stream << ">\n";
  ++counter;
}

QString GetXrefLabel(SchematicObject& schematic)
{
  return XrefField(schematic, 0);
}

QString GetXrefPart(SchematicObject& schematic)
{
  return XrefField(schematic, 1);
}

void WriteSchematic(QTextStream& stream, SchematicObject& schematic)
{
  stream << "<schematic" << TextAttribute("xreflabel", GetXrefLabel(schematic))
         << TextAttribute("xrefpart", GetXrefPart(schematic)) << ">\n";
  stream << "<libraries>\n";
  LibraryObject library;
  for (bool found = schematic.FirstLibrary(library); found; found = library.Next())
    WriteLibrary(stream, library);
  stream << "</libraries>\n";
  // Also fills the GlobalAttributes table, which is therefore ready when parts and sheets are
  // written.
  WriteGlobalAttributes(stream, schematic);
  WriteNetClasses(stream, schematic);
  WriteParts(stream, schematic);
  stream << "<sheets>\n";
  SheetObject sheet;
  for (bool found = schematic.FirstSheet(sheet); found; found = sheet.Next())
    WriteSheet(stream, sheet);
  stream << "</sheets>\n</schematic>\n";
}

void WriteGlobalAttributes(QTextStream& stream, AnyObject& owner)
{
  stream << "<attributes>\n";
  AttrDefObject definition;
  for (bool found = owner.FirstChild(AttrDefType, definition); found; found = definition.Next())
    WriteGlobalAttribute(stream, definition);
  stream << "</attributes>\n";
}

// Definitions of parts and of the schematic share one list; the part name "*" marks the global
// ones. Others are skipped here and picked up by WritePart.
void WriteGlobalAttribute(QTextStream& stream, AnyObject& definition)
{
  if (!definition.record || tAttrDefRec::PartNameField().Read(*definition.record) != "*")
    return;
  const tAttributeText text = SplitAttributeText(tAttrDefRec::DefinitionField().Read(*definition.record));
  const QString name = QString::fromLatin1(text.name);
  const QString value = QString::fromLatin1(text.value);
  // A name defined twice keeps its last value in the table.
  GlobalAttributes()[name] = value;
  stream << "<attribute" << TextAttribute("name", name) << TextAttribute("value", value) << "/>\n";
}

void WriteParts(QTextStream& stream, SchematicObject& schematic)
{
  stream << "<parts>\n";
  SheetObject sheet;
  for (bool found = schematic.FirstSheet(sheet); found; found = sheet.Next()) {
    const int listing = sheet.ordinal;
    PartObject part;
    for (bool more = sheet.FirstPart(part); more; more = part.Next()) {
      // A part with gates on several sheets is listed on each; it is written where it
      // is listed first.
      bool earlier = false;
      InstanceObject instance;
      for (bool any = part.FirstChild(InstanceType, instance); any && !earlier; any = instance.Next()) {
        // On sheet 2, an instance marked as placed on the listing sheet counts as 2 and does not
        // hold the part back, while one with sheet number 1 does: the part was written with sheet
        // 1. An unplaced instance has the value 0, less than any listing number, and so has to be
        // excluded by name.
        const std::uint16_t placed = tInstanceRec(*instance.record).Placement();
        const int number = placed == placedOnListingSheet ? listing : placed;
        earlier = placed != notPlaced && number < listing;
      }
      if (!earlier)
        WritePart(stream, part);
    }
  }
  stream << "</parts>\n";
}

// A part whose device can't be resolved is not written, since its device set, device and
// technology come from there.
void WritePart(QTextStream& stream, AnyObject& part)
{
  DeviceObject device;
  if (!part.record || !part.ResolveReference(part, device) || !device.record)
    return;
  const tPartRec rec(*part.record);
  // The device's owner is its device set, and the library is found further up. If either is
  // missing, its attribute is written empty.
  AnyObject* set = device.owner;
  AnyObject* library = device.FindAncestor(LibraryType);
  const QString partName = part.GetName();
  stream << "<part" << NameAttribute("name", partName)
         << TextAttribute("library", library ? library->GetName() : QString())
         << NameAttribute("deviceset", set ? set->GetName() : QString())
         << NameAttribute("device", WithoutEmptyMark(device.FieldText(tDeviceRec::NameField())))
         << TextAttribute("technology", WithoutEmptyMark(TechnologyNames(*device.record, PartTechnology(rec))));
  const QString value = part.GetValue();
  const bool userValue = set && set->record && (tDeviceSetRec(*set->record).SetFlags() & DeviceSetUserValue);
  // The device's name (with its technology) is what a part shows unless given another.
  if (userValue || value != device.GetName())
    stream << TextAttribute("value", value);

  // Collected in a map before writing: the attributes come out sorted by name, and a repeated name
  // is written once with its last value. It also shows beforehand whether the part needs child
  // elements.
  std::map<QString, QString> attributes;
  if (AnyObject* schematic = part.FindAncestor(SchematicType)) {
    const QByteArray name = tPartRec::NameField().Read(*part.record);
    AttrDefObject definition;
    for (bool found = schematic->FirstChild(AttrDefType, definition); found; found = definition.Next()) {
      // Compares the stored bytes of both names, not the converted text that GetName returns.
      if (tAttrDefRec::PartNameField().Read(*definition.record) != name)
        continue;
      const tAttributeText text = SplitMatchedAttributeText(tAttrDefRec::DefinitionField().Read(*definition.record));
      attributes[QString::fromLatin1(text.name)] = QString::fromLatin1(text.value);
    }
  }
  if (attributes.empty()) {
    stream << "/>\n";
    return;
  }
  stream << ">\n";
  for (const auto& attribute : attributes)
    stream << "<attribute" << TextAttribute("name", attribute.first) << TextAttribute("value", attribute.second) << "/>\n";
  stream << "</part>\n";
}

// Primitives that belong to the sheet itself go into <plain>; those of buses and nets are written
// with their segments.
void WriteSheet(QTextStream& stream, SheetObject& sheet)
{
  stream << "<sheet>\n<plain>\n";
  WritePrimitives(stream, sheet);
  stream << "</plain>\n";
  WriteInstances(stream, sheet);
  stream << "<busses>\n";
  BusObject bus;
  for (bool found = sheet.FirstBus(bus); found; found = bus.Next())
    WriteBus(stream, bus);
  stream << "</busses>\n<nets>\n";
  NetObject net;
  for (bool found = sheet.FirstNet(net); found; found = net.Next())
    WriteNet(stream, net);
  stream << "</nets>\n</sheet>\n";
}

// Goes through the instances of the parts listed on this sheet. WriteInstance drops those placed
// elsewhere, so an instance appears on the sheet where it sits.
void WriteInstances(QTextStream& stream, SheetObject& sheet)
{
  stream << "<instances>\n";
  PartObject part;
  for (bool found = sheet.FirstPart(part); found; found = part.Next()) {
    InstanceObject instance;
    for (bool more = part.FirstChild(InstanceType, instance); more; more = instance.Next())
      WriteInstance(stream, instance);
  }
  stream << "</instances>\n";
}

void WriteInstance(QTextStream& stream, AnyObject& instance)
{
  GateObject gate;
  // An instance with a sheet number is placed on another sheet and one with 0 not at all; neither
  // is written here. The owner is the part, needed for its name.
  if (!instance.record || tInstanceRec(*instance.record).Placement() != placedOnListingSheet || !instance.owner ||
      !InstanceGate(instance, gate))
    return;
  const tInstanceRec rec(*instance.record);
  stream << "<instance" << NameAttribute("part", instance.owner->GetName()) << GateNameAttribute("gate", gate.GetName())
         << m2s("x", rec.X()) << m2s("y", rec.Y()) << BoolAttribute("smashed", rec.Smashed() ? 1 : 0)
         << RotationAttribute("rot", rec.Rotation());
  // The start tag is still open here. The writers below must be given this same counter, or the
  // tag would be closed twice or not at all.
  int counter = 0;
  WriteSmashedTexts(stream, instance, RelNamType, "NAME", counter);
  WriteSmashedTexts(stream, instance, RelValType, "VALUE", counter);
  WriteSmashedTexts(stream, instance, RelParType, "PART", counter);
  WriteSmashedTexts(stream, instance, RelGatType, "GATE", counter);
  WriteSmashedTexts(stream, instance, RelXrfType, "XREF", counter);
  AttributeObject attribute;
  for (bool found = instance.FirstChild(AttributeType, attribute); found; found = attribute.Next()) {
    const tTextRec text(*attribute.record);
    const tAttributeText split = SplitAttributeText(tTextRec::TextField().Read(*attribute.record));
    OpenChildren(stream, counter);
    stream << "<attribute" << TextAttribute("name", QString::fromLatin1(split.name));
    // These texts hold their own final position, so nothing is placed or mirrored.
    WriteTextGeometry(stream, text, text.X(), text.Y(), text.Layer(), text.Rotation());
    stream << WordAttribute("display", DisplayWords, AttributeDisplay(split.kind)) << "/>\n";
  }
  // Only a smashed instance has its symbol's placeholder texts written out as attributes;
  // otherwise they stay with the symbol.
  if (rec.Smashed()) {
    SymbolObject symbol;
    if (gate.ResolveReference(gate, symbol) && symbol.record)
      WritePlaceholderAttributes(stream, instance, symbol, counter);
  }
  // With no child the start tag was never closed, so it is ended as an empty element.
  stream << (counter ? "</instance>\n" : "/>\n");
}

// Texts of the given type become attributes under a fixed name, with the geometry they store.
// Unlike the instance's own attributes they carry no display word.
void WriteSmashedTexts(QTextStream& stream, AnyObject& placed, int type, const char* name, int& counter)
{
  TextObject text;
  for (bool found = placed.FirstChild(type, text); found; found = text.Next()) {
    const tTextRec rec(*text.record);
    OpenChildren(stream, counter);
    stream << "<attribute" << TextAttribute("name", QString::fromLatin1(name));
    WriteTextGeometry(stream, rec, rec.X(), rec.Y(), rec.Layer(), rec.Rotation());
    stream << "/>\n";
  }
}

// Copies the placeholder texts of a symbol or package to the placed object, as they appear after
// placement. A text on layer 21 of a mirrored object goes to layer 22, its point passes through
// PlacePoint and its rotation is combined with the object's.
void WritePlaceholderAttributes(QTextStream& stream, AnyObject& placed, AnyObject& owner, int& counter)
{
  if (!placed.record)
    return;
  // Elements and instances keep position and rotation at the same offsets.
  const tInstanceRec at(*placed.record);
  const Placement placement(at.Rotation(), at.X(), at.Y());
  const bool mirrored = (placement.rotation & 0x1000) != 0;
  TextObject text;
  for (bool found = owner.FirstChild(TextType, text); found; found = text.Next()) {
    const QString upper = text.GetValue().toUpper();
    if (!upper.startsWith(QLatin1Char('>')))
      continue;
    bool placeholder = false;
    // The whole text has to match, in any case of letters: ">Sheet" is a placeholder, ">Sheet 1"
    // is not.
    for (const char* candidate : PlaceholderTexts)
      placeholder = placeholder || upper == QLatin1String(candidate);
    if (!placeholder)
      continue;
    const tTextRec rec(*text.record);
    std::int32_t x = 0, y = 0;
    placement.PlacePoint(rec.X(), rec.Y(), x, y);
    const int layer = mirrored ? MirroredLayer(rec.Layer()) : rec.Layer();
    OpenChildren(stream, counter);
    // The attribute's name is the placeholder in upper case without its ">".
    stream << "<attribute" << TextAttribute("name", upper.mid(1));
    WriteTextGeometry(stream, rec, x, y, layer, CombineRotation(rec.Rotation(), placement.rotation));
    stream << "/>\n";
  }
}

// Unlike a net, a bus is written even when it has no segments.
void WriteBus(QTextStream& stream, AnyObject& bus)
{
  stream << "<bus" << TextAttribute("name", bus.GetName()) << ">\n";
  SegmentObject segment;
  for (bool found = bus.FirstChild(SegmentType, segment); found; found = segment.Next())
    WriteSegment(stream, segment);
  stream << "</bus>\n";
}

void WriteNet(QTextStream& stream, AnyObject& net)
{
  SegmentObject segment;
  bool content = false;
  // Stops at the first segment that holds something. A net with nothing but empty segments is left
  // out, while in a net that is written the empty segments are kept.
  for (bool found = net.FirstChild(SegmentType, segment); found && !content; found = segment.Next())
    content = !segment.IsEmpty();
  if (!content)
    return;
  // The design reader refuses a blank in a net's name, and with it the schematic.
  stream << "<net" << NameAttribute("name", net.GetName()) << IntAttribute("class", tNetRec(*net.record).NetClass())
         << ">\n";
  for (bool found = net.FirstChild(SegmentType, segment); found; found = segment.Next())
    WriteSegment(stream, segment);
  stream << "</net>\n";
}

// Wires, junctions and labels come from WritePrimitives; pin references are no primitives and
// follow separately.
void WriteSegment(QTextStream& stream, AnyObject& segment)
{
  stream << "<segment>\n";
  WritePrimitives(stream, segment);
  PinRefObject reference;
  for (bool found = segment.FirstChild(PinRefType, reference); found; found = reference.Next())
    WritePinRef(stream, reference);
  stream << "</segment>\n";
}

void WritePinRef(QTextStream& stream, AnyObject& pinRef)
{
  InstanceObject instance;
  GateObject gate;
  SymbolObject symbol;
  // Each step needs the one before it: reference to instance, instance to gate, gate to symbol. An
  // instance with a sheet number is accepted here, unlike in WriteInstance; one that isn't placed
  // is refused.
  if (!pinRef.record || !pinRef.ResolveReference(pinRef, instance) || !instance.record || !instance.owner ||
      tInstanceRec(*instance.record).Placement() == notPlaced || !InstanceGate(instance, gate) ||
      !gate.ResolveReference(gate, symbol) || !symbol.record)
    return;
  const int number = tPinRefRec(*pinRef.record).Pin();
  PinObject pin;
  // The reference stores the pin's ordinal in the symbol and the XML needs its name, so the pins
  // are searched for that number. A number the symbol doesn't have writes nothing.
  bool found = symbol.FirstChild(PinType, pin);
  while (found && pin.ordinal != number)
    found = pin.Next();
  if (!found)
    return;
  stream << "<pinref" << NameAttribute("part", instance.owner->GetName()) << GateNameAttribute("gate", gate.GetName())
         << NameAttribute("pin", pin.GetName()) << "/>\n";
}

} // namespace Update60Functions
