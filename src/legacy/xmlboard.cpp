/*
 * Writes an older board as XML in one pass, after gathering what the later parts look up.
 * WriteBoard first indexes the names by element and contact number and, if supply layers are
 * waiting, measures the box their polygons will cover. The element, signal and contact writers
 * then read that index through a file-wide pointer, which is valid only while WriteBoard runs.
 * SupplyLayers acts as a work list: WriteSignal takes out the layer that bears its signal's name,
 * and WriteBoard turns the rest into signals of their own and empties the list.
 */
#include "legacy/xmlboard.h"

#include "geometry/geomutils.h"
#include "legacy/autorouterpasses.h"
#include "legacy/legacyobjects.h"
#include "legacy/legacyrules.h"
#include "legacy/xmldrawing.h"
#include "legacy/xmllibrary.h"
#include "legacy/xmlprimitives.h"
#include "legacy/xmlschematic.h"
#include "legacy/xmlvalues.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <map>

namespace Update60Functions {

namespace {

constexpr int outlineLayer = 20;
constexpr int firstBoardArcKind = 0x76;
constexpr int lastBoardArcKind = 0x82;
constexpr unsigned counterClockwiseArc = 0x20;

// Shared by the measuring functions and WriteSupplyPolygon, so it must be complete before the
// first polygon is written.
tBoardExtents boardExtentsNow;
// The index of the board being written, for the element, signal and contact writers.
const BoardNameIndex* boardNameIndexNow = nullptr;

std::uint32_t ContactKey(int element, int contact)
{
  // Element 3 with contact 5 gives 0x00030005. The mask keeps a contact number from changing the
  // element's half of the key.
  return (std::uint32_t(element) << 16) | (std::uint32_t(contact) & 0xFFFFu);
}

QString IndexName(const QHash<int, QString>& names, int element)
{
  // An unknown number gives an empty string, which the callers can test instead of looking up
  // twice.
  return names.value(element);
}

// Sets the index for the time the board is written; null again when it is done.
class cBoardIndexScope {
public:
  explicit cBoardIndexScope(const BoardNameIndex& index) { boardNameIndexNow = &index; }
  ~cBoardIndexScope() { boardNameIndexNow = nullptr; }
  cBoardIndexScope(const cBoardIndexScope&) = delete;
  cBoardIndexScope& operator=(const cBoardIndexScope&) = delete;
};

} // namespace

tBoardExtents& BoardExtents()
{
  return boardExtentsNow;
}

BoardNameIndex BuildBoardNameIndex(BoardObject& board)
{
  BoardNameIndex index;
  ElementObject element;
  for (bool found = board.FirstElement(element); found; found = element.Next()) {
    const int number = element.ordinal;
    index.elementNames.insert(number, element.GetName());
    MacroObject package;
    // Such an element keeps its name in the index but gets no package or contact names.
    // WriteElement then leaves it out, and WriteContactRef drops the references to it, so no
    // reference names an element that wasn't written.
    if (!element.ResolveReference(element, package) || !package.record)
      continue;
    AnyObject* list = package.owner;
    index.libraryNames.insert(number, list ? list->GetName() : QString());
    index.packageNames.insert(number, package.GetName());
    PadObject contact;
    for (bool more = package.FirstContact(contact); more; more = contact.Next())
      index.contactNames.insert(ContactKey(number, contact.ordinal), contact.GetName());
  }
  return index;
}

void ExtendExtents(std::int32_t x, std::int32_t y, const Placement& placement)
{
  std::int32_t px = 0, py = 0;
  placement.PlacePoint(x, y, px, py);
  tBoardExtents& box = boardExtentsNow;
  // The start values are inverted, minimum above maximum, so the first point sets all four sides:
  // (100, 200) gives a box from (100, 200) to (100, 200). The point is placed first, so the box is
  // in board coordinates even for the contents of a package.
  box.minX = std::min(box.minX, px);
  box.minY = std::min(box.minY, py);
  box.maxX = std::max(box.maxX, px);
  box.maxY = std::max(box.maxY, py);
}

tArcAngles ArcAngles(AnyObject& wire)
{
  tArcAngles angles;
  if (!wire.record)
    return angles;
  const tWireRec rec(*wire.record);
  if (rec.Kind() < firstBoardArcKind || rec.Kind() > lastBoardArcKind)
    return angles;
  const tWireRec::tArc arc = rec.Arc();
  angles.start = AngleOfVector(rec.X1() - arc.cx, rec.Y1() - arc.cy);
  angles.end = AngleOfVector(rec.X2() - arc.cx, rec.Y2() - arc.cy);
  if (angles.end == angles.start)
    angles.end += 2 * M_PI;
  // The result is described counter-clockwise, so the ends of a clockwise arc change places.
  if (!(rec.Style() & counterClockwiseArc))
    std::swap(angles.start, angles.end);
  // Keeps the end above the start for arcs that cross angle 0: a start of 3π/2 and an end of 0
  // become 3π/2 and 2π. Callers can then test a direction with two plain comparisons.
  if (angles.end < angles.start)
    angles.end += 2 * M_PI;
  // A radius that doesn't fit 32 bits becomes 0, since converting it would be undefined.
  angles.radius = std::fabs(arc.radius) < 2147483647.0 ? std::int32_t(std::trunc(arc.radius)) : 0;
  return angles;
}

void ExtendByOutline(AnyObject& object, const Placement& placement)
{
  WireObject wire;
  for (bool found = object.FirstChild(WireType, wire); found; found = wire.Next()) {
    if (wire.GetLayer() != outlineLayer)
      continue;
    const tWireRec rec(*wire.record);
    ExtendExtents(rec.X1(), rec.Y1(), placement);
    ExtendExtents(rec.X2(), rec.Y2(), placement);
    // A straight wire is covered by its two end points; an arc can bulge beyond them.
    if (rec.Kind() < firstBoardArcKind || rec.Kind() > lastBoardArcKind)
      continue;
    const tWireRec::tArc arc = rec.Arc();
    const tArcAngles angles = ArcAngles(wire);
    // The circle's extreme points in the four directions that the arc passes.
    for (int i = 0; i < 8; ++i) {
      // Two full turns are tried because the end angle may lie beyond 2π. An arc from 5.50 to 7.07
      // passes i = 4 (6.28), its rightmost point, and the loop stops at i = 5 (7.85). Directions
      // equal to the start or end are skipped, as those points are already in the box.
      const double angle = i * M_PI / 2;
      if (angle >= angles.end)
        break;
      if (angle <= angles.start)
        continue;
      const double r = angles.radius;
      static const int dx[4] = {1, 0, -1, 0};
      static const int dy[4] = {0, 1, 0, -1};
      const double x = arc.cx + dx[i % 4] * r;
      const double y = arc.cy + dy[i % 4] * r;
      // The conversion to 32 bits is defined only within this range, so a point outside it is left
      // out of the box.
      if (std::fabs(x) < 2147483647.0 && std::fabs(y) < 2147483647.0)
        ExtendExtents(std::int32_t(std::trunc(x)), std::int32_t(std::trunc(y)), placement);
    }
  }
  // Only packages hold pads of their own here; for the board itself the wires are enough, as
  // WriteBoard adds its elements' packages and the vias separately.
  if (object.RecordType() != MacroType)
    return;
  PadObject pad;
  for (bool found = object.FirstChild(PadType, pad); found; found = pad.Next()) {
    const tPadRec rec(*pad.record);
    ExtendExtents(rec.X(), rec.Y(), placement);
  }
}

void WriteBoard(QTextStream& stream, BoardObject& board)
{
  const BoardNameIndex index = BuildBoardNameIndex(board);
  // Declared after the index and so destroyed before it: the shared pointer is null again before
  // the index goes away.
  const cBoardIndexScope scope(index);
  // Starts from the empty box, or the outline of a board written earlier would widen this one's
  // polygons.
  boardExtentsNow = tBoardExtents();
  // Measuring comes before all output because WriteSignal may already need the box. Layers must be
  // in SupplyLayers by now; one added later would get a polygon from an unmeasured box.
  if (!SupplyLayers().empty()) {
    ExtendByOutline(board, Placement());
    ElementObject element;
    for (bool found = board.FirstElement(element); found; found = element.Next()) {
      MacroObject package;
      if (!element.ResolveReference(element, package) || !package.record)
        continue;
      const tElementRec rec(*element.record);
      // A package's outline and pads are stored in its own coordinates, so they are turned and
      // moved to where the element sits.
      ExtendByOutline(package, Placement(rec.Rotation(), rec.X(), rec.Y()));
    }
    SignalObject signal;
    for (bool found = board.FirstSignal(signal); found; found = signal.Next()) {
      ViaObject via;
      for (bool more = signal.FirstChild(ViaType, via); more; more = via.Next()) {
        const tViaRec rec(*via.record);
        // Vias already have board coordinates and need no placement.
        ExtendExtents(rec.X(), rec.Y(), Placement());
      }
    }
  }

  stream << "<board>\n<plain>\n";
  WritePrimitives(stream, board);
  stream << "</plain>\n<libraries>\n";
  MacroLibraryObject library;
  for (bool found = board.FirstLibrary(library); found; found = library.Next())
    WritePackageLibrary(stream, library);
  stream << "</libraries>\n";
  WriteGlobalAttributes(stream, board);
  WriteNetClasses(stream, board);
  WriteDesignRules(stream, board);
  WriteAutorouter(stream);
  stream << "<elements>\n";
  ElementObject element;
  for (bool found = board.FirstElement(element); found; found = element.Next())
    WriteElement(stream, element);
  stream << "</elements>\n<signals>\n";
  SignalObject signal;
  for (bool found = board.FirstSignal(signal); found; found = signal.Next())
    WriteSignal(stream, signal);
  // The supply layers no signal is named after get a signal of their own.
  const std::map<QString, int> remaining = SupplyLayers();
  // The board is passed in place of a signal, which makes WriteSupplyPolygon write the surrounding
  // signal tags itself.
  for (const auto& supply : remaining)
    WriteSupplyPolygon(stream, supply.first, supply.second, board);
  stream << "</signals>\n</board>\n";
  // The layers belong to this board; left in the list, they would turn up in the next one written.
  SupplyLayers().clear();
}

void WriteElement(QTextStream& stream, AnyObject& element)
{
  if (!element.record || !boardNameIndexNow)
    return;
  const int number = element.ordinal;
  if (!boardNameIndexNow->packageNames.contains(number))
    return;
  const tElementRec rec(*element.record);
  stream << "<element" << NameAttribute("name", element.GetName())
         << TextAttribute("library", IndexName(boardNameIndexNow->libraryNames, number))
         << NameAttribute("package", IndexName(boardNameIndexNow->packageNames, number))
         << TextAttribute("value", element.GetValue()) << m2s("x", rec.X()) << m2s("y", rec.Y())
         << BoolAttribute("locked", rec.Locked() ? 1 : 0) << BoolAttribute("smashed", rec.Smashed() ? 1 : 0)
         << RotationAttribute("rot", rec.Rotation());
  // The start tag is still open here. A counter of 0 at the end means that no child was written
  // and the tag closes with "/>"; otherwise an end tag is needed.
  int counter = 0;
  WriteSmashedTexts(stream, element, RelNamType, "NAME", counter);
  WriteSmashedTexts(stream, element, RelValType, "VALUE", counter);
  AttributeObject attribute;
  for (bool found = element.FirstChild(AttributeType, attribute); found; found = attribute.Next()) {
    const tTextRec text(*attribute.record);
    const tAttributeText split = SplitAttributeText(tTextRec::TextField().Read(*attribute.record));
    const QString name = QString::fromLatin1(split.name);
    // The element's own value carries VALUE.
    if (name.isEmpty() || name == QLatin1String("VALUE"))
      continue;
    OpenChildren(stream, counter);
    stream << "<attribute" << TextAttribute("name", name);
    const QString value = GetAttributeValue(attribute, false);
    const auto global = GlobalAttributes().find(name);
    // A value equal to the global attribute of the same name is left out: with a global REV of 2,
    // an element's REV of 2 is written with its name only, one of 3 with its value.
    if (global == GlobalAttributes().end() || global->second != value)
      stream << TextAttribute("value", value);
    stream << m2s("x", text.X()) << m2s("y", text.Y()) << m2s("size", text.Size()) << IntAttribute("layer", text.Layer())
           << WordAttribute("font", FontWords, text.Font()) << IntAttribute("ratio", text.Ratio())
           << RotationAttribute("rot", text.Rotation())
           << WordAttribute("display", DisplayWords, AttributeDisplay(split.kind)) << "/>\n";
  }
  if (rec.Smashed()) {
    MacroObject package;
    if (element.ResolveReference(element, package) && package.record)
      WritePlaceholderAttributes(stream, element, package, counter);
  }
  stream << (counter ? "</element>\n" : "/>\n");
}

void WriteSignal(QTextStream& stream, AnyObject& signal)
{
  const tSignalRec rec(*signal.record);
  const QString name = signal.GetName();
  // A blank, which the design reader refuses in a signal's name (and with it the whole
  // board), is repaired as in every other name.
  stream << "<signal" << NameAttribute("name", name) << IntAttribute("class", rec.NetClass())
         << BoolAttribute("airwireshidden", rec.AirwiresHidden() ? 1 : 0) << ">\n";
  ConnectObject connection;
  for (bool found = signal.FirstChild(ConnectType, connection); found; found = connection.Next())
    WriteContactRef(stream, connection);
  WritePrimitives(stream, signal);
  // The supply layer's name is upper-case; a signal whose name differs only in case is
  // the same signal to the design reader, which refuses a second one.
  const auto supply = SupplyLayers().find(name.toUpper());
  if (supply != SupplyLayers().end()) {
    // The layer is copied before the erase, which makes the iterator invalid. Erasing keeps
    // WriteBoard from writing the layer again as a new signal. So a signal "gnd" takes the layer
    // listed as "GND", and the polygon goes inside the tags of "gnd".
    const int layer = supply->second;
    SupplyLayers().erase(supply);
    WriteSupplyPolygon(stream, name, layer, signal);
  }
  stream << "</signal>\n";
}

void WriteContactRef(QTextStream& stream, AnyObject& connection)
{
  if (!connection.record || !boardNameIndexNow)
    return;
  const tConnectRec rec(*connection.record);
  const QString element = IndexName(boardNameIndexNow->elementNames, rec.Element());
  const QString pad = boardNameIndexNow->contactNames.value(ContactKey(rec.Element(), rec.Contact()));
  // The index gives empty names for numbers it doesn't hold, so a connection to a missing element,
  // package or contact is dropped here.
  if (element.isEmpty() || pad.isEmpty())
    return;
  stream << "<contactref" << NameAttribute("element", element) << NameAttribute("pad", pad) << "/>\n";
}

void WriteSupplyPolygon(QTextStream& stream, const QString& name, int layer, AnyObject& object)
{
  // Decides who owns the tags: a signal passed in has its tags written by WriteSignal, and any
  // other object gets a signal around the polygon.
  const bool newSignal = object.RecordType() != SignalType;
  if (newSignal)
    stream << "<signal" << TextAttribute("name", name) << ">\n";
  DrawingObject* drawing = object.Drawing();
  const tDesignRules defaults;
  const tDesignRules& rules = drawing ? drawing->DesignRules() : defaults;
  // A new signal counts as net class 0.
  const int netClass = newSignal || !object.record ? 0 : tSignalRec(*object.record).NetClass();
  // A class number beyond the table gives width 0, so that the rules' minimum applies.
  const std::int32_t classWidth = netClass < tNetClass::Classes ? rules.netClasses[netClass].width : 0;
  // The wider of the two wins: a class width of 8 with a minimum of 10 gives 10, one of 12 gives
  // 12.
  const std::int32_t width = std::max(classWidth, rules.Int(tDesignRules::msWidth));
  stream << "<polygon" << m2s("width", width) << IntAttribute("layer", layer) << WordAttribute("pour", PourWords, 0)
         << m2s("isolate", 0) << BoolAttribute("orphans", 1) << BoolAttribute("thermals", 1) << ">\n";
  const tBoardExtents& box = boardExtentsNow;
  // The corners run counter-clockwise from the lower left. The last one doesn't repeat the first.
  const std::int32_t corners[4][2] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY}, {box.minX, box.maxY}};
  for (const auto& corner : corners)
    stream << "<vertex" << m2s("x", corner[0]) << m2s("y", corner[1]) << "/>\n";
  stream << "</polygon>\n";
  if (newSignal)
    stream << "</signal>\n";
}

} // namespace Update60Functions
