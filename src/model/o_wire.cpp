/*
 * Implements the wire: a straight segment or circular arc given by two ends and a signed sweep,
 * used for tracks, airwires, net and bus lines and polygon edges. Centre, radius and angles aren't
 * stored; they are worked out from ends and curve on demand, and drawing, picking, extent,
 * splitting and dragging build on that arithmetic. What a wire counts as follows from its layer
 * together with its owner, so moving it to another layer can also move it to another owner. A move
 * first sets mark bits in the wire's flags, and the drawing and transforming code then reads them
 * to decide which end or bend follows. Dashed wires are cut into plain temporary pieces before
 * they reach the device. The ARC command shares its phase and centre with the dragging and drawing
 * code through ArcDragState.
 */
#include "model/o_wire.h"

#include "checks/dfvias.h"
#include "commands/cutpaste.h"
#include "commands/d_arc.h"
#include "cstools.h"
#include "editor/drawwindow.h"
#include "editor/palettes.h"
#include "UI/Inspector/PropertySet.h"
#include "geometry/contour.h"
#include "geometry/gridsnap.h"
#include "geometry/units.h"
#include "geometry/geomutils.h"
#include "geometry/shapes.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_net.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "optionvariables.h"
#include "settings.h"
#include "webapi/googleanalytics.h"

#include <QBrush>

#include <algorithm>
#include <climits>
#include <cmath>

// The index of a name is the value stored in cap. WriteXml and ReadXmlWire both go through this
// table, so changing its order would change how saved drawings are read.
const char* const WireCapNames[] = {"flat", "round", nullptr};
// Indexed by the stored style. Style 0 is left out when writing, and a style above 3 has no name
// here and isn't written.
const char* const WireStyleNames[] = {"continuous", "longdash", "shortdash", "dashdot", nullptr};

namespace WireDetail {

// Turns a stored curve, in millionths of a degree, into radians: pi / 180 * 1e-6. A curve of
// 90000000 gives about 1.5708.
constexpr double CurveToRadians = 1.7453292519943295e-8;
// In drawing units. At 320 units for 0.001 mm this is 2000 mm.
constexpr int32_t CoordinateLimit = 640000000;

// Moves and changes of a wire in a drawing are recorded; outside one they are plain.
void ChangeWire(oWire* wire, const std::function<void()>& change)
{
  ModifyObjectUndoable(wire, change);
}

// Cuts toward zero, so -2.7 gives -2. NaN, infinity and values outside 32 bits give INT32_MIN,
// because converting them directly would be undefined behaviour in C++.
int32_t TruncToInt(double value)
{
  if (!std::isfinite(value) || value >= 2147483648.0 || value < -2147483648.0)
    return INT32_MIN;
  return int32_t(value);
}

// The curve of the sweep from the first to the second end about a centre, in the wire's
// direction, in (0, 360] degrees, signed.
int32_t CurveAbout(double cx, double cy, tPoint a, tPoint b, bool counterClockwise)
{
  double start, end;
  GetArcAnglesDeg(a.x, a.y, b.x, b.y, cx, cy, counterClockwise, start, end, nullptr);
  // From 30 to 120 degrees this gives 90000000. The sweep is measured in the wire's own direction
  // and is positive here; the sign is put on afterwards, negative for clockwise.
  const int32_t value = RoundToInt((end - start) * 1000000);
  return counterClockwise ? value : -value;
}

// A curve typed or read: whole turns of its integer part go; false when nothing valid
// is left (not a number, or a value that rounds to a whole turn).
bool ReduceCurve(double degrees, int32_t& stored)
{
  if (!std::isfinite(degrees))
    return false;
  // Works on the integer part so that the fraction survives: 450.5 has one whole turn, leaves 90.5
  // and is stored as 90500000; -725 leaves -5. Exactly 360 leaves 0, which is stored as a straight
  // wire.
  const double whole = std::trunc(degrees);
  const double reduced = degrees - 360.0 * std::trunc(whole / 360.0);
  const double scaled = std::round(reduced * 1000000.0);
  // 359.9999999 isn't reduced above, yet scales and rounds to 360000000. It is refused here, which
  // keeps the stored value strictly between minus and plus one turn.
  if (std::fabs(scaled) >= 360000000.0)
    return false;
  stored = int32_t(scaled);
  return true;
}

} // namespace WireDetail

using namespace WireDetail;

// ---------------------------------------------------------------------------------------
// Setters

void oWire::Set(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t aWidth, int aLayer, int aStyle)
{
  x1 = ax1;
  y1 = ay1;
  x2 = ax2;
  y2 = ay2;
  width = aWidth;
  layer = aLayer;
  style = aStyle;
  // The result is a straight wire with round caps, whatever it was before. Callers that want an
  // arc have to set curve and cap after this call, not before. Extent, lock and route mark are
  // left alone.
  curve = 0;
  cap = 1;
}

void oWire::SetWithCurve(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t aWidth, int aLayer,
                         int aStyle, double degrees, bool roundCap)
{
  Set(ax1, ay1, ax2, ay2, aWidth, aLayer, aStyle);
  curve = RoundToInt(degrees * 1000000);
  // Tests the stored curve, not the argument: 0.0000001 degrees rounds to 0 and so counts as
  // straight. Flat caps are kept for arcs; a straight wire gets cap 1.
  cap = curve == 0 || roundCap ? 1 : 0;
}

void oWire::SetArcByCenter(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, double cx, double cy,
                           int32_t aWidth, int aLayer, int aStyle, int direction, bool roundCap)
{
  Set(ax1, ay1, ax2, ay2, aWidth, aLayer, aStyle);
  // Direction 2 means straight, 1 counter-clockwise and 0 clockwise, the same codes
  // GetArcThroughPoint returns. For 2 the wire stays as Set left it.
  if (direction == 2)
    return;
  curve = CurveAbout(cx, cy, OneEnd(), OtherEnd(), direction == 1);
  cap = roundCap ? 1 : 0;
}

void oWire::Reverse()
{
  std::swap(x1, x2);
  std::swap(y1, y2);
  // The sign of the curve is relative to the way from the first to the second end. Seen from the
  // other end a counter-clockwise arc runs clockwise, so without the change of sign the arc would
  // flip to the other side of its chord.
  curve = -curve;
}

void oWire::MoveEnd(bool second, tPoint p, bool keepArc)
{
  // The centre has to be read before an end moves, since GetArcCenter computes it from the ends.
  // With keepArc the new sweep is measured about that old centre, so a point on the old circle
  // keeps the arc on it. Without keepArc the sweep stays and the centre shifts with the ends.
  double cx = 0, cy = 0;
  const bool arc = keepArc && IsArc();
  if (arc)
    GetArcCenter(cx, cy);
  if (second)
    SetEnd(p);
  else
    SetStart(p);
  if (arc)
    curve = CurveAbout(cx, cy, OneEnd(), OtherEnd(), curve > 0);
}

// Copies field by field, so a field added to the class has to be added here as well, or Exchange
// would leave it behind with the old object.
void oWire::CopyFrom(const oWire& other)
{
  oAny::operator=(other);
  curve = other.curve;
  x1 = other.x1;
  y1 = other.y1;
  x2 = other.x2;
  y2 = other.y2;
  width = other.width;
  extent = other.extent;
  cap = other.cap;
  style = other.style;
  layer = other.layer;
  locked = other.locked;
  routeMark = other.routeMark;
}

void oWire::SetRouteMark(uint8_t value)
{
  // An airwire takes no route mark; the call is dropped without a sign to the caller.
  if (!IsAirWire())
    routeMark = value;
}

// ---------------------------------------------------------------------------------------
// Kinds

bool oWire::IsAirWire() const
{
  // The layer alone doesn't decide: the direct owner must be a signal. A polygon edge on this
  // layer is no airwire, because its owner is the polygon.
  return layer == WireKinds::UnroutedLayer && Parent() && Parent()->ToSignal();
}

bool oWire::IsBusWire() const
{
  // Two owner levels are checked, the segment and then the bus above it. A wire on the same layer
  // that lies directly in a sheet or a symbol is just a line.
  const oAny* owner = Parent();
  return layer == WireKinds::BussesLayer && owner && owner->ToSegment() && owner->Parent() &&
         owner->Parent()->ToBus();
}

bool oWire::IsNetWire() const
{
  const oAny* owner = Parent();
  return layer == WireKinds::NetsLayer && owner && owner->ToSegment() && owner->Parent() &&
         owner->Parent()->ToNet();
}

bool oWire::IsPolygonEdge() const
{
  return Parent() && Parent()->ToPolygon();
}

bool oWire::IsHiddenAirwire() const
{
  if (layer != WireKinds::UnroutedLayer)
    return false;
  // Asks the owner for its signal, where IsAirWire tests whether the owner itself is one.
  const oSignal* signal = Parent() ? Parent()->GetSignal() : nullptr;
  return signal && signal->airwiresHidden;
}

// ---------------------------------------------------------------------------------------
// Geometry

void oWire::GetArcCenter(double& cx, double& cy, double* radius) const
{
  // Half the chord divided by the sine of half the sweep gives the radius; the centre then lies on
  // the chord's perpendicular bisector. From (0,0) to (100,0) with a curve of 90000000 the radius
  // is 50 / 0.7071 = 70.71, the centre is 50 away from the chord, and it lands at (50,50), left of
  // the chord. The wire must be an arc: a curve of 0 would divide by zero. With coinciding ends
  // the radius is 0 and the centre is that point.
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double c = std::sqrt(dx * dx + dy * dy);
  const double h = curve * CurveToRadians * 0.5;
  const double s = h < 0 ? -1 : 1;
  const double half = c / 2;
  const double r = half / std::sin(std::fabs(h));
  // For half a circle radius and half chord are equal, and rounding can push the difference just
  // below zero. The clamp keeps the square root from giving NaN.
  double l = std::sqrt(std::max(0.0, r * r - half * half));
  // Beyond half a turn the centre changes to the other side of the chord.
  if (std::fabs(h) > M_PI / 2)
    l = -l;
  cx = (double(x1) + x2) / 2 + (c == 0 ? 0 : l * s * (double(y1) - y2) / c);
  cy = (double(y1) + y2) / 2 + (c == 0 ? 0 : l * s * (double(x2) - x1) / c);
  if (radius)
    *radius = r;
}

void oWire::GetArcAngles(double& start, double& end, double* radius) const
{
  // A straight wire reports zero for both angles and for the radius, so this can be called on a
  // wire of either kind, unlike GetArcCenter.
  if (!IsArc()) {
    start = end = 0;
    if (radius)
      *radius = 0;
    return;
  }
  double cx, cy, r;
  GetArcCenter(cx, cy, &r);
  start = AngleOfVector(x1 - cx, y1 - cy);
  end = AngleOfVector(x2 - cx, y2 - cy);
  if (end == start)
    end += 2 * M_PI;
  // The angles are handed out counter-clockwise whichever way the wire runs. A clockwise arc from
  // 90 to 0 degrees becomes 0 to 90, while a counter-clockwise one from 90 to 0 becomes 90 to 360.
  // Callers may therefore treat end - start as the sweep and needn't look at the curve's sign.
  if (curve < 0)
    std::swap(start, end);
  if (end < start)
    end += 2 * M_PI;
  if (radius)
    *radius = r;
}

void oWire::GetArcAnglesDegrees(double& start, double& end) const
{
  // Unlike GetArcAngles this has no way out for a straight wire, so the caller must have checked
  // IsArc.
  double cx, cy;
  GetArcCenter(cx, cy);
  GetArcAnglesDeg(x1, y1, x2, y2, cx, cy, IsCounterClockwise(), start, end, nullptr);
}

double oWire::GetDirection() const
{
  // The direction runs from the first to the second end; for an arc it is that of the chord.
  return AngleOfVectorDeg(double(x2) - x1, double(y2) - y1);
}

double oWire::GetLength() const
{
  // Coinciding ends count as no length even when a curve is stored.
  if (x1 == x2 && y1 == y2)
    return 0;
  if (IsArc()) {
    double cx, cy, r, start, end;
    GetArcCenter(cx, cy, &r);
    GetArcAnglesDeg(x1, y1, x2, y2, cx, cy, IsCounterClockwise(), start, end, nullptr);
    // Sweep in radians times radius: 90 degrees on a radius of 70.71 gives about 111.07.
    return (end - start) * M_PI / 180 * r;
  }
  return VectorLength(double(x2) - x1, double(y2) - y1);
}

