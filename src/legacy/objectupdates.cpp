/*
 * Walks the record tree of a board, schematic or library and changes its primitives in place,
 * moves them to another container or deletes them. The steps that take the progress argument ask
 * the drawing which kind it holds and leave a kind they have no work for as it is. Arcs are dealt
 * with in a fixed order: records first, then the move of loose board arcs into signals, then the
 * cap rule. The smashing step goes from an instance to its gate and symbol, splits the placeholder
 * texts found there and looks their names up among the attribute values collected for the part.
 * Results are kept in the records themselves, mostly as single flag bits.
 */
#include "legacy/objectupdates.h"

#include "kelvoassert.h"
#include "legacy/legacyobjects.h"
#include "legacy/recordrewrites.h"
#include "legacy/updatereport.h"
#include "legacy/xmlprimitives.h"
#include "legacy/xmlschematic.h"

#include <QSet>

#include <map>

namespace Update60Functions {

namespace {

using NewArcCopyObject = tNewObject<WireObject, WireType>;

// Both ends count. Outside 1 to 16 a loose arc stays on the board and a package polygon is not
// reported.
bool IsSignalLayer(int layer)
{
  return layer >= 1 && layer <= 16;
}

// Arcs are wires with a curve: kinds 118 to 130; straight wires are 0 to 3.
bool IsArcWire(const tPrimitive& record)
{
  return record.bytes[23] >= 118 && record.bytes[23] <= 130;
}

// The width is stored halved in 16 bits and doubled in 32, so a stored 40000 gives 80000 and does
// not wrap.
std::int32_t FullWidth(const tPrimitive& record)
{
  return 2 * std::int32_t(RecordU16(record, 20));
}

// The same list and package objects serve the whole walk, so a callback has to copy what it wants
// to keep, as ReportPackagePolygons does with ordinals and names.
template <class Each>
void ForEachBoardPackage(BoardObject& board, Each each)
{
  MacroLibraryObject list;
  for (bool found = board.FirstLibrary(list); found; found = list.Next()) {
    MacroObject package;
    for (bool more = list.FirstItem(package); more; more = package.Next())
      each(list, package);
  }
}

// Instances are reached through their part; SmashInstanceTexts later takes the part from the
// instance's owner.
template <class Each>
void ForEachInstance(SchematicObject& schematic, Each each)
{
  SheetObject sheet;
  for (bool sheetFound = schematic.FirstSheet(sheet); sheetFound; sheetFound = sheet.Next()) {
    PartObject part;
    for (bool partFound = sheet.FirstPart(part); partFound; partFound = part.Next()) {
      InstanceObject instance;
      for (bool found = part.FirstChild(InstanceType, instance); found; found = instance.Next())
        each(part, instance);
    }
  }
}

} // namespace

// Coordinates must match exactly; a wire passing through the point does not count. When both ends
// lie on the point the answer is 0, so callers test for >= 0 and not for a certain end.
int WireEndAt(AnyObject& wire, std::int32_t x, std::int32_t y)
{
  if (!wire.record)
    return -1;
  const tWireRec rec(*wire.record);
  if (rec.X1() == x && rec.Y1() == y)
    return 0;
  if (rec.X2() == x && rec.Y2() == y)
    return 1;
  return -1;
}

bool HasStraightWireAt(AnyObject& container, std::int32_t x, std::int32_t y, int layer, std::int32_t width)
{
  const std::int32_t wanted = width & 0xFFFF;
  WireObject wire;
  for (bool found = container.FirstChild(WireType, wire); found; found = wire.Next())
    if (wire.record->bytes[23] <= 3 && wire.GetLayer() == layer && WireEndAt(wire, x, y) >= 0 &&
        FullWidth(*wire.record) >= wanted)
      return true;
  return false;
}

// The via's layers are not looked at, so a via serves an arc on any layer.
bool HasViaAt(AnyObject& container, std::int32_t x, std::int32_t y)
{
  ViaObject via;
  for (bool found = container.FirstChild(ViaType, via); found; found = via.Next())
    if (RecordI32(*via.record, 4) == x && RecordI32(*via.record, 8) == y)
      return true;
  return false;
}

// On success signal is left standing on the match, and the caller adds to it. The first signal in
// board order wins, even if the other end touches a later one. Wires of any kind count, arcs
// included: once one arc of a chain has been moved into a signal, the next arc starting at its end
// finds that same signal.
bool FindSignalAtWireEnds(BoardObject& board, SignalObject& signal, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                          std::int32_t y2, int layer)
{
  for (bool found = board.FirstSignal(signal); found; found = signal.Next()) {
    WireObject wire;
    for (bool more = signal.FirstChild(WireType, wire); more; more = wire.Next())
      if (wire.GetLayer() == layer && (WireEndAt(wire, x1, y1) >= 0 || WireEndAt(wire, x2, y2) >= 0))
        return true;
    if (HasViaAt(signal, x1, y1) || HasViaAt(signal, x2, y2))
      return true;
  }
  return false;
}

QString NewSignalName(BoardObject& board)
{
  QSet<QString> used;
  SignalObject signal;
  // Names are compared in upper case, so an existing "s$1" blocks "S$1". With S$1 and S$3 taken
  // the result is S$2. The set is built anew in each call and so includes signals added since the
  // last one.
  for (bool found = board.FirstSignal(signal); found; found = signal.Next())
    used.insert(signal.GetName().toUpper());
  for (int n = 1; n <= 64999; ++n) {
    const QString name = QStringLiteral("S$%1").arg(n);
    if (!used.contains(name))
      return name;
  }
  return QStringLiteral("???");
}

// The arcs changed are those of owner, while the wires and vias they may meet are looked for in
// container. Arcs do not count as partners, so clearing the bit of one cannot change the result
// for another and their order does not matter.
void ApplyArcCapRule(AnyObject& container, AnyObject& owner)
{
  WireObject arc;
  for (bool found = owner.FirstChild(WireType, arc); found; found = arc.Next()) {
    tPrimitive& record = *arc.record;
    // Bit 0x10 of byte 22 marks flat ends; an arc without it has nothing to lose.
    if (!IsArcWire(record) || !(record.bytes[22] & 0x10))
      continue;
    const tWireRec rec(record);
    const int layer = record.bytes[3];
    const std::int32_t width = FullWidth(record);
    const auto met = [&](std::int32_t x, std::int32_t y) {
      return HasStraightWireAt(container, x, y, layer, width) || HasViaAt(container, x, y);
    };
    // One open end is enough to keep the arc flat, since the bit holds for both ends together.
    if (met(rec.X1(), rec.Y1()) && met(rec.X2(), rec.Y2()))
      record.bytes[22] &= std::uint8_t(~0x10);
  }
}

void ApplyArcCapRuleToLibrary(AnyObject& library)
{
  auto* lib = dynamic_cast<LibraryObject*>(&library);
  // Any other object passed in is left alone. Packages and symbols are then each checked against
  // their own contents.
  if (!lib)
    return;
  MacroLibraryObject packages;
  if (lib->GetPackageLibrary(packages)) {
    MacroObject package;
    for (bool found = packages.FirstItem(package); found; found = package.Next())
      ApplyArcCapRule(package, package);
  }
  SymbolLibraryObject symbols;
  if (lib->GetSymbolLibrary(symbols)) {
    SymbolObject symbol;
    for (bool found = symbols.FirstItem(symbol); found; found = symbol.Next())
      ApplyArcCapRule(symbol, symbol);
  }
}

void RemoveEmptyLibraries(tUpdateProgress&, DrawingObject& drawing)
{
  if (BoardObject* board = drawing.GetBoard()) {
    MacroLibraryObject list;
    // The step to the next list stands in the body because the current one may just have been
    // deleted; the walk goes on from the same cursor.
    for (bool found = board->FirstLibrary(list); found;) {
      if (tListRec(*list.record).ItemCount() == 0)
        board->DeleteChild(list, false, nullptr);
      found = list.Next();
    }
    return;
  }
  if (SchematicObject* schematic = drawing.GetSchematic()) {
    LibraryObject library;
    for (bool found = schematic->FirstLibrary(library); found;) {
      // Here emptiness is judged by the record count, not by an item count as on a board: exactly
      // 4 deletes the library, any other number keeps it.
      if (library.RecordCount() == 4)
        schematic->DeleteChild(library, false, nullptr);
      found = library.Next();
    }
  }
}

void UnifyWiresAndArcs(tUpdateProgress& progress, DrawingObject& drawing)
{
  // This has to come first: the stages below know an arc only by the kind in byte 23 of a wire
  // record.
  UnifyWireAndArcRecords(progress, drawing);
  if (BoardObject* board = drawing.GetBoard()) {
    WireObject wire;
    for (bool found = board->FirstChild(WireType, wire); found;) {
      tPrimitive& record = *wire.record;
      // Straight wires, and arcs outside layers 1 to 16, remain loose on the board.
      if (!IsArcWire(record) || !IsSignalLayer(record.bytes[3])) {
        found = wire.Next();
        continue;
      }
      const tWireRec rec(record);
      SignalObject signal;
      NewSignalObject created;
      const bool existing =
          FindSignalAtWireEnds(*board, signal, rec.X1(), rec.Y1(), rec.X2(), rec.Y2(), record.bytes[3]);
      bool joined = existing;
      // An arc that touches no signal gets a new one of its own. If that cannot be added, joined
      // stays false and the arc is neither copied nor deleted.
      if (!existing) {
        tSignalRec::NameField().Write(created.OwnRecord(), NewSignalName(*board).toLatin1());
        joined = board->AddChild(created, nullptr);
      }
      AnyObject& target = existing ? static_cast<AnyObject&>(signal) : created;
      NewArcCopyObject copy;
      // The whole record is copied, so ends, width, layer, curve and cap bit go along unchanged.
      copy.OwnRecord() = record;
      // The arc leaves the board only once its signal holds it.
      if (joined && target.AddChild(copy, nullptr))
        board->DeleteChild(wire, false, nullptr);
      found = wire.Next();
    }
    // The cap rule follows the move, so arcs that now belong to a signal are reached by the loop
    // over signals and the rest by the call for the board itself.
    ForEachBoardPackage(*board, [](MacroLibraryObject&, MacroObject& package) { ApplyArcCapRule(package, package); });
    ApplyArcCapRule(*board, *board);
    SignalObject signal;
    for (bool found = board->FirstSignal(signal); found; found = signal.Next())
      ApplyArcCapRule(*board, signal);
  } else if (SchematicObject* schematic = drawing.GetSchematic()) {
    LibraryObject library;
    for (bool found = schematic->FirstLibrary(library); found; found = library.Next())
      ApplyArcCapRuleToLibrary(library);
  } else if (LibraryObject* library = drawing.GetLibrary()) {
    ApplyArcCapRuleToLibrary(*library);
  }
}

void RemoveUnusedPackages(BoardObject& board)
{
  MacroLibraryObject list;
  for (bool found = board.FirstLibrary(list); found; found = list.Next()) {
    MacroObject package;
    for (bool more = list.FirstItem(package); more;) {
      bool used = false;
      ElementObject element;
      // A package is in use when an element names both its list and its own number: package 2 of
      // list 1 is not kept by an element placed from package 2 of list 3. The first such element
      // ends the search.
      for (bool e = board.FirstElement(element); e && !used; e = element.Next()) {
        const tElementRec rec(*element.record);
        used = rec.Library() == list.ordinal && rec.Package() == package.ordinal;
      }
      // The list stays even when it loses its last package.
      if (!used)
        list.DeleteChild(package, true, nullptr);
      more = package.Next();
    }
  }
}

// Position decides, not the kind of separator: "A=B!C" gives 1. A result of 0 means an empty name,
// which callers treat differently from -1.
int AttributeSeparatorAt(const QByteArray& text)
{
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == '!' || text[i] == ' ' || text[i] == '~' || text[i] == '=')
      return i;
  return -1;
}

