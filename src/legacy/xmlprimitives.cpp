/*
 * Turns single records into XML elements and works out where things in a placed object end up.
 * WritePrimitives goes through an owner's children one kind at a time and hands each child to the
 * writer of its kind; polygons write their edges as vertices in turn. Rotation words hold the
 * angle in the low twelve bits, 4096 to a full turn, with flags above it, 0x1000 meaning mirrored.
 * Placement moves points and CombineRotation turns rotation words by the same convention, so a
 * change to one must be made in the other.
 */
#include "legacy/xmlprimitives.h"

#include "geometry/geomutils.h"
#include "legacy/legacyobjects.h"
#include "legacy/xmlvalues.h"

#include <QTextStream>

#include <cmath>

namespace Update60Functions {

namespace {

constexpr int firstArcKind = 0x76;
constexpr int lastArcKind = 0x82;
// Lies inside the range of arc kinds, but WireCurve returns 0 for it.
constexpr int centreOnlyKind = 0x77;
constexpr int highestSignalLayer = 16;

// T has to be the object class that belongs to type, since FirstChild fills a T from a record of
// that type.
template <class T> void WriteEachChild(QTextStream& stream, AnyObject& owner, int type, void (*write)(QTextStream&, AnyObject&))
{
  T child;
  for (bool found = owner.FirstChild(type, child); found; found = child.Next())
    write(stream, child);
}

// A quarter turn is 1024, so a multiple of 90 degrees has its low ten bits clear. The flags lie
// above the mask and do not matter.
bool RightAngle(std::uint16_t rotation)
{
  return (rotation & 0x3FF) == 0;
}

// Keeps the low 32 bits: 2147483648 becomes -2147483648.
std::int32_t WrappedLength(long long value)
{
  return std::int32_t(std::uint32_t(static_cast<unsigned long long>(value)));
}

long long TruncatedLength(double value)
{
  // Written as a negated "less than" so that NaN, which fails any comparison, also gives 0.
  // Casting NaN or a value beyond 64 bits to an integer would be undefined.
  if (!(std::fabs(value) < 9.0e18))
    return 0;
  return static_cast<long long>(std::trunc(value));
}

void WriteTextAttributes(QTextStream& stream, AnyObject& text)
{
  const tTextRec rec(*text.record);
  stream << m2s("x", rec.X()) << m2s("y", rec.Y()) << m2s("size", rec.Size()) << IntAttribute("layer", text.GetLayer())
         << WordAttribute("font", FontWords, rec.Font()) << IntAttribute("ratio", rec.Ratio())
         << RotationAttribute("rot", rec.Rotation());
}

} // namespace

// Takes the directions from the centre to both ends and measures from the first to the second.
// From 90 to 0 degrees the difference is -90, made 270 by adding a turn: that is the
// counter-clockwise curve, and the clockwise one is 270 - 360 = -90.
double WireCurve(const tWireRec& wire)
{
  const int kind = wire.Kind();
  if (kind < firstArcKind || kind > lastArcKind || kind == centreOnlyKind)
    return 0;
  const tWireRec::tArc arc = wire.Arc();
  const double a1 = AngleOfVector(wire.X1() - arc.cx, wire.Y1() - arc.cy);
  const double a2 = AngleOfVector(wire.X2() - arc.cx, wire.Y2() - arc.cy);
  double extent = (a2 - a1) / (M_PI / 180);
  if (extent <= 0)
    extent += 360;
  // For arcs, bit 0x20 of the style field gives the direction.
  const bool counterClockwise = (wire.Style() & 0x20) != 0;
  return counterClockwise ? extent : extent - 360;
}

void WriteWire(QTextStream& stream, AnyObject& wire)
{
  const int layer = wire.GetLayer();
  // A wire on layer 0 is not written.
  if (layer == 0)
    return;
  const tWireRec rec(*wire.record);
  stream << "<wire" << m2s("x1", rec.X1()) << m2s("y1", rec.Y1()) << m2s("x2", rec.X2()) << m2s("y2", rec.Y2())
         << m2s("width", rec.Width()) << IntAttribute("layer", layer) << WordAttribute("style", LineStyleWords, rec.LineStyle());
  // What the style field means depends on the kind: arcs keep their direction in it, a wire of the
  // layer range kind its range of layers. Kinds above 3 that are no arcs still get a curve
  // attribute, with the value 0.
  if (rec.Kind() > 3)
    stream << RealAttribute("curve", WireCurve(rec)) << WordAttribute("cap", CapWords, rec.FlatEnds() ? 0 : 1);
  else if (rec.Kind() == WireKindLayerRange)
    stream << TextAttribute("extent", LayerRangeText(rec.Style()));
  stream << "/>\n";
}

void WriteCircle(QTextStream& stream, AnyObject& circle)
{
  const tCircleRec rec(*circle.record);
  stream << "<circle" << m2s("x", rec.X()) << m2s("y", rec.Y()) << m2s("radius", rec.Radius()) << m2s("width", rec.Width())
         << IntAttribute("layer", circle.GetLayer()) << "/>\n";
}

// The record stores stop and thermals as "no" flags and the XML states them positively, hence the
// negations; first is taken as it is.
void WritePad(QTextStream& stream, AnyObject& pad)
{
  const tPadRec rec(*pad.record);
  stream << "<pad" << NameAttribute("name", pad.GetName()) << m2s("x", rec.X()) << m2s("y", rec.Y())
         << m2s("drill", rec.Drill()) << m2s("diameter", rec.Diameter()) << WordAttribute("shape", PadShapeWords, rec.Shape())
         << RotationAttribute("rot", rec.Rotation()) << BoolAttribute("stop", !rec.NoStop())
         << BoolAttribute("thermals", !rec.NoThermals()) << BoolAttribute("first", rec.First()) << "/>\n";
}

// A via has no single layer: its extent is the text of the layer range in the record. Unlike the
// pad's flag, alwaysstop is stored positively.
void WriteVia(QTextStream& stream, AnyObject& via)
{
  const tViaRec rec(*via.record);
  stream << "<via" << m2s("x", rec.X()) << m2s("y", rec.Y()) << TextAttribute("extent", LayerRangeText(rec.LayerRange()))
         << m2s("drill", rec.Drill()) << m2s("diameter", rec.Diameter()) << WordAttribute("shape", PadShapeWords, rec.Shape())
         << BoolAttribute("alwaysstop", rec.AlwaysStop()) << "/>\n";
}

void WriteSmd(QTextStream& stream, AnyObject& smd)
{
  const tSmdRec rec(*smd.record);
  stream << "<smd" << NameAttribute("name", smd.GetName()) << m2s("x", rec.X()) << m2s("y", rec.Y()) << m2s("dx", rec.Dx())
         << m2s("dy", rec.Dy()) << IntAttribute("layer", smd.GetLayer()) << IntAttribute("roundness", rec.Roundness())
         << RotationAttribute("rot", rec.Rotation()) << BoolAttribute("stop", !rec.NoStop())
         << BoolAttribute("thermals", !rec.NoThermals()) << BoolAttribute("cream", !rec.NoCream()) << "/>\n";
}

void WriteText(QTextStream& stream, AnyObject& text)
{
  stream << "<text";
  WriteTextAttributes(stream, text);
  stream << ">" << ContentText(text.GetValue()) << "</text>\n";
}

// The corners are written as stored, not turned; the rotation goes along as its own attribute.
void WriteRectangle(QTextStream& stream, AnyObject& rectangle)
{
  const tRectRec rec(*rectangle.record);
  stream << "<rectangle" << m2s("x1", rec.X1()) << m2s("y1", rec.Y1()) << m2s("x2", rec.X2()) << m2s("y2", rec.Y2())
         << IntAttribute("layer", rectangle.GetLayer()) << RotationAttribute("rot", rec.Rotation()) << "/>\n";
}

void WriteFrame(QTextStream& stream, AnyObject& frame)
{
  const tFrameRec rec(*frame.record);
  // One bit per side: 0x0F draws all four borders, 0x05 the top and bottom ones.
  const unsigned borders = rec.Borders();
  stream << "<frame" << m2s("x1", rec.X1()) << m2s("y1", rec.Y1()) << m2s("x2", rec.X2()) << m2s("y2", rec.Y2())
         << IntAttribute("columns", rec.Columns()) << IntAttribute("rows", rec.Rows()) << IntAttribute("layer", frame.GetLayer())
         << BoolAttribute("border-left", borders & 0x08) << BoolAttribute("border-top", borders & 0x04)
         << BoolAttribute("border-right", borders & 0x02) << BoolAttribute("border-bottom", borders & 0x01) << "/>\n";
}

void WritePin(QTextStream& stream, AnyObject& pin)
{
  const tPinRec rec(*pin.record);
  stream << "<pin" << NameAttribute("name", pin.GetName()) << m2s("x", rec.X()) << m2s("y", rec.Y())
         << WordAttribute("visible", PinVisibleWords, rec.Visible()) << WordAttribute("length", PinLengthWords, rec.Length())
         << WordAttribute("direction", PinDirectionWords, rec.Direction())
         << WordAttribute("function", PinFunctionWords, rec.Function()) << IntAttribute("swaplevel", rec.SwapLevel())
         << RotationAttribute("rot", rec.Rotation()) << "/>\n";
}

void WriteJunction(QTextStream& stream, AnyObject& junction)
{
  const tJunctionRec rec(*junction.record);
  stream << "<junction" << m2s("x", rec.X()) << m2s("y", rec.Y()) << "/>\n";
}

// Shares the geometry attributes with WriteText but has no content, so the element closes itself.
void WriteLabel(QTextStream& stream, AnyObject& label)
{
  stream << "<label";
  WriteTextAttributes(stream, label);
  stream << BoolAttribute("xref", tLabelRec(*label.record).CrossReference()) << "/>\n";
}

void WriteHole(QTextStream& stream, AnyObject& hole)
{
  const tHoleRec rec(*hole.record);
  stream << "<hole" << m2s("x", rec.X()) << m2s("y", rec.Y()) << m2s("drill", rec.Drill()) << "/>\n";
}

void WritePolygon(QTextStream& stream, AnyObject& polygon)
{
  const tPolygonRec rec(*polygon.record);
  const int ownLayer = rec.Layer();
  int layer = ownLayer;
  WireObject edge;
  // The first edge's layer takes precedence over the polygon's own, which is used when there are
  // no edges.
  if (polygon.FirstChild(WireType, edge))
    layer = edge.GetLayer();
  // Decided by the polygon's own layer and not by the edge's. With own layer 21, isolate and rank
  // are written as 0 whatever the record holds.
  const bool signalLayer = ownLayer <= highestSignalLayer;
  stream << "<polygon" << m2s("width", rec.Width()) << IntAttribute("layer", layer) << m2s("spacing", rec.Spacing())
         << WordAttribute("pour", PourWords, rec.Hatched() ? 1 : 0) << m2s("isolate", signalLayer ? rec.Isolate() : 0)
         << BoolAttribute("orphans", rec.Orphans()) << BoolAttribute("thermals", rec.Thermals())
         << IntAttribute("rank", signalLayer ? rec.Rank() : 0) << ">\n";
  // An edge contributes its start point, and its end is the start of the next edge, so an outline
  // of four edges gives four vertices.
  WriteEachChild<WireObject>(stream, polygon, WireType, WriteVertex);
  stream << "</polygon>\n";
}

void WriteVertex(QTextStream& stream, AnyObject& wire)
{
  const tWireRec rec(*wire.record);
  stream << "<vertex" << m2s("x", rec.X1()) << m2s("y", rec.Y1());
  // The curve belongs to the edge that starts at this vertex.
  if (rec.Kind() > 3)
    stream << RealAttribute("curve", WireCurve(rec));
  stream << "/>\n";
}

// Kinds the owner doesn't hold write nothing, which lets packages, symbols, sheets and segments
// share this function.
void WritePrimitives(QTextStream& stream, AnyObject& owner)
{
  WriteEachChild<WireObject>(stream, owner, WireType, WriteWire);
  WriteEachChild<CircleObject>(stream, owner, CircleType, WriteCircle);
  WriteEachChild<PadObject>(stream, owner, PadType, WritePad);
  WriteEachChild<ViaObject>(stream, owner, ViaType, WriteVia);
  WriteEachChild<SmdObject>(stream, owner, SmdType, WriteSmd);
  WriteEachChild<TextObject>(stream, owner, TextType, WriteText);
  WriteEachChild<RectObject>(stream, owner, RectType, WriteRectangle);
  WriteEachChild<FrameObject>(stream, owner, FrameType, WriteFrame);
  WriteEachChild<PinObject>(stream, owner, PinType, WritePin);
  WriteEachChild<JunctionObject>(stream, owner, JunctionType, WriteJunction);
  WriteEachChild<LabelObject>(stream, owner, LabelType, WriteLabel);
  WriteEachChild<HoleObject>(stream, owner, HoleType, WriteHole);
  WriteEachChild<PolygonObject>(stream, owner, PolygonType, WritePolygon);
}

Placement::Placement(std::uint16_t word, std::int32_t x, std::int32_t y) : rotation(word), ox(x), oy(y)
{
  // Multiples of 90 degrees are placed in whole numbers, so sine and cosine stay 0 for them and
  // PlacePoint must not use them there.
  if (!RightAngle(word)) {
    const double radians = RotationAngle(word) * M_PI / 180;
    sine = std::sin(radians);
    cosine = std::cos(radians);
  }
}

// Turns the point about the object's origin, moves it to the object's position and mirrors it
// last. With the object at (1000, 500) turned by 90 degrees, the point (100, 0) lands at (1000,
// 600).
void Placement::PlacePoint(std::int32_t px, std::int32_t py, std::int32_t& x, std::int32_t& y) const
{
  // Damaged coordinates may lie anywhere: the sums are taken wide and wrapped back to
  // the records' 32 bits rather than overflowing.
  long long wideX = 0, wideY = 0;
  if (!RightAngle(rotation)) {
    wideX = TruncatedLength(px * cosine + ox - py * sine);
    wideY = TruncatedLength(px * sine + oy + py * cosine);
  } else {
    const long long x0 = ox, y0 = oy, dx = px, dy = py;
    // The mask drops the flags, and of the right angles just 0 is left for the default case.
    switch (rotation & 0xFFF) {
    case 1024:
      wideX = x0 - dy;
      wideY = y0 + dx;
      break;
    case 2048:
      wideX = x0 - dx;
      wideY = y0 - dy;
      break;
    case 3072:
      wideX = x0 + dy;
      wideY = y0 - dx;
      break;
    default:
      wideX = x0 + dx;
      wideY = y0 + dy;
    }
  }
  // Mirroring reflects x about the object's position and leaves y alone: with ox = 1000, x = 1300
  // becomes 700.
  if (rotation & 0x1000)
    wideX = 2LL * ox - WrappedLength(wideX);
  x = WrappedLength(wideX);
  y = WrappedLength(wideY);
}

// Two mirrorings cancel, hence the exclusive or; bits 0x2000 and 0x8000 come from r alone. In a
// mirrored text the object's angle counts backwards: r = 0x1400 in e = 0x0400 gives 1024 + 3072 =
// 4096, which wraps to 0, so the result is 0x1000.
std::uint16_t CombineRotation(std::uint16_t r, std::uint16_t e)
{
  const unsigned flags = (r & 0xF000u) ^ (e & 0x5000u);
  unsigned placed = e & 0xFFFu;
  if (r & 0x1000)
    placed = (4096 - placed) & 0xFFFu;
  const unsigned own = r & 0xFFFu;
  unsigned angle;
  if ((own & 0x3FF) == 0 && (placed & 0x3FF) == 0)
    angle = (own + placed) & 0xFFFu;
  else
    angle = unsigned(std::trunc((RotationAngle(std::uint16_t(own)) + RotationAngle(std::uint16_t(placed))) * 4096 / 360 + 0.5)) & 0xFFFu;
  return std::uint16_t(flags | angle);
}

} // namespace Update60Functions