int32_t oWire::GetDistanceTo(int32_t x, int32_t y) const
{
  // Wires without a curve are measured to the segment. The rest handles arcs: a point within the
  // sweep is measured to the circle, but never farther than to the nearer end.
  if (!IsArc())
    return DistancePointSegment(x1, y1, x2, y2, x, y);
  const int32_t d1 = int32_t(VectorLength(double(x) - x1, double(y) - y1));
  const int32_t d2 = int32_t(VectorLength(double(x) - x2, double(y) - y2));
  const int32_t m = std::min(d1, d2);
  if (m == 0)
    return 0;
  double cx, cy, r, start, end;
  GetArcCenter(cx, cy, &r);
  ::GetArcAngles(x1, y1, x2, y2, cx, cy, IsCounterClockwise(), start, end, nullptr, false);
  double a = AngleOfVector(x - cx, y - cy);
  // The sweep can run past a full turn, for example from 300 to 400 degrees. A point at 20 degrees
  // is lifted to 380 so that it compares correctly.
  if (a < start)
    a += 2 * M_PI;
  if (a < start || a > end)
    return m;
  const double cxt = std::trunc(cx), cyt = std::trunc(cy);
  // For the arc from (0,0) to (100,0) about (50,50), the point (50,-10) is 60 from the centre and
  // the radius rounds to 71, which gives 11. The nearer end is 50 away, so 11 is returned.
  const int64_t toArc =
      std::llabs(int64_t(std::trunc(std::sqrt((x - cxt) * (x - cxt) + (y - cyt) * (y - cyt)))) - RoundToInt(r));
  return int32_t(std::min<int64_t>(toArc, m));
}

int oWire::GetEndAt(int32_t x, int32_t y) const
{
  // The match is exact, without tolerance. If both ends coincide the first one is reported.
  if (x == x1 && y == y1)
    return 0;
  if (x == x2 && y == y2)
    return 1;
  return -1;
}

bool oWire::IsNearerToSecondEnd(tPoint p) const
{
  // Both distances are cut to whole units and compared strictly, so a tie goes to the first end.
  return int64_t(VectorLength(double(p.x) - x2, double(p.y) - y2)) <
         int64_t(VectorLength(double(p.x) - x1, double(p.y) - y1));
}

bool oWire::GetOtherEnd(tPoint p, tPoint& other) const
{
  if (p == OneEnd()) {
    other = OtherEnd();
    return true;
  }
  if (p == OtherEnd()) {
    other = OneEnd();
    return true;
  }
  // The output keeps its old value when the point is neither end, so the result has to be checked
  // before it is used.
  return false;
}

bool oWire::GetCommonEnd(const oWire* other, tPoint& common) const
{
  if (layer != other->layer)
    return false;
  // The own first end is tried first; if two wires share both ends, that is the one reported.
  for (const tPoint mine : {OneEnd(), OtherEnd()})
    if (mine == other->OneEnd() || mine == other->OtherEnd()) {
      common = mine;
      return true;
    }
  return false;
}

// Gives a vector that points out of the wire at the chosen end. Its length is the chord for a
// straight wire and about the radius for an arc, so only the direction can be compared between
// wires.
tPoint oWire::GetEndTangent(int end) const
{
  if (end != 0 && end != 1)
    return tPoint();
  if (!IsArc())
    return end == 0 ? tPoint(x1 - x2, y1 - y2) : tPoint(x2 - x1, y2 - y1);
  double cx, cy;
  GetArcCenter(cx, cy);
  // The tangent is the radius vector turned by a quarter. For the counter-clockwise arc from (0,0)
  // to (100,0) about (50,50) the first end gives (-50,50) and the second (50,50), both leading
  // away from the arc.
  const double s = IsCounterClockwise() ? -1 : 1;
  if (end == 0)
    return tPoint(TruncToInt((cy - y1) * s), TruncToInt((x1 - cx) * s));
  return tPoint(TruncToInt((y2 - cy) * s), TruncToInt((cx - x2) * s));
}

double oWire::GetCircleThrough(tPoint through, double& cx, double& cy) const
{
  constexpr double Limit = 640000000.0;
  // The centre is cleared first and set again only on success, so a return of 0 comes with a
  // centre of (0,0).
  cx = cy = 0;
  const double ax = x1, ay = y1, bx = x2, by = y2, px = through.x, py = through.y;
  // Four times the signed area of the triangle of both ends and the point. It is zero when they
  // lie on one line or two of them coincide; no circle exists then. For (0,0), (100,0) and (50,50)
  // it is 10000, and the centre comes out as (50,0) with radius 50.
  const double d = 2 * (ax * (by - py) + bx * (py - ay) + px * (ay - by));
  if (d == 0)
    return 0;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, p2 = px * px + py * py;
  const double ux = (a2 * (by - py) + b2 * (py - ay) + p2 * (ay - by)) / d;
  const double uy = (a2 * (px - bx) + b2 * (ax - px) + p2 * (bx - ax)) / d;
  const double radius = std::hypot(ax - ux, ay - uy);
  // Points almost on one line give a huge circle. One whose radius or centre passes the limit is
  // refused like a straight line.
  if (!std::isfinite(radius) || radius > Limit || std::fabs(ux) > Limit || std::fabs(uy) > Limit)
    return 0;
  cx = ux;
  cy = uy;
  return radius;
}

// Returns bits: 1 for the first end, 2 for the second, and 3 for both when the point is nearer the
// middle. MarkAtPoint reads them bit by bit and takes 3 as a grip on the middle.
int oWire::GetPickedEnds(int32_t x, int32_t y) const
{
  tPoint middle;
  if (IsArc() && !(x1 == x2 && y1 == y2)) {
    double cx, cy, r;
    GetArcCenter(cx, cy, &r);
    // The arc's point on the bisector of its chord.
    const double mx = (double(x1) + x2) / 2, my = (double(y1) + y2) / 2;
    // The arc's middle is found by going from the centre through the chord's middle out to the
    // radius.
    double dx = mx - cx, dy = my - cy;
    double length = std::sqrt(dx * dx + dy * dy);
    // On a half circle the centre is the chord's middle, so that direction has no length and can't
    // be normalised. It is built from the chord instead.
    if (length == 0) {
      // A half circle: a counter-clockwise one bulges to the right of its chord.
      dx = double(y2) - y1;
      dy = double(x1) - x2;
      length = std::sqrt(dx * dx + dy * dy);
      if (curve < 0)
        dx = -dx, dy = -dy;
    } else if (std::fabs(curve) > 180000000) {
      // Over half a turn the arc's middle lies on the far side of the centre from the chord.
      dx = -dx, dy = -dy;
    }
    middle = tPoint(RoundToInt(cx + dx / length * r), RoundToInt(cy + dy / length * r));
  } else {
    middle = tPoint(int32_t((int64_t(x1) + x2) / 2), int32_t((int64_t(y1) + y2) / 2));
  }
  const int64_t d1 = int64_t(VectorLength(double(x) - x1, double(y) - y1));
  const int64_t d2 = int64_t(VectorLength(double(x) - x2, double(y) - y2));
  const int64_t dm = int64_t(VectorLength(double(x) - middle.x, double(y) - middle.y));
  const int64_t n = std::min(d1, d2);
  // An end is picked when it is at most about a third as far away as the middle. On a straight
  // wire from 0 to 100, a point at 12 gives 12 <= (12 + 38) / 4 and picks the first end; at 13 the
  // test 13 <= 12 fails and the middle is taken.
  if (n <= (n + dm) / 4)
    return d2 < d1 ? 2 : 1;
  // For a wire without length only the second end is reported, so it can still be pulled open.
  return Empty() ? 2 : 3;
}

// Works on the straight line between the ends; a curve isn't taken into account. The result lies
// on that line up to rounding, and between the ends.
tPoint oWire::GetNearestPoint(tPoint point, bool snap, int gridFlags) const
{
  // The longer axis serves as the parameter along the line. That keeps the division in pointAt
  // away from zero: a wire of zero length has already returned at the comparison with the low end.
  const bool yMajor = std::llabs(int64_t(x2) - x1) < std::llabs(int64_t(y2) - y1);
  const auto major = [yMajor](tPoint p) { return yMajor ? p.y : p.x; };
  tPoint low = OneEnd(), high = OtherEnd();
  if (major(high) < major(low))
    std::swap(low, high);
  // The foot of the perpendicular.
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 == 0 ? 0 : ((double(point.x) - x1) * dx + (double(point.y) - y1) * dy) / length2;
  const tPoint foot(RoundToInt(x1 + t * dx), RoundToInt(y1 + t * dy));
  // A foot beyond an end, or exactly on it, gives that end. Ends are returned as they are, even
  // off the grid.
  if (major(foot) <= major(low))
    return low;
  if (major(foot) >= major(high))
    return high;
  if (!snap)
    return foot;
  cGridSnap grid;
  if (const oDrawing* drawing = GetOwnerDrawing())
    grid.SetFromGrid(drawing->GetGrid());
  const int modifiers = (gridFlags & 0x8000000) ? kmAlt : 0;
  const int32_t g = RoundToInt(grid.GetStep(modifiers));
  // Without a usable grid step there is nothing to snap to, and the loops below couldn't advance.
  if (g <= 0)
    return foot;
  // Candidates are sought at most one grid step from the foot and within the wire.
  const int64_t lowest = std::max<int64_t>(int64_t(major(foot)) - g, major(low));
  const int64_t highest = std::min<int64_t>(int64_t(major(foot)) + g, major(high));
  tPoint best = foot;
  // Starting at one grid step, a candidate is accepted only if it is nearer than that. If none is,
  // the foot itself is returned, off the grid.
  int64_t bestDistance = g;
  const auto pointAt = [&](int32_t m) {
    // The point of the line whose major coordinate is m.
    if (yMajor)
      return tPoint(RoundToInt(x1 + (double(m) - y1) * dx / dy), m);
    return tPoint(m, RoundToInt(y1 + (double(m) - x1) * dy / dx));
  };
  const auto consider = [&](tPoint p) {
    const int64_t distance = int64_t(VectorLength(double(p.x) - foot.x, double(p.y) - foot.y));
    if (distance < bestDistance) {
      best = p;
      bestDistance = distance;
    }
  };
  // Walks the grid lines in both directions from the foot, the second walk starting at 1 so that
  // the foot's own line isn't tried twice.
  for (int direction : {-1, 1}) {
    for (int k = direction < 0 ? 0 : 1;; k += direction) {
      const int32_t m = grid.SnapCoordinate(int32_t(int64_t(major(foot)) + int64_t(k) * g), modifiers);
      if (m < lowest || m > highest)
        break;
      const tPoint p = pointAt(m);
      const int32_t other = yMajor ? p.x : p.y;
      // A grid line of the major axis is no help unless the wire crosses it on a line of the other
      // axis too. On a 100 grid at the origin, a wire from (0,0) to (1000,500) with its foot at
      // (430,215) accepts (400,200); (500,250) is off the grid and the next line, 600, is outside
      // the window.
      if (grid.SnapCoordinate(other, modifiers) == other) {
        consider(p);
        break;
      }
    }
  }
  // The ends compete with the grid points, so a near end wins over a farther grid point.
  for (const tPoint end : {low, high})
    if (major(end) >= lowest && major(end) <= highest)
      consider(end);
  return best;
}