tSplitAttribute SplitAttributeTextAt(const QByteArray& text)
{
  tSplitAttribute split;
  const int p = AttributeSeparatorAt(text);
  // "TOL=5 %" splits at 3 into "TOL", '=' and "5 %"; later separators stay in the value. "=5" has
  // its separator at 0 and is kept whole as the name, so position >= 1 tells a real split.
  if (p > 0) {
    split.name = text.left(p);
    split.op = text[p];
    split.value = text.mid(p + 1);
    split.position = p;
  } else {
    split.name = text;
  }
  if (split.value.isNull())
    split.value = QByteArray("");
  return split;
}

std::map<QByteArray, QByteArray> CollectAttributeValues(PartObject& part, bool withDevice)
{
  std::map<QByteArray, QByteArray> values;
  if (!part.record)
    return values;
  DeviceObject device;
  // The device's values go in first so that definitions can overwrite them. Their first character
  // is dropped before they are stored.
  if (withDevice && part.ResolveReference(part, device))
    for (const auto& entry : TechnologyAttributes(*device.record, device.scratch))
      values[entry.first.toLatin1()] = entry.second.mid(1).toLatin1();
  // A part outside a schematic has no definitions to add and keeps what the device gave.
  AnyObject* schematic = part.FindAncestor(SchematicType);
  if (!schematic)
    return values;
  const QByteArray partName = tPartRec::NameField().Read(*part.record);
  // Two passes, "*" before the part's name, make the more specific definition win whatever their
  // order in the file. With TOL as 5 from the device, 2 from "*" and 1 from the part, the map ends
  // with 1.
  for (const QByteArray& wanted : {QByteArray("*"), partName}) {
    AttrDefObject definition;
    for (bool found = schematic->FirstChild(AttrDefType, definition); found; found = definition.Next()) {
      if (tAttrDefRec::PartNameField().Read(*definition.record) != wanted)
        continue;
      const tSplitAttribute split = SplitAttributeTextAt(tAttrDefRec::DefinitionField().Read(*definition.record));
      values[split.name] = split.value;
    }
  }
  return values;
}