bool oWire::Intersect(const oWire* other, std::vector<tPoint>* points) const
{
  // The other wire has to be straight; this one may be an arc. Two arcs are reported as not
  // meeting. Found points are appended, so the caller's list isn't emptied here.
  if (other->IsArc())
    return false;
  const double ax = other->x1, ay = other->y1, bx = other->x2, by = other->y2;
  if (!IsArc()) {
    const double rx = double(x2) - x1, ry = double(y2) - y1;
    const double sx = bx - ax, sy = by - ay;
    const double denominator = rx * sy - ry * sx;
    // Zero means the wires are parallel or one has no length. Wires lying on top of each other
    // also come out as not crossing.
    if (denominator == 0)
      return false;
    const double t = ((ax - x1) * sy - (ay - y1) * sx) / denominator;
    const double u = ((ax - x1) * ry - (ay - y1) * rx) / denominator;
    // t runs along this wire and u along the other, 0 to 1 each. The limits are included, so
    // touching at an end counts.
    if (t < 0 || t > 1 || u < 0 || u > 1)
      return false;
    if (points)
      points->push_back(tPoint(TruncToInt(x1 + t * rx), TruncToInt(y1 + t * ry)));
    return true;
  }
  double cx, cy, r, start, end;
  GetArcCenter(cx, cy, &r);
  GetArcAngles(start, end);
  std::vector<std::pair<double, double>> candidates;
  const double dx = bx - ax, dy = by - ay;
  const double a = dx * dx + dy * dy;
  // The other wire is a single point here. It meets the circle if it is less than half a unit away
  // from it.
  if (a == 0) {
    if (std::fabs(VectorLength(ax - cx, ay - cy) - r) < 0.5)
      candidates.push_back({ax, ay});
  } else {
    // Puts the other line into the circle's equation and solves for the position along it. A
    // negative discriminant means the line misses the circle.
    const double b = 2 * (dx * (ax - cx) + dy * (ay - cy));
    const double c = (ax - cx) * (ax - cx) + (ay - cy) * (ay - cy) - r * r;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0)
      return false;
    const double root = std::sqrt(discriminant);
    candidates.push_back({ax + dx * (-b - root) / (2 * a), ay + dy * (-b - root) / (2 * a)});
    // A line that just touches the circle has a single solution, and adding the second would
    // report the point twice.
    if (discriminant > 0)
      candidates.push_back({ax + dx * (-b + root) / (2 * a), ay + dy * (-b + root) / (2 * a)});
  }
  bool found = false;
  for (const auto& p : candidates) {
    const tPoint q(TruncToInt(p.first), TruncToInt(p.second));
    // The line was treated as endless, so points beyond its ends are dropped. The vectors from the
    // point to both ends face opposite ways only between them: on a wire from 0 to 100 the point
    // 120 gives (-120) * (-20) = 2400 and is skipped.
    const double dot = (ax - q.x) * (bx - q.x) + (ay - q.y) * (by - q.y);
    if (dot > 0)
      continue;
    // The point is on the circle and on the other wire; it must still lie within this arc's sweep.
    double angle = AngleOfVector(q.x - cx, q.y - cy);
    if (angle < start)
      angle += 2 * M_PI;
    if (angle < start || angle > end)
      continue;
    found = true;
    if (points)
      points->push_back(q);
  }
  return found;
}

// Turns the arc into straight steps of equal angle. Both stored ends are used unchanged, so the
// polyline joins neighbouring wires exactly.
std::vector<tPoint> oWire::GetArcPolyline(int segmentsPerCircle, const cTransformation* transformation) const
{
  std::vector<tPoint> points{OneEnd()};
  const double step = 2 * M_PI / segmentsPerCircle;
  const double a = GetCurveRadians();
  // With 36 segments to the circle the step is 10 degrees. An arc of 95 degrees gets k = 10: nine
  // points at 10 to 90 degrees and a last, shorter piece of 5 degrees. A sweep of one step or less
  // leaves just the two ends.
  const int k = int(std::ceil(std::fabs(a) / step));
  if (k > 1) {
    double cx, cy;
    GetArcCenter(cx, cy);
    const double tx = std::trunc(cx), ty = std::trunc(cy);
    const double dx = x1 - tx, dy = y1 - ty;
    for (int i = 1; i < k; ++i) {
      // Turns the first end about the centre by whole steps, backwards for a clockwise arc.
      // Starting from the first end each time keeps rounding from adding up along the arc.
      const double t = (a < 0 ? -1 : 1) * i * step;
      points.push_back(tPoint(RoundToInt(dx * std::cos(t) - dy * std::sin(t)) + int32_t(tx),
                              RoundToInt(dx * std::sin(t) + dy * std::cos(t)) + int32_t(ty)));
    }
  }
  points.push_back(OtherEnd());
  if (transformation)
    for (tPoint& p : points)
      p = transformation->TransformPoint(p);
  return points;
}

void oWire::GetArcThroughPoint(int32_t x, int32_t y, double& cx, double& cy, double& radius, int& direction) const
{
  // The centre: where the bisectors of first end - point and second end - point meet.
  const double ax = x1, ay = y1, bx = x2, by = y2;
  const double d = 2 * (ax * (y - by) + x * (by - ay) + bx * (ay - y));
  // These values mean no arc, and they stay if the points are on one line or the circle is too
  // large. In the first case the centre isn't written at all, so callers shouldn't read it while
  // the radius is 0.
  radius = 0;
  direction = 2;
  if (d == 0)
    return;
  const double a2 = ax * ax + ay * ay, p2 = double(x) * x + double(y) * y, b2 = bx * bx + by * by;
  cx = std::round((a2 * (y - by) + p2 * (by - ay) + b2 * (ay - y)) / d);
  cy = std::round((a2 * (bx - x) + p2 * (ax - bx) + b2 * (x - ax)) / d);
  const double r = VectorLength(ax - cx, ay - cy);
  if (r > CoordinateLimit || std::fabs(cx) > CoordinateLimit || std::fabs(cy) > CoordinateLimit)
    return;
  radius = r;
  // A counter-clockwise arc bulges to the right of its chord, so a point on the left needs a
  // clockwise one, code 0.
  direction = Orientation(OneEnd(), OtherEnd(), tPoint(x, y)) > 0 ? 0 : 1;
}

// Computes where the wire is while a move is going on, without changing it. In the marks, 0x10
// lets the first end follow, 0x20 the second and 0x40 the bend; without marks the whole wire is
// transformed. A radius of 0 tells Draw and TransformUndoable that the result is straight.
void oWire::GetDrawGeometry(const cTransformation& transformation, int32_t& ax1, int32_t& ay1, int32_t& ax2,
                            int32_t& ay2, double& cx, double& cy, double& radius, bool& counterClockwise) const
{
  const uint32_t marks = GetFlags() & 0xF0;
  const bool mirrors = transformation.rotation.IsMirrored();
  // A mirrored arc runs the other way round.
  counterClockwise = (curve >= 0) != mirrors;
  ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  cx = cy = radius = 0;
  if (marks & 0x40) {
    // The grip follows the cursor only: a turn of the move leaves the bend where it is.
    int32_t mx, my;
    GetCenter(mx, my);
    int direction;
    GetArcThroughPoint(TruncToInt(double(mx) + transformation.offsetX),
                       TruncToInt(double(my) + transformation.offsetY), cx, cy, radius, direction);
    // The arc has to pass through the grip, so the grip's side of the chord decides the
    // direction, not the old curve.
    counterClockwise = direction == 1;
    return;
  }
  const bool first = !marks || (marks & 0x10);
  const bool second = !marks || (marks & 0x20);
  if (first)
    transformation.TransformPoint(x1, y1, ax1, ay1);
  if (second)
    transformation.TransformPoint(x2, y2, ax2, ay2);
  if (!IsArc() || (x1 == x2 && y1 == y2))
    return;
  double ocx, ocy, r;
  GetArcCenter(ocx, ocy, &r);
  // When just one end follows, the arc can't be carried over rigidly. Its old centre and radius
  // are fitted to the new chord instead.
  if (marks && !(first && second)) {
    cx = ocx, cy = ocy, radius = r;
    ScaleArcToEnds(tPoint(ax1, ay1), tPoint(ax2, ay2), cx, cy, mirrors, radius);
    return;
  }
  // Both ends moved alike, so the centre moves with them and the radius stays.
  transformation.TransformPointF(ocx, ocy, cx, cy);
  radius = r;
}

// Scales the arc with its chord so that the sweep stays the same. An arc from (0,0) to (100,0)
// about (50,50) whose end moves to (200,0) gets the factor 2: the centre is then 100 from the
// chord, at (100,100), and the radius 70.71 becomes 141.
void oWire::ScaleArcToEnds(tPoint newStart, tPoint newEnd, double& cx, double& cy, bool mirrored,
                           double& radius) const
{
  const double ox = double(x2) - x1, oy = double(y2) - y1;
  const double oldChord = std::sqrt(ox * ox + oy * oy);
  const double nx = double(newEnd.x) - newStart.x, ny = double(newEnd.y) - newStart.y;
  const double newChord = std::sqrt(nx * nx + ny * ny);
  // Without an old chord there is no scale, and centre and radius stay as they came in.
  if (oldChord == 0)
    return;
  const double factor = newChord / oldChord;
  // Positive on the left of the chord's direction.
  double distance = (ox * (cy - y1) - oy * (cx - x1)) / oldChord * factor;
  distance = std::max<double>(-CoordinateLimit, std::min<double>(CoordinateLimit, distance));
  if (mirrored)
    distance = -distance;
  radius = std::round(radius * factor);
  cx = (double(newStart.x) + newEnd.x) / 2;
  cy = (double(newStart.y) + newEnd.y) / 2;
  // The ends have met: the chord has no direction any more, the centre is that point and the
  // radius has become 0, which callers read as straight.
  if (newChord == 0)
    return;
  cx += -ny / newChord * distance;
  cy += nx / newChord * distance;
}

bool ComputeArcCenter(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double degrees, int32_t& cx, int32_t& cy,
                      bool& counterClockwise)
{
  // The test is written as a negated comparison so that NaN is refused too. The outputs aren't set
  // when this returns false.
  if (degrees == 0 || !(std::fabs(degrees) < 360))
    return false;
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double chord = std::sqrt(dx * dx + dy * dy);
  // The radius carries the sign of the sweep, and the direction is read from it. At 90 degrees on
  // a chord of 100 it is 70.71, at -90 it is -70.71.
  double r = chord / (2 * std::sin(degrees * M_PI / 360));
  r = std::max<double>(-CoordinateLimit, std::min<double>(CoordinateLimit, r));
  counterClockwise = r >= 0;
  const double half = chord / 2;
  double l = std::sqrt(std::max(0.0, r * r - half * half));
  // The centre lies left of the chord for a counter-clockwise arc below half a turn.
  if ((r < 0) != (std::fabs(degrees) >= 180))
    l = -l;
  const double mx = (double(x1) + x2) / 2, my = (double(y1) + y2) / 2;
  const double nx = chord == 0 ? 0 : -dy / chord, ny = chord == 0 ? 0 : dx / chord;
  cx = RoundToInt(mx + nx * l);
  cy = RoundToInt(my + ny * l);
  return true;
}

// ---------------------------------------------------------------------------------------
// Object interface

bool oWire::IsLocked() const
{
  if (locked)
    return true;
  // An edge is also locked through its polygon. SetLocked refuses to lock an edge by itself.
  return Parent() && Parent()->ToPolygon() && Parent()->IsLocked();
}

bool oWire::Empty() const
{
  // An airwire without length is a real object: its extent names two layers to be joined at one
  // point. A wire of another kind with coinciding ends is empty, and TransformUndoable removes it
  // unless told to keep it.
  return layer == 0 || (x1 == x2 && y1 == y2 && !IsAirWire());
}

bool oWire::Equals(const oAny* other) const
{
  const oWire* wire = other ? other->ToWire() : nullptr;
  // Lock, route mark and group references aren't compared, so wires that differ in these alone are
  // equal.
  return wire && curve == wire->curve && x1 == wire->x1 && y1 == wire->y1 && x2 == wire->x2 &&
         y2 == wire->y2 && width == wire->width && extent == wire->extent && cap == wire->cap &&
         style == wire->style && layer == wire->layer;
}

void oWire::Exchange(oAny* other)
{
  oWire* wire = other->ToWire();
  if (!wire)
    return;
  // The copy has to be taken first, because the next line overwrites this wire. If the other
  // object isn't a wire nothing is exchanged.
  oWire saved(*this);
  CopyFrom(*wire);
  wire->CopyFrom(saved);
}

cBox oWire::GetExtent() const
{
  const int32_t w = width / 2;
  cBox box;
  if (IsArc() && !(x1 == x2 && y1 == y2)) {
    double cx, cy, r, start, end;
    GetArcCenter(cx, cy, &r);
    GetArcAngles(start, end);
    const double ro = r + w, ri = std::max(r - w, 0.0);
    if (cap == 1) {
      // A round cap reaches half the width around its end in all directions.
      box.IncludeCircle(x1, y1, w);
      box.IncludeCircle(x2, y2, w);
    } else {
      // A flat end is a straight edge across the track. Its two corners, on the inner and outer
      // radius, bound it.
      for (double angle : {start, end})
        for (double radius : {ro, ri})
          box.Unite(cBox(TruncToInt(cx + RoundToInt(std::cos(angle) * radius)),
                         TruncToInt(cy + RoundToInt(std::sin(angle) * radius)),
                         TruncToInt(cx + RoundToInt(std::cos(angle) * radius)),
                         TruncToInt(cy + RoundToInt(std::sin(angle) * radius))));
    }
    // An arc reaches farthest out where it crosses an axis direction. Eight quarter turns are
    // tried because the end angle may pass 360 degrees. For an arc from 225 to 315 degrees only
    // 270 lies between them, which adds the lowest point, the outer radius below the centre.
    for (int i = 0; i < 8; ++i) {
      const double o = i * M_PI / 2;
      if (end <= o)
        break;
      if (start < o) {
        const int32_t px = TruncToInt(i % 4 == 0 ? cx + ro : i % 4 == 2 ? cx - ro : cx);
        const int32_t py = TruncToInt(i % 4 == 1 ? cy + ro : i % 4 == 3 ? cy - ro : cy);
        box.Unite(cBox(px, py, px, py));
      }
    }
    return box;
  }
  if (IsZeroLengthAirWire()) {
    // The reach of the cross that Draw makes for such an airwire: 162560 to the line's end plus
    // half its width, 32512, is 195072. Both have to change together.
    box.IncludeCircle(x1, y1, 195072);
    return box;
  }
  box.Set(x1, y1, x2, y2);
  box.Inflate(w);
  return box;
}

bool oWire::MayRunAlongAnAxis() const
{
  // Slopes up to 0.0176 (1.008 degrees) from an axis: the direction test then decides
  // on the angle itself, with room for its rounding on either side of 1 degree and of
  // the axis.
  const double dx = std::fabs(double(x2) - x1), dy = std::fabs(double(y2) - y1);
  return std::min(dx, dy) <= 0.0176 * std::max(dx, dy);
}

cBox oWire::GetBoundingBox() const
{
  const uint32_t flags = GetFlags();
  const uint32_t ends = flags & 0x30;
  // While the bend or one end of an arc is dragged, its radius and centre change with the cursor
  // and can't be bounded from the stored geometry, so the whole drawing area is returned.
  if ((flags & 0x40) || (IsArc() && (ends == 0x10 || ends == 0x20)))
    return DrawingArea;
  cBox box;
  // With this flag the ARC command can show the full circle, so the box has to hold all of it and
  // not just the stored arc.
  if (IsArc() && (flags & 0x2000)) {
    double cx, cy, r;
    GetArcCenter(cx, cy, &r);
    box.IncludeCircle(TruncToInt(cx), TruncToInt(cy), RoundToInt(r + width / 2));
  } else {
    box = GetExtent();
  }
  // Room for the signal name that the screen writes on wide tracks along an axis. A
  // wire well away from every axis is settled by its ends alone, without its angle or
  // the way up to the window.
  if (OptionVariables.signalNamesOnTraces && MayRunAlongAnAxis())
    if (const cDrawWindow* window = GetDrawWindow())
      if (AnyPlotDevice* device = window->GetDisplayDevice())
        if (device->IsScreenMode() && int64_t(width) > 3 * int64_t(device->GetMinTextSize()) &&
            std::fmod(GetDirection(), 90.0) < 1.0)
          box.Inflate(int32_t(0.15 * width));
  return box;
}

void oWire::GetCenter(int32_t& x, int32_t& y) const
{
  // The sum is formed in 64 bits, since two large coordinates together could exceed 32.
  x = int32_t((int64_t(x1) + x2) / 2);
  y = int32_t((int64_t(y1) + y2) / 2);
  // Only a wire taking part in a move turns about an end or about its arc's middle.
  const uint32_t marks = GetFlags() & 0xF0;
  if (!marks)
    return;
  if ((marks & 0x30) == 0x10) {
    x = x1, y = y1;
    return;
  }
  if ((marks & 0x30) == 0x20) {
    x = x2, y = y2;
    return;
  }
  if (IsArc() && !(x1 == x2 && y1 == y2)) {
    double cx, cy, r, start, end;
    GetArcCenter(cx, cy, &r);
    GetArcAngles(start, end);
    // The point in the middle of the sweep, which is where the bend grip sits. GetDrawGeometry
    // adds the move's offset to it to find the point the bent arc must pass through.
    const double middle = (start + end) / 2;
    x = TruncToInt(cx + RoundToInt(std::cos(middle) * r));
    y = TruncToInt(cy + RoundToInt(std::sin(middle) * r));
  }
}

// Changes the fields directly, without undo; TransformUndoable is the recorded way. It ignores
// marks and transforms both ends.
bool oWire::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  transformation->TransformPoint(x1, y1);
  transformation->TransformPoint(x2, y2);
  if (transformation->rotation.IsMirrored()) {
    // The layer's counterpart on the other side comes from the settings. Without them the wire is
    // mirrored but keeps its layer.
    if (const cDrawingSettings* settings = GetDrawingSettings())
      layer = settings->GetLayerInfo().mirror[layer & 0xFF];
    // Mirroring turns a counter-clockwise arc into a clockwise one. With the old sign it would
    // bulge to the wrong side.
    curve = -curve;
  }
  return true;
}

bool oWire::ConnectsAt(int32_t x, int32_t y, int aLayer) const
{
  // A wire connects at its exact ends, not along its length.
  if (GetEndAt(x, y) < 0)
    return false;
  if (aLayer == 17 || aLayer == 0)
    return true;
  // An airwire has no copper layer of its own, so it answers for layers 1 to 16.
  if (IsAirWire())
    return aLayer >= 1 && aLayer <= 16;
  return aLayer == layer || aLayer == WireKinds::UnroutedLayer;
}

bool oWire::IsConnectedTo(const oAny* object) const
{
  if (const oWire* wire = object ? object->ToWire() : nullptr) {
    tPoint common;
    return wire->layer == layer && GetCommonEnd(wire, common);
  }
  if (object && (object->ToVia() || object->ToJunction() || object->ToLabel())) {
    // A via's stop mask makes it answer for mask layers too; only its copper span counts.
    if (const oVia* via = object->ToVia()) {
      if (!via->SpansLayer(layer))
        return false;
    } else if (object->ToJunction() && !object->IsOnLayer(layer)) {
      return false;
    }
    // For these objects the centre has to fall exactly on one of the wire's ends.
    int32_t x = 0, y = 0;
    object->GetCenter(x, y);
    return GetEndAt(x, y) >= 0;
  }
  return false;
}

bool oWire::GetThermalSpokePoint(int& state, int32_t& x, int32_t& y, int aLayer) const
{
  if (aLayer != layer)
    return false;
  // Hands out one end per call. State 1 gives the first end and becomes 2, state 2 gives the
  // second end and becomes 0, and another value ends with false. On a foreign layer the state
  // isn't touched, so the caller must stop on false as well.
  if (state == 1) {
    x = x1, y = y1;
    state = 2;
    return true;
  }
  if (state == 2) {
    x = x2, y = y2;
    state = 0;
    return true;
  }
  state = 0;
  return false;
}

cLayerSet oWire::GetSupportedProperties() const
{
  cLayerSet kinds;
  // The numbers are the kinds CanChangeProperty decides on. 61 has no case there, so for it the
  // owner is asked.
  for (int kind : {0, 1, 2, 3, 61, 69, 72, 76})
    kinds.Insert(kind);
  return kinds;
}

cLayerSet oWire::GetContextCommands() const
{
  cLayerSet codes;
  for (int code : {46, 48, 50, 58, 74, 80, 84, 86, 92, 105, 126, 134, 146})
    codes.Insert(code);
  return codes;
}

// ---------------------------------------------------------------------------------------
// XML

void oWire::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<wire" << m2s("x1", x1) << m2s("y1", y1) << m2s("x2", x2) << m2s("y2", y2)
         << m2s("width", width) << XmlIntAttribute("layer", layer);
  if (style != 0 && style <= 3)
    writer << XmlEnumAttributeFromTable("style", style, WireStyleNames, 0);
  if (IsArc()) {
    // Stored in millionths of a degree, written in degrees: 90000000 becomes 90. The cap goes with
    // it, so that of a straight wire isn't saved.
    writer << XmlRealAttributeDefault("curve", curve * 1e-6, 0);
    writer << XmlEnumAttributeFromTable("cap", cap == 0 ? 0 : 1, WireCapNames, 1);
  }
  // ReadXmlWire accepts an extent on airwires and drops it elsewhere, so it is written for them
  // alone.
  if (IsAirWire() && IsValidViaSpan(extent))
    writer << XmlStringAttribute("extent", FormatViaSpan(extent));
  // Reads the wire's own field and not IsLocked, which would also be true for the edges of a
  // locked polygon.
  if (locked && !IsAirWire() && !writer.Omits(xoLocked)) {
    writer << XmlBoolAttribute("locked", 1, 0);
    writer.SetUsed(xuLocked);
  }
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  writer << "/>\n";
}

// Returns the new wire, or null after deleting it when it has no valid layer or is an arc without
// length. With an owner the wire is inserted there; without one the caller has to take care of it.
oWire* oWire::ReadXmlWire(cXmlReadContext& context, oAny* owner)
{
  // The owner is known from the start, since AllowsLayer and IsAirWire depend on it, but the wire
  // is inserted only after the checks at the end.
  oWire* wire = new oWire(owner);
  QString groupRefs;
  QString curveText;
  bool curveBroken = false;
  ReadXmlAttributes(context, [&](const QString& name, const QString& value, bool& valid) {
    int number = 0;
    if (IsXmlName(name, "x1") || IsXmlName(name, "y1") || IsXmlName(name, "x2") ||
        IsXmlName(name, "y2")) {
      valid = ParseXmlCoordinate(value, number);
      if (valid) {
        if (IsXmlName(name, "x1"))
          wire->SetX1(number);
        else if (IsXmlName(name, "y1"))
          wire->SetY1(number);
        else if (IsXmlName(name, "x2"))
          wire->SetX2(number);
        else
          wire->SetY2(number);
      }
    } else if (IsXmlName(name, "layer")) {
      // While the wire still has layer 0, a net or bus segment accepts just its own layer. A
      // refused number leaves 0, and the check after the loop then drops the wire.
      valid = ParseXmlInt(value, number) && wire->AllowsLayer(number);
      if (valid)
        wire->layer = number;
    } else if (IsXmlName(name, "width")) {
      valid = ParseXmlSize(value, wire->width, WireKinds::MaxWireWidth);
    } else if (IsXmlName(name, "cap")) {
      valid = ParseXmlEnum(value, WireCapNames, number);
      if (valid)
        wire->cap = number;
    } else if (IsXmlName(name, "style")) {
      valid = ParseXmlEnum(value, WireStyleNames, number);
      if (valid)
        wire->style = number;
    } else if (IsXmlName(name, "curve")) {
      double degrees = 0;
      valid = ParseXmlReal(value, degrees);
      if (valid) {
        // Keeps the value as it was read, for the warnings below; after the reduction it could no
        // longer be shown.
        curveText = XmlRealAttribute("curve", degrees);
        int32_t stored = 0;
        if (ReduceCurve(degrees, stored))
          wire->curve = stored;
        else
          curveBroken = true;
      }
    } else if (IsXmlName(name, "extent")) {
      const cViaSpan span = ParseViaSpan(value);
      valid = IsValidViaSpan(span);
      if (valid)
        wire->extent = span;
    } else if (IsXmlName(name, "locked")) {
      bool on = false;
      valid = ParseXmlBool(value, on);
      if (valid)
        wire->locked = on;
    } else if (IsXmlName(name, "grouprefs")) {
      valid = ParseXmlString(value, groupRefs);
    } else {
      return false;
    }
    return true;
  });
  // Done before the checks, so the early returns below don't have to do it.
  context.SkipXmlElement();
  // Rules that join several attributes are tested from here on, because the attributes may come in
  // any order.
  if (wire->layer == 0) {
    context.ReportXmlInvalidAttribute(QStringLiteral("layer"));
    delete wire;
    return nullptr;
  }
  if (wire->x1 == wire->x2 && wire->y1 == wire->y2) {
    // Coinciding ends with a curve leave the circle undefined, so the wire is given up. A straight
    // one without length is kept.
    if (wire->IsArc() || curveBroken) {
      GoogleAnalytics::Instance().SendException(QStringLiteral("oWire-ParseXml-ZeroLengthArc"), false);
      delete wire;
      return nullptr;
    }
    if (!wire->IsAirWire())
      GoogleAnalytics::Instance().SendException(QStringLiteral("oWire-ParseXml-ZeroLength"), false);
  }
  // An airwire has neither width nor style. Values for them are reported and reset rather than
  // making the wire invalid. A valid curve is kept.
  if (wire->IsAirWire()) {
    if (wire->width != 0) {
      context.WarnXmlIgnoredAttribute(m2s("width", wire->width));
      wire->width = 0;
    }
    if (wire->style != 0) {
      context.WarnXmlIgnoredAttribute(XmlEnumAttributeFromTable("style", wire->style, WireStyleNames, -1));
      wire->style = 0;
    }
    if (curveBroken) {
      context.WarnXmlIgnoredAttribute(curveText);
      wire->curve = 0;
    }
  } else {
    if (IsValidViaSpan(wire->extent)) {
      context.WarnXmlIgnoredAttribute(XmlStringAttribute("extent", FormatViaSpan(wire->extent)));
      wire->extent = InvalidViaSpan;
    }
    // Stays 0 for a straight wire, which then passes the test below. That test is negated so that
    // a NaN radius fails it too.
    double radius = 0;
    if (wire->IsArc()) {
      double cx, cy;
      wire->GetArcCenter(cx, cy, &radius);
    }
    // A whole turn, a value that is not a number or a radius beyond the coordinate
    // range: the wire stays straight.
    if (curveBroken || !(radius < 2147483648.0)) {
      context.WarnXmlIgnoredAttribute(curveText);
      wire->curve = 0;
    }
  }
  wire->SetGroupRefsFromNamesAfterLoad(groupRefs);
  // Insertion comes last, so the owner receives a finished wire.
  if (owner)
    owner->Insert(wire, nullptr);
  return wire;
}