void SmashInstanceTexts(AnyObject& instance)
{
  // The instance is also left as it is when the 16 bits at byte 12 are anything but 0xFFFF.
  if (!instance.record || !instance.owner || RecordU16(*instance.record, 12) != 0xFFFF)
    return;
  auto* part = dynamic_cast<PartObject*>(instance.owner);
  GateObject gate;
  SymbolObject symbol;
  if (!part || !instance.ResolveReference(instance, gate) || !gate.ResolveReference(gate, symbol))
    return;
  const std::uint16_t rotation = RecordU16(*instance.record, 16);
  const Placement placement(rotation, RecordI32(*instance.record, 4), RecordI32(*instance.record, 8));
  const bool mirrored = rotation & 0x1000;
  // Values are collected at the first placeholder that needs them and then reused, as collecting
  // walks the schematic's definitions twice.
  bool collected = false;
  std::map<QByteArray, QByteArray> values;
  // Builds a text of the instance from the symbol's text, placed as the instance is.
  const auto placed = [&](tPrimitive& made, const tPrimitive& text) {
    // The cast is there for the accessor's constructor; the symbol's text is only read.
    const tTextRec source(const_cast<tPrimitive&>(text));
    const tTextRec rec(made);
    std::int32_t x = 0, y = 0;
    placement.PlacePoint(source.X(), source.Y(), x, y);
    rec.SetX(x);
    rec.SetY(y);
    rec.SetRotation(CombineRotation(source.Rotation(), placement.rotation));
    rec.SetFont(source.Font());
    // The mask is 0x7FFFFF: the low 18 bits and the five above them are taken over, bits 23 and up
    // are cleared.
    rec.SetSizeField(source.SizeField() & (0x3FFFFu | (0x1Fu << 18)));
    rec.SetLayer(unsigned(mirrored ? MirroredLayer(source.Layer()) : source.Layer()));
  };
  TextObject text;
  for (bool found = symbol.FirstChild(TextType, text); found; found = text.Next()) {
    const QByteArray content = tTextRec::TextField().Read(*text.record);
    if (!content.startsWith('>'))
      continue;
    const QByteArray upper = content.toUpper();
    // No text is made here for these two placeholders.
    if (upper == ">NAME" || upper == ">VALUE")
      continue;
    if (upper == ">PART" || upper == ">GATE" || upper == ">XREF") {
      NewRelParObject partText;
      NewRelGatObject gateText;
      NewRelXrfObject xrefText;
      // The casts give the three unrelated types a common one for the choice; only the chosen
      // object is filled and added.
      AnyObject& made = upper == ">PART" ? static_cast<AnyObject&>(partText)
                                          : upper == ">GATE" ? static_cast<AnyObject&>(gateText) : xrefText;
      placed(*made.record, *text.record);
      // A failed add ends the work on this instance, and texts added before it stay.
      if (!instance.AddChild(made, nullptr))
        return;
      continue;
    }
    const tSplitAttribute split = SplitAttributeTextAt(content.mid(1));
    if (!collected) {
      values = CollectAttributeValues(*part, true);
      collected = true;
    }
    const QByteArray name = split.name.toUpper();
    // A placeholder whose name has no value in the map gets no attribute. The lookup uses the
    // upper-case name, while the map keeps names as they were written.
    if (values.count(name)) {
      NewAttributeObject attribute;
      placed(attribute.OwnRecord(), *text.record);
      // The text holds name and operator, not the value: ">tol=" becomes "TOL=", and ">tol"
      // becomes "TOL" with a blank behind it.
      tTextRec::TextField().Write(attribute.OwnRecord(), name + split.op);
      if (!instance.AddChild(attribute, nullptr))
        return;
    }
    // A hidden attribute of that name that the instance had is replaced.
    AttributeObject own;
    for (bool more = instance.FirstChild(AttributeType, own); more; more = own.Next()) {
      const tSplitAttribute ownSplit = SplitAttributeTextAt(tTextRec::TextField().Read(*own.record));
      if (ownSplit.position >= 1 && ownSplit.op == '!' && ownSplit.name == name) {
        instance.DeleteChild(own, true, nullptr);
        break;
      }
    }
  }
}