// ---------------------------------------------------------------------------------------
// Styles

void cWireStyleProcessor::Run()
{
  // Prepares a counter-clockwise start angle and sweep for EmitPiece. A clockwise arc from 90 to 0
  // degrees first measures 270, then takes its second end as start and 360 - 270 = 90 as sweep.
  if (wire->IsArc()) {
    wire->GetArcCenter(centerX, centerY, &radius);
    startAngle = AngleOfVector(wire->x1 - centerX, wire->y1 - centerY);
    sweep = AngleOfVector(wire->x2 - centerX, wire->y2 - centerY) - startAngle;
    if (sweep < 0)
      sweep += 2 * M_PI;
    if (wire->curve < 0) {
      startAngle = AngleOfVector(wire->x2 - centerX, wire->y2 - centerY);
      sweep = 2 * M_PI - sweep;
    }
  }
  if (wire->style == 0) {
    EmitPiece(0, 1);
    return;
  }
  const double length = wire->IsArc() ? std::fabs(sweep) * radius
                                      : VectorLength(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1);
  // Nothing to divide up, and the fractions below would divide by almost zero.
  if (length < 1) {
    EmitPiece(0, 1);
    return;
  }
  const int64_t w = wire->width;
  int64_t dash, gap;
  int style = wire->style;
  if (style == WireKinds::CutoutStyle) {
    if (CachedOptions.drawUnprocessedPolygonEdgesContinuous) {
      EmitPiece(0, 1);
      return;
    }
    // A dash should cover at least two device pixels. Without a device a single unit is the least.
    int64_t pixels = device ? device->UnscaleX(2) : 1;
    pixels = std::max<int64_t>(1, pixels);
    dash = std::max<int64_t>(w / 4, pixels);
    gap = 2 * std::max<int64_t>(w, pixels);
  } else if (style == 1) {
    // Dash and gap grow with the width but have a lower bound for thin wires: 800000 units are 2.5
    // mm and 480000 are 1.5 mm.
    dash = std::max<int64_t>(5 * w, 800000);
    gap = std::max<int64_t>(3 * w, 480000);
  } else if (style == 2) {
    dash = gap = std::max<int64_t>(2 * w, 320000);
  } else {
    // Every style not handled above is drawn as dash-dot.
    style = 3;
    dash = std::max<int64_t>(5 * w, 800000);
    gap = std::max<int64_t>(4 * w, 480000);
  }
  // Counts the dashes that fit when the last one has no gap after it. Style 1 uses one fewer,
  // which makes its dashes longer.
  const int64_t q = (int64_t(length) + gap) / (dash + gap);
  const int64_t n = style == 1 ? std::max<int64_t>(q, 1) - 1 : std::max<int64_t>(q, 1);
  double m, l;
  if (n >= 2) {
    // The dashes are stretched so that the wire starts and ends with one. In style 2 with width 0
    // and length 3000000, dash and gap are 320000 and n is 5: each dash becomes (3000000 - 4 *
    // 320000) / 5 = 344000 and the four gaps stay 320000.
    m = (length - double(gap) * (n - 1)) / n;
    l = (length - n * m) / (n - 1);
  } else if (style != 1 && length > dash + gap) {
    // One dash by count, yet longer than a dash and a gap: two equal dashes with a gap between
    // them. Style 2 at length 800000 gives 240000, 320000 and 240000.
    l = gap;
    m = (length - gap) / 2;
  } else {
    // Too short for a gap, so the wire is drawn in one piece.
    l = 0;
    m = length;
  }
  // Positions run from 0 to 1 along the wire. A piece that would start within the last two units
  // is rounding residue and isn't emitted.
  const double limit = 1 - 2 / length;
  double p = 0;
  // A piece of fraction f from p; false when it starts beyond the limit.
  const auto take = [&](double f, double& from, double& to) {
    // Also moves p on by the piece, so the loops below add only the gaps. An end past the limit is
    // set to 1, which makes the last dash reach the wire's true end.
    from = p;
    to = p + f;
    p = to;
    if (to > limit)
      to = 1;
    return from <= limit;
  };
  double from, to;
  if (style == 3) {
    // The dot sits in the middle of the gap, with u on both sides. Round caps lengthen each piece
    // by the width, so the dot is cut to a tenth of what remains, at least 2 units; with flat caps
    // it is a third of the gap.
    const double o = wire->cap == 1 ? std::max((l - wire->width) / 10, 2.0) : l / 3;
    const double u = (l - o) / 2 / length;
    while (take(m / length, from, to)) {
      EmitPiece(from, to);
      p += u;
      if (take(o / length, from, to))
        EmitPiece(from, to);
      p += u;
    }
    return;
  }
  while (take(m / length, from, to)) {
    EmitPiece(from, to);
    p += l / length;
  }
}

void cWireStyleProcessor::EmitPiece(double from, double to)
{
  // A temporary on the stack, with the same owner as the wire so that questions about its owner
  // have the same answer. ProcessPiece must not keep its address.
  oWire piece(wire->Parent());
  if (wire->IsArc()) {
    // Run measured a clockwise arc from its second end, while the fractions count from the first.
    // Reversing them puts the pieces in the right place and lets each run in the wire's direction.
    if (wire->curve < 0) {
      from = 1 - from;
      to = 1 - to;
    }
    const auto at = [this](double t) {
      const double a = startAngle + sweep * t;
      return tPoint(RoundToInt(std::cos(a) * radius + centerX), RoundToInt(std::sin(a) * radius + centerY));
    };
    const tPoint a = at(from), b = at(to);
    // Each piece takes its share of the sweep with its sign: a quarter of a 90 degree arc gets
    // 22.5 degrees. Its style is 0, so it won't be cut again.
    piece.SetWithCurve(a.x, a.y, b.x, b.y, wire->width, wire->layer, 0,
                       wire->curve * 1e-6 * std::fabs(to - from), wire->cap == 1);
  } else {
    const double dx = double(wire->x2) - wire->x1, dy = double(wire->y2) - wire->y1;
    piece.Set(wire->x1 + RoundToInt(dx * from), wire->y1 + RoundToInt(dy * from), wire->x1 + RoundToInt(dx * to),
              wire->y1 + RoundToInt(dy * to), wire->width, wire->layer, 0);
  }
  ProcessPiece(piece);
}

void cWireStyleDrawer::ProcessPiece(const oWire& piece)
{
  if (!device)
    return;
  if (piece.IsArc()) {
    double cx, cy, r, start, end;
    piece.GetArcCenter(cx, cy, &r);
    piece.GetArcAngles(start, end);
    // GetArcAngles orders the angles counter-clockwise, so the sweep passed here isn't negative,
    // even for a clockwise piece.
    device->Arc(cx, cy, r, piece.width, start, end - start, piece.cap == 1 ? 1 : 0, uint16_t(piece.layer));
  } else {
    device->Line(piece.x1, piece.y1, piece.x2, piece.y2, piece.width, uint16_t(piece.layer));
  }
}

// ---------------------------------------------------------------------------------------
// Drawing and picking

int oWire::GetMirroredLayer(const cDrawingSettings* settings) const
{
  if (!settings)
    return layer;
  const oPolygon* polygon = Parent() ? Parent()->ToPolygon() : nullptr;
  // The edges of a signal's polygon share one layer. Unless all of them take part in the move, an
  // edge keeps its layer; otherwise the outline would be split over two.
  if (polygon && polygon->Parent() && polygon->Parent()->ToSignal() && !polygon->AreAllEdgesMarked(0xF0))
    return layer;
  return settings->GetLayerInfo().mirror[layer & 0xFF];
}

namespace WireDetail {

// The rotation word of a label along a straight wire.
cRotation LabelRotation(int64_t dx, int64_t dy)
{
  // Horizontal and vertical wires get exact rotations without going through the angle. Left to
  // right or right to left makes no difference for them, so the name reads the same.
  if (dy == 0)
    return cRotation();
  if (dx == 0)
    return cRotation(cRotation::QuarterTurn);
  const double angle = AngleOfVector(double(dx), double(dy));
  // The factor is 4096 / (2 * pi), that is 4096 steps to a turn. 30 degrees gives 341.
  return cRotation(uint16_t(int64_t(angle * 651.8986469044033) & cRotation::AngleMask));
}

// The signal's name written along a wide track, repeated as the length allows, with a
// padlock after each label when the track is locked.
void DrawTrackNames(AnyPlotDevice& device, const QString& name, bool locked, int32_t ax1, int32_t ay1, int32_t ax2,
                    int32_t ay2, int32_t width)
{
  const int64_t dx = int64_t(ax2) - ax1, dy = int64_t(ay2) - ay1;
  int64_t length;
  if (dx == 0 || dy == 0)
    length = dx == 0 ? std::llabs(dy) : std::llabs(dx);
  else
    length = int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
  // Estimates a label as one track width for each character. An empty name gives 0 and must leave
  // before the division below.
  const int64_t needed = int64_t(width) * name.size();
  if (needed <= 0)
    return;
  // One label for every four label lengths. A width of 1000 and three characters need 3000, so a
  // length of 30000 gives two labels, placed at 10000 and 20000. A track that is shorter but still
  // holds the name gets one in its middle.
  int64_t count = length / needed / 4;
  if (count == 0 && length > needed)
    count = 1;
  if (count == 0)
    return;
  const int64_t stepX = dx / (count + 1), stepY = dy / (count + 1);
  const cRotation rotation = LabelRotation(dx, dy);
  QColor colour;
  device.GetLayerColor(colour, WireKinds::UnroutedLayer);
  const int32_t size = int32_t(0.8 * width);
  const int32_t lockSize = RoundToInt(0.7 * width);
  for (int64_t i = 1; i <= count; ++i) {
    const int32_t x = int32_t(ax1 + i * stepX), y = int32_t(ay1 + i * stepY);
    device.TextColored(size, 8, 1, cTransformation(rotation, x, y), name, 0, 4, 0, colour);
    if (locked)
      device.DrawLockSymbol(lockSize, cTransformation(rotation, int32_t(x + stepX / 2), int32_t(y + stepY / 2)),
                            QBrush(colour));
  }
}

// Whether the square around an arc's circle meets the device's visible box. The circle
// of a nearly straight arc can be wider than 32 bits; its box, each edge cut to that
// range, meets the visible box exactly when the circle's square does.
bool IsArcCircleVisible(const AnyPlotDevice& device, double cx, double cy, double diameter)
{
  // INT_MIN is taken as the sign of a value that doesn't fit into 32 bits, and then the box built
  // from clamped edges is used instead.
  const int x = RoundToInt(cx), y = RoundToInt(cy), d = RoundToInt(diameter);
  if (x != INT_MIN && y != INT_MIN && d != INT_MIN)
    return device.IsCircleVisible(x, y, d);
  const double half = std::trunc(diameter / 2);
  const auto edge = [](double value) {
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
  };
  return device.IsBoxVisible(edge(cx - half), edge(cy - half), edge(cx + half), edge(cy + half), 0);
}

} // namespace WireDetail