void SmashPlaceholders(tUpdateProgress&, DrawingObject& drawing)
{
  SchematicObject* schematic = drawing.GetSchematic();
  if (!schematic)
    return;
  ForEachInstance(*schematic, [](PartObject&, InstanceObject& instance) {
    if (!instance.IsSmashed())
      return;
    SmashInstanceTexts(instance);
    // The bit is set even when no text was made. The record is tested because SmashInstanceTexts
    // returns quietly when there is none.
    if (instance.record)
      instance.record->bytes[18] |= 0x01;
  });
}

void SetViaExtents(tUpdateProgress&, DrawingObject& drawing)
{
  BoardObject* board = drawing.GetBoard();
  if (!board)
    return;
  SignalObject signal;
  for (bool found = board->FirstSignal(signal); found; found = signal.Next()) {
    ViaObject via;
    // Vias are reached through their signals, and the whole byte is overwritten, whatever it held.
    for (bool more = signal.FirstChild(ViaType, via); more; more = via.Next())
      via.record->bytes[16] = 0xF0;
  }
}

void MarkSmashedObjects(tUpdateProgress&, DrawingObject& drawing)
{
  if (SchematicObject* schematic = drawing.GetSchematic()) {
    ForEachInstance(*schematic, [](PartObject&, InstanceObject& instance) {
      // An instance counts as smashed from its second record on, an element below only from its
      // third: an element with 2 records stays unmarked. The bit is only set here, never cleared.
      if (instance.RecordCount() > 1)
        instance.record->bytes[18] |= 0x01;
    });
    return;
  }
  if (BoardObject* board = drawing.GetBoard()) {
    ElementObject element;
    for (bool found = board->FirstElement(element); found; found = element.Next())
      if (element.RecordCount() > 2)
        element.record->bytes[18] |= 0x01;
  }
}

void MarkPolygonWires(tUpdateProgress&, DrawingObject& drawing)
{
  BoardObject* board = drawing.GetBoard();
  if (!board)
    return;
  SignalObject signal;
  for (bool found = board->FirstSignal(signal); found; found = signal.Next()) {
    PolygonObject polygon;
    for (bool more = signal.FirstChild(PolygonType, polygon); more; more = polygon.Next()) {
      WireObject edge;
      // Edges of kind 1 are passed over. For the others the low four bits of byte 22 are set and
      // the rest kept, among them the cap bit 0x10.
      for (bool e = polygon.FirstChild(WireType, edge); e; e = edge.Next())
        if (edge.record->bytes[23] != 1)
          edge.record->bytes[22] |= 0x0F;
    }
  }
}

void RemoveEmptyAttributeDefinitions(tUpdateProgress&, DrawingObject& drawing)
{
  SchematicObject* schematic = drawing.GetSchematic();
  if (!schematic)
    return;
  AttrDefObject definition;
  for (bool found = schematic->FirstChild(AttrDefType, definition); found; found = definition.Next()) {
    const QByteArray text = tAttrDefRec::DefinitionField().Read(*definition.record);
    // An empty name: the separator comes first, or there is no text at all.
    if (text.isEmpty() || AttributeSeparatorAt(text) == 0) {
      // The record stays in its place with both fields emptied, so the walk can simply go on. "=5"
      // is emptied this way, while "TOL" and "TOL=" are kept.
      tAttrDefRec::PartNameField().Write(*definition.record, QByteArray());
      tAttrDefRec::DefinitionField().Write(*definition.record, QByteArray());
    }
  }
}