void oWire::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  // The layer is fixed first, since name display, fill colour and visibility below depend on it.
  const int drawLayer = transformation.rotation.IsMirrored() ? GetMirroredLayer(settings) : layer;
  bool namesAllowed = OptionVariables.signalNamesOnTraces;
  // When a single layer is shown, names appear only on tracks of the current layer.
  if (namesAllowed && device.IsLayerRestricted() && settings && settings->IsSingleLayerMode() &&
      settings->GetCurrentLayer() != drawLayer)
    namesAllowed = false;
  QBrush pendingBrush;
  const bool pending = OptionVariables.usePendingRouteFillStyle && GetWorkWord() == 1;
  if (pending) {
    QColor colour;
    device.GetLayerColor(colour, drawLayer);
    // The route in progress shows in the layer colour through the chosen layer fill.
    const int fill = OptionVariables.pendingRouteFillStyle;
    if (fill == 1)
      pendingBrush = QBrush(colour);
    else if (fill != 0)
      pendingBrush = QBrush(colour, MakeFillPattern(fill, false, 1));
  }
  // All three low flag bits of the layer must be set, or nothing is drawn.
  if (settings && (settings->GetLayerInfo().flags[drawLayer & 0xFF] & 0x07) != 0x07)
    return;
  if (IsHiddenAirwire())
    return;
  int32_t ax1, ay1, ax2, ay2;
  double cx, cy, r;
  bool ccw;
  // From here on the coordinates are those after the transformation. The stored ends and curve
  // must not be used for output any more.
  GetDrawGeometry(transformation, ax1, ay1, ax2, ay2, cx, cy, r, ccw);
  // The device takes the centre as 32-bit values too: an arc so flat that its centre
  // lies beyond them is drawn as the straight wire it nearly is.
  if (!(r < 2147483648.0) || !(std::fabs(cx) < 2147483648.0) || !(std::fabs(cy) < 2147483648.0))
    r = 0;
  const uint16_t l = uint16_t(drawLayer);
  // Only the screen clips: plots and outputs draw everything they are given.
  const bool clips = device.IsScreenMode();
  // The cross is for an airwire whose ends still coincide after the transformation. If one end is
  // being dragged away it is drawn as a line further down.
  if (IsZeroLengthAirWire() && ax1 == ax2 && ay1 == ay2) {
    if ((clips && !device.IsCircleVisible(ax1, ay1, 390144)) || (GetFlags() & 0x2000))
      return;
    const int32_t d = 162560;
    device.Line(ax1 - d, ay1 - d, ax1 + d, ay1 + d, 65024, l);
    device.Line(ax1 - d, ay1 + d, ax1 + d, ay1 - d, 65024, l);
    return;
  }
  if (r != 0) {
    if (clips && !IsArcCircleVisible(device, cx, cy, 2 * (width / 2 + r)))
      return;
    // While the ARC command defines the diameter its arc shows the whole circle.
    if (ArcDragState.phase == 2 && (GetFlags() & 0x2000)) {
      device.Circle(RoundToInt(cx), RoundToInt(cy), RoundToInt(r), width, l);
      return;
    }
    if (style != 0) {
      // Dashes are cut from a temporary wire that already has the transformed geometry. Its curve
      // is computed again from the transformed angles, because a mirrored or scaled arc no longer
      // matches the stored one.
      oWire temporary(Parent());
      temporary.Set(ax1, ay1, ax2, ay2, width, drawLayer, style);
      double start, end;
      ::GetArcAngles(ax1, ay1, ax2, ay2, cx, cy, ccw, start, end, nullptr, false);
      temporary.curve = RoundToInt((end - start) * 180 / M_PI * 1000000) * (ccw ? 1 : -1);
      temporary.cap = cap;
      cWireStyleDrawer(&temporary, &device).Run();
      return;
    }
    double start, end;
    ::GetArcAngles(ax1, ay1, ax2, ay2, cx, cy, ccw, start, end, nullptr, false);
    if (pending)
      device.Arc(cx, cy, r, width, start, end - start, cap == 1 ? 1 : 0, 0, pendingBrush);
    else
      device.Arc(cx, cy, r, width, start, end - start, cap == 1 ? 1 : 0, l);
    return;
  }
  // Half the width widens the tested box, so a thick track whose centre line is just outside the
  // view is still drawn.
  if (clips && !device.IsBoxVisible(ax1, ay1, ax2, ay2, width / 2))
    return;
  if (style != 0) {
    oWire temporary(Parent());
    temporary.Set(ax1, ay1, ax2, ay2, width, drawLayer, style);
    cWireStyleDrawer(&temporary, &device).Run();
    return;
  }
  // Names need a track more than three times as wide as the smallest text. They are written on
  // plain straight wires only: arcs and dashed wires have returned before this.
  if (namesAllowed && device.IsScreenMode() && int64_t(width) > 3 * int64_t(device.GetMinTextSize()))
    if (const oSignal* signal = GetSignal())
      DrawTrackNames(device, signal->GetName(), IsLocked(), ax1, ay1, ax2, ay2, width);
  if (pending)
    device.Line(ax1, ay1, ax2, ay2, width, 0, pendingBrush);
  else
    device.Line(ax1, ay1, ax2, ay2, width, l);
}

bool oWire::IsHidden(AnyPlotDevice& device) const
{
  const bool* filter = device.objectFilter;
  // With the first or third filter on, layers 88 to 99 pass; otherwise layers 1 to 80 do. The
  // tests further down let more wires through.
  const bool referenceLayer = filter[0] || filter[2] ? layer >= 88 && layer <= 99 : layer >= 1 && layer <= 80;
  // Searches the whole chain of owners, where IsNetWire and IsBusWire expect the net or bus at a
  // fixed level.
  const auto hasOwner = [this](bool net) {
    for (const oAny* owner = Parent(); owner; owner = owner->Parent())
      if (net ? owner->ToNet() != nullptr : owner->ToBus() != nullptr)
        return true;
    return false;
  };
  const bool filtered = referenceLayer || (filter[2] && IsAirWire()) ||
                        (filter[0] && layer >= 1 && layer <= 16 && !GetSignal()) ||
                        (filter[1] && ((layer == WireKinds::NetsLayer && !hasOwner(true)) ||
                                       (layer == WireKinds::BussesLayer && !hasOwner(false))));
  // A wire that isn't let through is hidden. With the first filter on, a wire on layer 1 inside a
  // signal is hidden, while one outside a signal goes on to the general test.
  return filtered ? oAny::IsHidden(device) : true;
}

bool oWire::AddToPolygonCalculator(cContour& calculator, int extension, int aLayer, int options) const
{
  if (!IsOnLayer(aLayer))
    return false;
  const int mode = GetOutlineToleranceMode(options);
  if (IsArc()) {
    double cx, cy, r, start, end;
    GetArcCenter(cx, cy, &r);
    const tPoint centre(TruncToInt(cx), TruncToInt(cy));
    // In a tiny arc the truncated centre can fall on an end, which leaves no usable radius. Such
    // an arc is handled as a straight line.
    if (centre != OneEnd() && centre != OtherEnd()) {
      ::GetArcAngles(x1, y1, x2, y2, cx, cy, IsCounterClockwise(), start, end, nullptr, false);
      BuildArcContour(&calculator, ArcScratchRecords, cx, cy, r, width / 2.0, extension, start, end - start, true,
                      cap == 1, mode, mode);
      return true;
    }
  }
  if (options & 1) {
    calculator.SetLineShape(x1, y1, x2, y2, width + 2 * extension);
    return true;
  }
  // The extension applies to both sides, hence twice. The diameter is kept at 2 or more, so a wire
  // of width 0 still yields an outline.
  calculator.SetRoundedLine(x1, y1, x2, y2, std::max(width + 2 * extension, 2), mode);
  return true;
}

uint32_t oWire::SelectInPolygon(int32_t ax1, int32_t ax2, int32_t ay1, int32_t ay2, const cContour* polygon,
                                const uint8_t* layerFlags, bool keep)
{
  // Without keep the earlier selection is dropped first, even if the wire then turns out to be
  // invisible.
  if (!keep)
    ClearFlags(0x0F);
  if (IsVisible(layerFlags) && !IsHiddenAirwire()) {
    const auto inside = [&](int32_t x, int32_t y) {
      // The parameters come as both x values and then both y values, but PointInRect takes them as
      // corner pairs.
      return PointInRect(x, y, ax1, ay1, ax2, ay2) && (!polygon || PointInPolygon(x, y, polygon));
    };
    // The ends are selected one by one: bit 1 for the first, bit 2 for the second. A wire that
    // merely crosses the area isn't selected.
    if (inside(x1, y1))
      SetFlags(0x1);
    if (inside(x2, y2))
      SetFlags(0x2);
  }
  return (GetFlags() & 0x0F) ? 1024 : 0;
}

void oWire::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  if (!picks.Accepts(this))
    return;
  if (layer == WireKinds::UnroutedLayer && Parent() && Parent()->GetSignal()) {
    const int kind = picks.GetKind();
    // Airwires can be picked for these three kinds alone; for others they would get in the way of
    // the objects around them.
    if (kind != 29 && kind != 48 && kind != 116)
      return;
    if (IsHiddenAirwire())
      return;
  }
  picks.Add(this, GetDistanceTo(x, y));
}

// ---------------------------------------------------------------------------------------
// Editing

bool oWire::CanChangeProperty(int kind) const
{
  // The numbers match the change methods: 0 layer, 1 width, 2 style, 3 cap. A lock prevents a
  // change of layer but not of width, style or cap.
  switch (kind) {
  case 0: {
    const cLayerSet allowed = GetAllowedLayers();
    // More than one permitted layer is needed. GetAllowedLayers gives a single one for airwires
    // and for wires in a segment, so their layer is fixed.
    return allowed.CountInRange(0, 255) > 1 && !IsLocked();
  }
  case 1:
    return !IsAirWire();
  case 2:
    return !IsAirWire() && !IsPolygonEdge();
  case 3:
    return IsArc() && !IsPolygonEdge();
  case 69:
  case 72:
  case 76:
    return !IsLocked() && !IsAirWire();
  case 112:
    return true;
  default:
    return Parent() ? Parent()->CanChangeProperty(kind) : false;
  }
}

cLayerSet oWire::GetAllowedLayers() const
{
  cLayerSet allowed = oAny::GetAllowedLayers();
  for (const oAny* o = Parent(); o; o = o->Parent())
    if (o->ToLibrary())
      return allowed;
  const oAny* owner = Parent();
  // An edge follows the rules of what its polygon belongs to.
  if (owner && owner->ToPolygon())
    owner = owner->Parent();
  if (!owner)
    return allowed;
  if (owner->ToSegment()) {
    cLayerSet only;
    // Before a layer has been set, the segment's owner decides: 91 in a net, 92 otherwise. This is
    // what lets ReadXmlWire check the layer of a new wire.
    only.Insert(layer ? layer : (owner->Parent() && owner->Parent()->ToNet() ? 91 : 92));
    return only;
  }
  if (!owner->ToSignal()) {
    if (!IsPolygonEdge()) {
      allowed.Remove(91);
      allowed.Remove(92);
    }
    return allowed;
  }
  if (layer == WireKinds::UnroutedLayer) {
    cLayerSet only;
    only.Insert(WireKinds::UnroutedLayer);
    return only;
  }
  return allowed;
}

// Answers for one number what GetAllowedLayers answers for the whole set. The two must be changed
// together, or reading a drawing would accept other layers than editing does.
bool oWire::AllowsLayer(int number) const
{
  // The same cases, in the same order, as GetAllowedLayers.
  for (const oAny* o = Parent(); o; o = o->Parent())
    if (o->ToLibrary())
      return IsUsableLayer(number);
  const oAny* owner = Parent();
  if (owner && owner->ToPolygon())
    owner = owner->Parent();
  if (!owner)
    return IsUsableLayer(number);
  if (owner->ToSegment())
    // A layer set holds 16-bit numbers only.
    return number == (layer ? layer : (owner->Parent() && owner->Parent()->ToNet() ? 91 : 92)) &&
           number == int16_t(number);
  if (!owner->ToSignal())
    return (IsPolygonEdge() || (number != 91 && number != 92)) && IsUsableLayer(number);
  if (layer == WireKinds::UnroutedLayer)
    return number == WireKinds::UnroutedLayer;
  return IsUsableLayer(number);
}

void oWire::ChangeWidth(int value)
{
  if (CanChangeProperty(1))
    ChangeFieldUndoable(this, width, value);
}

void oWire::ChangeStyle(int value)
{
  if (CanChangeProperty(2))
    ChangeFieldUndoable(this, style, value);
}

void oWire::ChangeCap(int value)
{
  if (CanChangeProperty(3))
    ChangeFieldUndoable(this, cap, value);
}

bool oWire::SetLocked(bool on)
{
  // Airwires carry no lock and polygon edges use that of their polygon. True is returned even when
  // the lock already had the value.
  if (IsAirWire() || IsPolygonEdge())
    return false;
  ChangeFieldUndoable(this, locked, on);
  return true;
}

void oWire::ChangeLayer(int newLayer)
{
  if (newLayer == layer || !GetAllowedLayers().Contains(newLayer))
    return;
  // The layer changes before the owner does, so the wire arrives in its new owner with the new
  // layer.
  ChangeWire(this, [this, newLayer] { layer = newLayer; });
  oDrawing* drawing = GetOwnerDrawing();
  oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  oBoard* board = root ? root->ToBoard() : nullptr;
  if (board && !IsPolygonEdge()) {
    oSignal* signal = Parent() ? Parent()->GetSignal() : nullptr;
    const bool signalLayer = newLayer >= 1 && newLayer <= 16;
    // A signal's wire that leaves layers 1 to 16 is no longer a track and goes to the board
    // itself.
    if (signal && !signalLayer)
      MoveTo(this, board, false);
    else if (!signal && signalLayer) {
      // A loose wire placed on a copper layer needs a signal, so one is made for it. It gets its
      // name and net class before it joins the board, and the wire moves in last.
      oSignal* created = new oSignal(nullptr);
      created->SetName(board->MakeUniqueName(created, QString()));
      if (const cDrawingSettings* settings = GetDrawingSettings())
        created->netClass = settings->netClass;
      board->Add(created);
      MoveTo(this, created, false);
    }
  }
  // The owner is asked for again, because MoveTo may have changed it. For a polygon this brings
  // the other edges to the same layer.
  if (Parent())
    Parent()->MatchLayerOf(this);
}

void oWire::TransformUndoable(const cTransformation& transformation, bool keep)
{
  oPolygon* polygon = Parent() ? Parent()->ToPolygon() : nullptr;
  // The polygon's computed fill belongs to the old outline and is dropped before the edge moves.
  if (polygon)
    polygon->SetCalculatedData(nullptr);
  const int newLayer = transformation.rotation.IsMirrored() ? GetMirroredLayer(GetDrawingSettings()) : layer;
  int32_t ax1, ay1, ax2, ay2;
  double cx, cy, r;
  bool ccw;
  // Must come before the ends are changed, since it derives the new geometry from the old ends and
  // curve.
  GetDrawGeometry(transformation, ax1, ay1, ax2, ay2, cx, cy, r, ccw);
  ChangeWire(this, [this, ax1, ay1, ax2, ay2] { x1 = ax1, y1 = ay1, x2 = ax2, y2 = ay2; });
  const uint32_t marks = GetFlags() & 0xF0;
  const bool oneEnd = (marks & 0x30) == 0x10 || (marks & 0x30) == 0x20;
  // With one end or the bend dragged, the sweep is measured again about the new centre, and for
  // that the ends must already be the new ones. A move of the whole wire keeps the sweep and just
  // changes its sign when mirrored.
  int32_t newCurve;
  // A straight wire dragged by its middle becomes the arc the drag showed.
  if (oneEnd || (marks & 0x40))
    newCurve = r == 0 ? 0 : CurveAbout(cx, cy, OneEnd(), OtherEnd(), ccw);
  else
    newCurve = transformation.rotation.IsMirrored() ? -curve : curve;
  ChangeFieldUndoable(this, curve, newCurve);
  if (newLayer != layer) {
    ChangeWire(this, [this, newLayer] { layer = newLayer; });
    if (polygon)
      polygon->MatchLayerOf(this);
  }
  if (!keep && Empty() && Parent()) {
    // The polygon's bookkeeping is off while its collapsed edge is removed and on again right
    // after. The method then returns without touching the wire or reporting a change of it.
    if (polygon)
      polygon->edgeBookkeeping = false;
    Parent()->RemoveChild(this, false);
    if (polygon)
      polygon->edgeBookkeeping = true;
    return;
  }
  NotifyChanged(nullptr);
}

// Turns this same object into an airwire, with undo. A null argument keeps the present value, so a
// plain Ripup leaves ends and curve as they are. The result is what the signal answers, or 0 when
// the owner is no signal.
int oWire::MakeAirwire(const tPoint* newStart, const tPoint* newEnd, const int32_t* newCurve)
{
  const tPoint a = newStart ? *newStart : OneEnd();
  const tPoint b = newEnd ? *newEnd : OtherEnd();
  const int32_t c = newCurve ? *newCurve : curve;
  // Runs while the wire still has its group references; the change below clears them.
  RegisterInGroups();
  ChangeWire(this, [this, a, b, c] {
    x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
    curve = c;
    width = 0;
    extent = ThroughViaSpan;
    style = 0;
    layer = WireKinds::UnroutedLayer;
    ClearGroupRefs();
  });
  if (oSignal* signal = Parent() ? Parent()->ToSignal() : nullptr)
    return signal->WireChanged(this);
  return 0;
}

bool oWire::Ripup()
{
  // A locked wire stays, and an airwire has nothing left to rip up.
  if (IsLocked() || layer == WireKinds::UnroutedLayer)
    return false;
  MakeAirwire();
  return true;
}

bool oWire::SplitAt(int32_t x, int32_t y, int32_t gap, std::vector<oWire*>* pieces, const SplitCallback& callback)
{
  // The gap is measured between the round ends, which stick out by half the width on both sides.
  // With gap 100 and width 50, a cut at 500 ends the pieces at 425 and 575; the copper reaches 450
  // and 550, leaving 100 clear.
  const double used = double(gap) + width;
  oAny* owner = Parent();
  oSignal* signal = owner ? owner->GetSignal() : nullptr;
  // A piece gets the wire's groups before it is added to the owner, and the callback runs last,
  // when the piece is in place. The callback gets a null piece for a side where nothing remains.
  const auto addPiece = [&](oWire* piece, tPoint gapEnd) {
    for (oAny* group : GetGroupRefs())
      piece->InsertToGroupsList(group);
    if (owner)
      owner->Add(piece, nullptr);
    if (pieces)
      pieces->push_back(piece);
    if (callback)
      callback(this, piece, gapEnd);
  };
  // If a side leaves no piece, its gap end stays at the wire's own end, so the airwire made below
  // still reaches it.
  tPoint firstGapEnd = OneEnd(), secondGapEnd = OtherEnd();
  if (IsArc()) {
    double cx, cy, r, start, end;
    GetArcCenter(cx, cy, &r);
    // On a circle this small the cut would take too much of the arc, so it is refused and nothing
    // is changed.
    if (!(r > used))
      return false;
    GetArcAngles(start, end);
    double a = AngleOfVector(x - cx, y - cy);
    if (a < start)
      a += 2 * M_PI;
    if (!(start < a && a < end))
      return false;
    // Half the cut as an angle: 150 on a radius of 1000 is 0.075 on either side of the point.
    const double t = used / (2 * r);
    const auto pointAt = [&](double angle) {
      return tPoint(RoundToInt(cx + std::cos(angle) * r), RoundToInt(cy + std::sin(angle) * r));
    };
    // Angles run counter-clockwise from `start`, which is the first end of a
    // counter-clockwise arc and the second end of a clockwise one.
    const bool ccw = IsCounterClockwise();
    if (start < a - t && a - t < end) {
      oWire* piece = static_cast<oWire*>(Duplicate());
      const tPoint p = pointAt(a - t);
      // The new end is on the circle and keepArc is set, so the piece stays on the old arc. This
      // is the piece at the angle start, whose free end is the second one on a counter-clockwise
      // arc and the first one on a clockwise arc.
      piece->MoveEnd(ccw, p, true);
      (ccw ? firstGapEnd : secondGapEnd) = p;
      addPiece(piece, p);
    } else if (callback) {
      callback(this, nullptr, ccw ? OneEnd() : OtherEnd());
    }
    if (a + t < end) {
      oWire* piece = static_cast<oWire*>(Duplicate());
      const tPoint p = pointAt(a + t);
      piece->MoveEnd(!ccw, p, true);
      (ccw ? secondGapEnd : firstGapEnd) = p;
      addPiece(piece, p);
    } else if (callback) {
      callback(this, nullptr, ccw ? OtherEnd() : OneEnd());
    }
  } else {
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = length == 0 ? 1 : dx / length, uy = length == 0 ? 0 : dy / length;
    // The point is projected onto the wire, so it needn't lie on it. A projection beyond either
    // end refuses the split.
    const double p = (double(x) - x1) * ux + (double(y) - y1) * uy;
    if (p < 0 || p > length)
      return false;
    if (p - used / 2 > 0) {
      oWire* piece = static_cast<oWire*>(Duplicate());
      const tPoint e(x1 + RoundToInt((p - used / 2) * ux), y1 + RoundToInt((p - used / 2) * uy));
      piece->SetX2(e.x);
      piece->SetY2(e.y);
      firstGapEnd = e;
      addPiece(piece, e);
    } else if (callback) {
      callback(this, nullptr, OneEnd());
    }
    if (p + used / 2 > 0 && p + used / 2 < length) {
      oWire* piece = static_cast<oWire*>(Duplicate());
      const tPoint s(x1 + RoundToInt((p + used / 2) * ux), y1 + RoundToInt((p + used / 2) * uy));
      piece->SetX1(s.x);
      piece->SetY1(s.y);
      secondGapEnd = s;
      addPiece(piece, s);
    } else if (callback) {
      callback(this, nullptr, OtherEnd());
    }
  }
  if (!signal) {
    // Outside a signal there is no connection to keep, so the original is deleted from its owner.
    // Callers must not use the wire after this.
    if (owner)
      owner->DeleteChild(this, 1, false);
    return true;
  }
  const int32_t straight = 0;
  // In a signal the original becomes the straight airwire across the gap, which keeps both sides
  // connected. The pieces were copied from it before, while it still had its width and layer.
  MakeAirwire(&firstGapEnd, &secondGapEnd, &straight);
  return true;
}

bool oWire::SplitAlong(const std::vector<tPoint>& points, int32_t gap, const SplitCallback& callback)
{
  if (points.empty())
    return false;
  std::vector<oWire*> pieces;
  const std::vector<tPoint> rest(points.begin() + 1, points.end());
  // After a split the other points are tried on the new pieces, since this wire has been deleted
  // or turned into an airwire. SplitAt refuses a point that doesn't fall on a piece, so each piece
  // can be given the whole list.
  if (SplitAt(points[0].x, points[0].y, gap, &pieces, callback)) {
    if (!rest.empty())
      for (oWire* piece : pieces)
        piece->SplitAlong(rest, gap, callback);
    return true;
  }
  if (points.size() < 2)
    return false;
  // The first point misses the wire; the next one is tried on it, still unsplit.
  return SplitAlong(rest, gap, callback);
}

// Decides which parts of the wire follow a move and passes the question on, through the owner, to
// what is connected at those ends. Three situations are handled: an end chosen by selection, an
// end reached from a neighbour at the given point, and the picked wire itself.
bool oWire::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                        uint8_t& outFlag)
{
  oAny* owner = Parent();
  const bool signalLayer = layer >= 1 && layer <= 16;
  if (!(GetFlags() & ofMarked)) {
    if (selectedOnly && (GetFlags() & ofSelectionTest)) {
      SetFlags(0x80);
      cLayerSet own;
      own.Insert(layer);
      // A track takes along what meets it on the given layers and on 18 and 19, not just wires of
      // its own layer.
      if (signalLayer) {
        own |= layers;
        own.Insert(18);
        own.Insert(19);
      }
      if (!IsAirWire()) {
        // One row for each end: the selection bits that choose it, the bit showing it is already
        // marked, and the marks to set.
        const uint32_t bits[2][3] = {{0x801, 0x10, 0x210}, {0x802, 0x20, 0x220}};
        for (int end = 0; end < 2; ++end) {
          const tPoint p = GetEndPoint(end == 1);
          if ((GetFlags() & bits[end][0]) && !(GetFlags() & bits[end][1]) && !IsLocked() &&
              !(owner && owner->HasConnectionAt(p.x, p.y, layer, 0))) {
            // Set before the neighbours are asked. They can lead back to this wire, and the mark
            // then stops the recursion.
            SetFlags(bits[end][2]);
            if (owner)
              owner->MarkAtPoint(p.x, p.y, own, false, options, outFlag);
          }
        }
      }
    } else if (!selectedOnly && layers.Contains(layer) && !IsLocked()) {
      const bool atFirst = x == x1 && y == y1, atSecond = x == x2 && y == y2;
      // A connection the owner reports here holds the end in place.
      const bool free = !(owner && owner->HasConnectionAt(x, y, layer, 1));
      if (IsZeroLengthAirWire() && IsValidViaSpan(extent)) {
        // Both ends of this airwire are at one point and differ by layer. The low four bits of the
        // extent give the first layer less one, the high four the second: 0xF0 stands for layers 1
        // and 16.
        if (atFirst && free && layers.Contains((extent & 0x0F) + 1))
          SetFlags(0x210);
        if (atFirst && layers.Contains((extent >> 4) + 1))
          SetFlags(0x220);
      } else {
        if (atFirst && free)
          SetFlags(0x210);
        if (atSecond && !(owner && owner->HasConnectionAt(x, y, layer, 1)))
          SetFlags(0x220);
      }
    }
  } else if (!(GetFlags() & ofMarkedInside)) {
    // Marked before the ends are followed, so a neighbour leading back here finds the wire already
    // taken.
    SetFlags(0x280);
    cLayerSet extended = layers;
    extended.Insert(layer);
    if (signalLayer)
      extended.Insert(19);
    const int ends = GetPickedEnds(x, y);
    // With this option a grip on the middle bends the wire instead of moving both ends, and
    // outFlag tells the caller so.
    if ((options & 0x4000000) && ends == 3) {
      outFlag = 1;
      SetFlags(0x40);
    } else {
      cLayerSet withVias = extended;
      withVias.Insert(18);
      for (int end = 0; end < 2; ++end) {
        if (!(ends & (1 << end)) || IsLocked())
          continue;
        const tPoint p = GetEndPoint(end == 1);
        if (owner && owner->HasConnectionAt(p.x, p.y, layer, 0))
          continue;
        // Neighbours are asked with selectedOnly off, so those that touch this point follow even
        // though they aren't selected.
        if (owner)
          owner->MarkAtPoint(p.x, p.y, withVias, false, options, outFlag);
        SetFlags(end == 0 ? 0x10 : 0x20);
      }
    }
  }
  return (GetFlags() & 0xF0) != 0;
}