void ReportPackagePolygons(tUpdateProgress&, DrawingObject& drawing)
{
  BoardObject* board = drawing.GetBoard();
  if (!board)
    return;
  // Packages are gathered first, so each element then needs just one lookup. The key holds the
  // list number above the low 16 bits and the package number in them: list 2, package 5 gives
  // 0x20005.
  std::map<std::uint32_t, QString> texts;
  ForEachBoardPackage(*board, [&texts](MacroLibraryObject& list, MacroObject& package) {
    PolygonObject polygon;
    for (bool found = package.FirstChild(PolygonType, polygon); found; found = polygon.Next()) {
      if (IsSignalLayer(polygon.GetLayer())) {
        texts[std::uint32_t(list.ordinal) << 16 | std::uint32_t(package.ordinal)] =
            package.GetName() + QStringLiteral(", ") + list.GetName();
        // One polygon on a signal layer is enough to list the package.
        break;
      }
    }
  });
  ElementObject element;
  for (bool found = board->FirstElement(element); found; found = element.Next()) {
    const tElementRec rec(*element.record);
    // The key must be put together just as in the walk above, or no element would be found. Every
    // element placed from a listed package gets a line of its own.
    const auto it = texts.find(std::uint32_t(rec.Library()) << 16 | rec.Package());
    if (it != texts.end() && !it->second.isEmpty())
      AddReportMessage(TR("Polygon rank in packages is now obsolete, and package polygons\nin signal layers are now "
                          "part of the signal an enclosed pad or\nsmd is connected to.\nPlease check whether the "
                          "following parts still behave as expected:"),
                       QStringLiteral("  ") + element.GetName() + QStringLiteral(", ") + it->second);
  }
}

} // namespace Update60Functions