void oWire::DragTo(int32_t x, int32_t y, int gridFlags)
{
  // The ARC command's wire has no length and so no arc before the first move: its
  // circle starts there.
  const bool arcCircle = ArcDragState.phase == 2 && HasFlags(0x2000);
  if ((!IsArc() && !arcCircle) || (arcCircle && tPoint(x, y) == OneEnd())) {
    SetEnd(tPoint(x, y));
    if (arcCircle)
      curve = 0;
    return;
  }
  const int direction = IsCounterClockwise() ? 1 : 0;
  if (ArcDragState.phase == 2) {
    // In phase 2 the cursor is opposite the first end, so the centre is halfway between them and
    // the wire is half a circle. The centre is kept in the shared state because phase 3 needs it.
    ArcDragState.centerX = (double(x1) + x) / 2;
    ArcDragState.centerY = (double(y1) + y) / 2;
    SetArcByCenter(x1, y1, x, y, ArcDragState.centerX, ArcDragState.centerY, width, layer, style, direction, false);
    return;
  }
  // In other phases an arc isn't changed by dragging.
  if (ArcDragState.phase != 3)
    return;
  const double cx = ArcDragState.centerX, cy = ArcDragState.centerY;
  const double radius = std::hypot(x1 - cx, y1 - cy);
  tPoint end;
  // A cursor exactly on the centre gives no direction and would divide by zero, so the point
  // opposite the first end is used.
  if (x == cx && y == cy) {
    end = tPoint(RoundToInt(2 * cx - x1), RoundToInt(2 * cy - y1));
  } else {
    // Brings the cursor onto the circle along its ray. With the centre at (50,0) and the first end
    // at (0,0), a cursor at (50,200) is scaled by 50 / 200 and gives (50,50).
    const double scale = radius / std::hypot(x - cx, y - cy);
    end = tPoint(RoundToInt(cx + (x - cx) * scale), RoundToInt(cy + (y - cy) * scale));
  }
  const cDrawingSettings* settings = GetDrawingSettings();
  // Negative grid flags switch the snapping off.
  if (gridFlags >= 0 && settings)
    settings->GetGridSnap().SnapPoint(end.x, end.y, gridFlags);
  // An end on the start would leave no chord to define the arc, so the wire keeps its last shape.
  if (end == OneEnd())
    return;
  const bool roundCap = settings ? settings->wireCap == 1 : cap == 1;
  SetArcByCenter(x1, y1, end.x, end.y, cx, cy, width, layer, style, direction, roundCap);
}

tPoint FindFreeWirePoint(tPoint start, const std::function<bool(tPoint)>& occupied)
{
  // Steps of 0.001 mm, alternately in y and x, away from the drawing's edge. A point
  // inside a pour is never free, so the walk stops after a bounded number of steps
  // and takes the last point it reached.
  const int32_t stepX = start.x >= 8128000 ? -320 : 320;
  const int32_t stepY = start.y >= 8128000 ? -320 : 320;
  tPoint p = start;
  // From (0,0) the walk goes to (0,320), (320,320), (320,640) and so on. The start itself isn't
  // tested.
  for (int i = 0; i < FreeWirePointSteps; ++i) {
    if (i % 2 == 0)
      p.y += stepY;
    else
      p.x += stepX;
    if (!occupied(p))
      return p;
  }
  return p;
}

// ---------------------------------------------------------------------------------------
// The inspector and the paint roller

namespace WireDetail {

// One end moved by the offset the record gives it; the end is selected while it moves
// so that only it follows.
bool MoveWireEnd(oWire* wire, tPoint from, tPoint to, bool connect)
{
  wire->SetFlags(ofSelectedFirstEnd);
  cRotation none;
  const bool placed = wire->PlaceTransformed(none, from.x, from.y, to.x - from.x, to.y - from.y, connect, nullptr);
  wire->ClearFlags(ofSelectedFirstEnd);
  oDrawing* drawing = wire->GetOwnerDrawing();
  // Clears the marks of the move in the whole drawing. ApplyPaintRoller may move ends up to three
  // times in a row, and marks left over would drag objects along in the next move.
  if (oAny* root = drawing ? drawing->GetRootObject() : nullptr)
    root->ClearFlagsRecursive(0x2F0);
  return placed;
}

bool PointIsOccupied(const oWire* wire, tPoint p)
{
  oDrawing* drawing = wire->GetOwnerDrawing();
  // Without a drawing no point counts as occupied, so the search ends after its first step.
  if (!drawing)
    return false;
  std::vector<oAny*> found;
  drawing->FindObjectsAtPoint(p.x, p.y, AllLayers, found);
  return !found.empty();
}

} // namespace WireDetail

bool oWire::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // Only looked at here, not taken, so a refusal below leaves the record complete and the wire
  // unchanged.
  const bool moveFirst = record.Has(pkPosition);
  const bool moveSecond = record.Has(pkPosition2);
  const tPoint oldFirst = OneEnd(), oldSecond = OtherEnd();
  const tPoint newFirst =
    moveFirst ? tPoint(record.GetPoint(1).NewX(), record.GetPoint(1).NewY()) : oldFirst;
  const tPoint newSecond =
    moveSecond ? tPoint(record.GetPoint(2).NewX(), record.GetPoint(2).NewY()) : oldSecond;
  if ((moveFirst || moveSecond) && newFirst == newSecond) {
    ShowError(TR("'From' and 'To' coordinates can't be identical"));
    return false;
  }

  // Take removes the kind from the record, and the owner at the end sees just the rest.
  if (record.Take(pkWidth))
    ChangeWidth(record.width);
  if (record.Take(pkStyle))
    ChangeStyle(record.style);
  if (record.Take(pkLayer))
    ChangeLayer(record.layer);

  record.Take(pkPosition);
  record.Take(pkPosition2);
  bool moved = true;
  if (moveFirst || moveSecond) {
    ClearFlags(ofPointMarks);
    // Going from (0,0)-(100,0) to (100,0)-(200,0), the first end would land on the second. The
    // wire would have no length for a moment and could be removed as empty, so the second end is
    // parked at a free point first.
    const bool park = moveFirst && moveSecond && newFirst == oldSecond;
    tPoint secondFrom = oldSecond;
    if (park) {
      secondFrom = FindFreeWirePoint(oldSecond, [this](tPoint p) { return WireDetail::PointIsOccupied(this, p); });
      moved = WireDetail::MoveWireEnd(this, oldSecond, secondFrom, false) && moved;
    }
    // Connections are made with the last move alone. While the second end still has to move, the
    // first is placed without them.
    if (moveFirst)
      moved = WireDetail::MoveWireEnd(this, oldFirst, newFirst, !moveSecond) && moved;
    if (moveSecond)
      moved = WireDetail::MoveWireEnd(this, secondFrom, newSecond, true) && moved;
  }

  // Comes after the moves, since the arc is checked against the new ends.
  if (record.Take(pkCurve)) {
    const double degrees = record.curve;
    int32_t cx, cy;
    bool counterClockwise;
    // A value just below a whole turn would be stored as one: refused like the turn.
    const int32_t newCurve = RoundToInt(degrees * 1000000.0);
    const bool belowTurn = newCurve > -360000000 && newCurve < 360000000;
    // Zero makes the wire straight and needs no check. For other values only the verdict counts;
    // the centre computed here isn't used.
    if (degrees == 0 || (belowTurn && ComputeArcCenter(x1, y1, x2, y2, degrees, cx, cy, counterClockwise))) {
      if (newCurve != curve)
        WireDetail::ChangeWire(this, [this, newCurve] {
          curve = newCurve;
          // Keeps the rule that a straight wire has round caps.
          if (newCurve == 0)
            cap = 1;
        });
    }
    if (Parent())
      Parent()->Optimize(cLayerSet(layer));
  }

  if (record.Take(pkCap))
    ChangeCap(record.cap);
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);

  // The owner (a signal, a polygon) takes what is left.
  const bool ownerApplied = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  // A failed move is reported even though the other properties have been applied.
  return ownerApplied && moved;
}

void oWire::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The owner goes first, so that the wire's own values replace what the owner put in the same
  // fields.
  if (Parent())
    Parent()->GetProperties(record, brief);
  if (IsArc()) {
    double cx, cy, radius;
    GetArcCenter(cx, cy, &radius);
    record.radius = int32_t(radius);
    record.Mark(pkRadius);
    // The brief form leaves out the centre, the angles and the direction; the radius is still
    // given.
    if (!brief) {
      double start, end;
      GetArcAnglesDegrees(start, end);
      record.arcCenterX = int32_t(std::trunc(cx));
      record.arcCenterY = int32_t(std::trunc(cy));
      // The centre is computed, so an angle on a whole degree comes back a few ulps off it;
      // shown in its shortest form that noise would read "5.21102e-15" instead of "0".
      const auto angleText = [](double degrees) {
        const double whole = std::round(degrees);
        if (std::abs(degrees - whole) < 1e-9)
          degrees = whole + 0.0; // no "-0"
        return QStringLiteral("%1").arg(degrees, 0, 'g', -1, QLatin1Char(' '));
      };
      record.arcStartAngle = angleText(start);
      record.arcEndAngle = angleText(end);
      record.Mark(pkArc);
    }
  } else if (!brief) {
    record.wireAngle = StripFractionZeros(QString::asprintf("%.3f", GetDirection()));
    record.Mark(pkWireDirection);
  }
  record.x1 = x1, record.y1 = y1;
  for (int kind : {pkPosition, pkX, pkY})
    record.Mark(kind);
  record.x2 = x2, record.y2 = y2;
  for (int kind : {pkPosition2, pkX2, pkY2})
    record.Mark(kind);

  cGridSnap snap;
  const oDrawing* drawing = GetOwnerDrawing();
  // The length is shown in the drawing's grid unit, or in that of the default grid when the wire
  // is in no drawing.
  snap.SetFromGrid(drawing ? drawing->GetGrid() : DefaultGrid);
  record.wireLength = StripFractionZeros(
    QString::number(InternalToUnit(GetLength(), snap.GetDisplayUnit()), 'f', snap.GetPrecision()));
  record.Mark(pkWireLength);

  // In a net or bus segment the layer is fixed, so neither layer nor cap is offered there.
  if (!Parent() || !Parent()->ToSegment()) {
    record.cap = cap;
    record.Mark(pkCap);
    record.layer = layer;
    record.Mark(pkLayer);
  }
  // The cut-out style isn't shown as a line style.
  if (style != WireKinds::CutoutStyle) {
    record.style = style;
    record.Mark(pkStyle);
  }
  record.width = width;
  record.Mark(pkWidth);
  record.curve = GetCurve();
  record.Mark(pkCurve);
  // Unlike WriteXml this reports the effective lock. Edges and airwires are left out, as SetLocked
  // refuses them.
  if (!IsPolygonEdge() && !IsAirWire()) {
    record.locked = IsLocked();
    record.Mark(pkLocked);
  }
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

bool oWire::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  // A wire of the Nets or Busses layer travels with its net or bus; alone it would
  // arrive as a drawing line.
  const int layer = GetLayer();
  // A wire on 91 or 92 outside a segment is left to the general rule; otherwise its layer decides.
  if (buffer.netsAndBussesAsMembers && (layer == 91 || layer == 92) && !(Parent() && Parent()->ToSegment()))
    return oAny::IsIncludedInCopy(buffer);
  return IsIncludedOnLayer(buffer, layer);
}
