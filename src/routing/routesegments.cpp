/*
 * Computes the wires from a start point to an end point in a given bend style, and looks for a
 * free place for a via. For styles with a bend, the direction to the end point is cut into
 * sectors; tBendState keeps the current and the previous one, and the pair decides which leg comes
 * first. The state must be updated before a corner is derived from it. Width, layer and corner
 * rounding are applied last, to whatever wires the style produced. The via search merges the grown
 * obstacles into one area and tests the via as a mere point against it.
 */
#include "routing/routesegments.h"

#include "cstools.h"
#include "geometry/geomutils.h"
#include "model/o_wire.h"
#include "output/sharedconstants.h"
#include "checks/dfvias.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_multip.h"
#include "model/o_via.h"
#include "output/plotting.h"
#include "routing/obstructionpolygon.h"
#include "routing/obstrutils.h"
#include "routing/routetoolutils.h"

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/within.hpp>
// Boost's rescaling policy trips a false maybe-uninitialized warning in the union.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry/algorithms/union.hpp>
#pragma GCC diagnostic pop
#include <boost/geometry/geometries/multi_polygon.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A tangent arc of a larger radius than this (1000 mm) is drawn straight.
constexpr double MaxTangentRadius = 320000000.0;

// The last three arguments are only a start: FinishRouteSegments writes the width and the layer of
// every wire that MakeRouteSegments or MakeRouteSegmentsWithCorner returns. Whoever calls the
// smaller steps directly has to set both.
oWire* MakeRouteWire(tPoint a, tPoint b)
{
  oWire* wire = new oWire();
  wire->Set(a.x, a.y, b.x, b.y, 1, 0, 0);
  return wire;
}

// start->corner->end, leaving out a leg of zero length.
std::vector<oWire*> MakeSegmentLegs(tPoint start, tPoint corner, tPoint end)
{
  std::vector<oWire*> wires;
  if (corner != start)
    wires.push_back(MakeRouteWire(start, corner));
  if (corner != end)
    wires.push_back(MakeRouteWire(corner, end));
  return wires;
}

// Sectors count from the positive x axis. The direction (10, 20) has an angle of about 63 degrees,
// which is octant 1 for a size of 45 and quadrant 0 for a size of 90.
int SegmentSectorOf(tPoint start, tPoint end, double size)
{
  const double angle = AngleOfVectorDeg(double(end.x) - start.x, double(end.y) - start.y);
  return int(std::floor(angle / size));
}

// Staying in a sector changes nothing, so the previous sector survives as long as the mouse moves
// within one. A step from 0 to 1 gives current 1, previous 0; the last and the first sector are
// neighbours too, which is what count - 1 tests.
void UpdateBendSector(tBendState& state, int sector, int count)
{
  if (sector == state.current)
    return;
  const int difference = std::abs(sector - state.current);
  // Before the first sector both members are -1, and sector 0 would then pass for a neighbour of
  // -1. The test of previous sends that first call to the fresh start instead.
  if (state.previous != -1 && (difference == 1 || difference == count - 1)) {
    state.previous = state.current;
    state.current = sector;
  } else {
    // A jump to a sector that is no neighbour starts the choice afresh.
    state.current = sector;
    state.previous = sector + 1;
  }
}

// These styles bend by 90 degrees and read the state as quadrants; style 9 has its corner rounded
// afterwards.
bool IsRightAngleBendStyle(int style)
{
  return style == 0 || style == 4 || style == 9;
}

// These styles combine a 45-degree leg with an axis-parallel one and read the state as octants;
// style 8 has its corner rounded afterwards.
bool IsDiagonalBendStyle(int style)
{
  return style == 1 || style == 3 || style == 8;
}

// True for horizontal, vertical and exact 45-degree segments, which need no corner. The
// differences are taken in 64 bits, as those of far apart 32-bit coordinates may not fit into 32.
bool IsStraightSegment(tPoint start, tPoint end)
{
  return start.x == end.x || start.y == end.y || std::abs(int64_t(end.x) - start.x) == std::abs(int64_t(end.y) - start.y);
}

// The current octant must be that of start to end, so UpdateOctant has to run first; with another
// octant the legs would not lie at multiples of 45 degrees. For (0, 0) to (10, 30), octant 1,
// diagonal first gives the corner (10, 10), and the other order gives (0, 20).
tPoint GetDiagonalCorner(const tBendState& state, tPoint start, tPoint end)
{
  const int32_t dx = end.x - start.x;
  const int32_t dy = end.y - start.y;
  const int32_t adx = std::abs(dx);
  const int32_t ady = std::abs(dy);
  const int octant = state.current;
  if (IsDiagonalFirstPair(state.current, state.previous)) {
    switch (octant) {
    case 1:
    case 5:
      return tPoint(end.x, start.y + dx);
    case 2:
    case 6:
      return tPoint(end.x, start.y - dx);
    case 3:
    case 7:
      return tPoint(start.x + start.y - end.y, end.y);
    default:
      return tPoint(start.x + end.y - start.y, end.y);
    }
  }
  switch (octant) {
  case 1:
  case 2:
    return tPoint(start.x, end.y - adx);
  case 3:
  case 4:
    return tPoint(start.x + ady - adx, start.y);
  case 5:
  case 6:
    return tPoint(start.x, start.y + adx - ady);
  default:
    return tPoint(end.x - ady, start.y);
  }
}

void FinishRouteSegments(std::vector<oWire*>& wires, int style, int32_t width, int layer, int32_t cornerRadius)
{
  // Rounding comes before the loop because it may add an arc and delete a leg; the loop then
  // covers just the wires that are left.
  if (style == 8 || style == 9)
    RoundCorner(cornerRadius, style, wires);
  for (oWire* wire : wires) {
    wire->width = width;
    wire->layer = layer;
  }
}

tPoint MovedTowardsPoint(tPoint from, tPoint toward, double distance)
{
  tPoint point = from;
  MovePointAlong(from, toward, distance, point);
  return point;
}

} // namespace

tBendState InitBendState()
{
  return tBendState();
}

bool IsDiagonalFirstPair(int a, int b)
{
  for (const std::pair<int, int>& pair : OctantPairs)
    if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a))
      return true;
  return false;
}

void UpdateQuadrant(tBendState& state, tPoint start, tPoint end)
{
  UpdateBendSector(state, SegmentSectorOf(start, end, 90), 4);
}

void UpdateOctant(tBendState& state, tPoint start, tPoint end)
{
  UpdateBendSector(state, SegmentSectorOf(start, end, 45), 8);
}

// Between quadrants 0 and 1, or 2 and 3, the mouse crosses the vertical through the start, so the
// first leg stays on that vertical. Arriving in quadrant 1 from 0 gives vertical first, from 2
// horizontal first. Equal sectors or a current one outside 0 to 3 count as vertical.
bool IsVerticalFirst(const tBendState& state)
{
  const int c = state.current;
  const int p = state.previous;
  if (c == p || c < 0 || c > 3)
    return true;
  return (c == 0 && p == 1) || (c == 1 && p == 0) || (c == 2 && p == 3) || (c == 3 && p == 2);
}

std::vector<oWire*> MakeOrthoSegments(tBendState& state, tPoint start, tPoint end)
{
  // The state is updated even when a single straight wire follows, so that it keeps track of the
  // mouse while it moves along an axis.
  UpdateQuadrant(state, start, end);
  if (start.x == end.x || start.y == end.y)
    return {MakeRouteWire(start, end)};
  const tPoint corner = IsVerticalFirst(state) ? tPoint(start.x, end.y) : tPoint(end.x, start.y);
  return MakeSegmentLegs(start, corner, end);
}

std::vector<oWire*> MakeDiagonalSegments(tBendState& state, tPoint start, tPoint end)
{
  UpdateOctant(state, start, end);
  if (IsStraightSegment(start, end))
    return {MakeRouteWire(start, end)};
  return MakeSegmentLegs(start, GetDiagonalCorner(state, start, end), end);
}

// The arc's centre lies on the normal to the previous wire at its end, so that wire must already
// be oriented to end at start. Centre, start and end form a triangle with two equal sides, hence
// radius = half the chord / cos of the angle at start. Leaving (0, 0) along x for (10, 10): chord
// 14.14, angle 45 degrees, radius 10, centre (0, 10), a sweep of 90 degrees.
std::vector<oWire*> MakeTangentArc(tPoint start, tPoint end, const oAny* previous)
{
  const oWire* before = previous ? previous->ToWire() : nullptr;
  if (!before)
    return {MakeRouteWire(start, end)};
  const tPoint J = before->OtherEnd();
  const tPoint T = before->GetEndTangent(1);
  const tPoint P0(J.x - T.x, J.y - T.y);
  const int orientation = GetTurn(P0, J, end);
  // The end lies on the line of the tangent, where no arc of finite radius fits.
  if (orientation == 2)
    return {MakeRouteWire(start, end)};
  const bool left = orientation == 0;
  // The tangent turned by 90 degrees towards the side on which the end lies. This keeps the angle
  // at start below 90 degrees and the radius positive.
  const tPoint N = left ? tPoint(J.x - T.y, J.y + T.x) : tPoint(J.x + T.y, J.y - T.x);
  const double h = AngleBetween(start, N, end);
  const double chord = std::hypot(double(end.x) - start.x, double(end.y) - start.y);
  const double radius = chord * 0.5 / std::cos(std::fmod(h, 2 * M_PI));
  // Written as a negation so that a radius that is not a number also ends in the straight wire.
  if (!(radius <= MaxTangentRadius))
    return {MakeRouteWire(start, end)};
  const tPoint centre = MovedTowardsPoint(start, N, radius);
  // The sign of the sweep gives the sense of the arc, positive for a left turn. The curve is
  // stored in millionths of a degree.
  const double sweep = left ? AngleBetween(centre, start, end) : -AngleBetween(centre, end, start);
  oWire* arc = MakeRouteWire(start, end);
  arc->curve = RoundToInt(std::fmod(sweep * 180.0 / M_PI, 360.0) * 1000000.0);
  return {arc};
}

// The first wire must end where the second starts. The list is rewritten in place: each leg is
// shortened to its tangent point, or deleted when the arc uses it up, so pointers a caller took
// from the list beforehand may dangle.
void RoundCorner(int32_t radius, int style, std::vector<oWire*>& wires)
{
  if (wires.size() != 2)
    return;
  oWire* w0 = wires[0];
  oWire* w1 = wires[1];
  const tPoint corner = w0->OtherEnd();
  const tPoint first = w0->OneEnd();
  const tPoint last = w1->OtherEnd();
  // A corner to the left of the line from first to last means that the route turns right there.
  // For (0, 0), (0, 10), (10, 10) with style 9 the curve becomes -90000000.
  const bool clockwise = GetTurn(first, last, corner) == 0;
  const double half = style == 8 ? M_PI / 8 : M_PI / 4;
  // The distance from the corner to both tangent points is tan(half the turn) * radius: 100 for
  // style 9 and radius 100, about 41 for style 8. The shorter leg caps it, which makes the arc
  // smaller than asked.
  const double tangent = std::min({w0->GetLength(), w1->GetLength(), std::tan(half) * radius});

  // Copied while w0 still exists, since w0 may be deleted a few steps further down.
  oWire* arc = static_cast<oWire*>(w0->Duplicate());
  std::vector<oWire*> result;
  const tPoint P1 = MovedTowardsPoint(corner, first, tangent);
  if (P1 == first) {
    delete w0;
  } else {
    w0->SetEnd(P1);
    result.push_back(w0);
  }
  const tPoint P2 = MovedTowardsPoint(corner, last, tangent);
  arc->SetEnds(P1, P2);
  const int degrees = style == 8 ? 45 : 90;
  arc->curve = (clockwise ? -degrees : degrees) * 1000000;
  result.push_back(arc);
  if (P2 == last || (std::abs(P2.x - last.x) <= 2 && std::abs(P2.y - last.y) <= 2)) {
    delete w1;
  } else {
    w1->SetStart(P2);
    result.push_back(w1);
  }
  wires = result;
}

std::vector<oWire*> MakeRouteSegments(tBendState& state, tPoint start, tPoint end, int style, int32_t width,
                                      int layer, int32_t cornerRadius, const oAny* previous)
{
  // Without a direction there is no sector, so the state stays untouched here.
  if (start == end)
    return {};
  std::vector<oWire*> wires;
  if (IsRightAngleBendStyle(style))
    wires = MakeOrthoSegments(state, start, end);
  else if (IsDiagonalBendStyle(style))
    wires = MakeDiagonalSegments(state, start, end);
  else if (style == 2)
    wires.push_back(MakeRouteWire(start, end));
  else if (style == 7)
    wires = MakeTangentArc(start, end, previous);
  FinishRouteSegments(wires, style, width, layer, cornerRadius);
  return wires;
}

std::vector<oWire*> MakeRouteSegmentsWithCorner(tBendState& state, tPoint start, tPoint end, int style,
                                                int32_t width, int layer, int32_t cornerRadius, bool cornerChoice)
{
  (void)state;
  if (start == end || !(IsRightAngleBendStyle(style) || IsDiagonalBendStyle(style)))
    return {};
  std::vector<oWire*> wires;
  if (IsRightAngleBendStyle(style)) {
    if (start.x == end.x || start.y == end.y) {
      wires.push_back(MakeRouteWire(start, end));
    } else {
      double slope = 0, intercept = 0;
      ObstrUtils::GetLineParameters(tDoublePoint(start.x, start.y), tDoublePoint(end.x, end.y), slope, intercept);
      // The flag picks a side as seen from start to end: false puts the corner on the right, true
      // on the left, whichever way the segment slopes. From (0, 0) to (10, 20), false gives (10,
      // 0) and true gives (0, 20).
      const tPoint corner = (slope > 0) != cornerChoice ? tPoint(end.x, start.y) : tPoint(start.x, end.y);
      wires = MakeSegmentLegs(start, corner, end);
    }
  } else if (IsStraightSegment(start, end)) {
    wires.push_back(MakeRouteWire(start, end));
  } else {
    tPoint corner;
    const bool found = cornerChoice ? ObstrUtils::GetOctilinearCorner(start, end, corner) : ObstrUtils::GetOtherOctilinearCorner(start, end, corner);
    wires = found ? MakeSegmentLegs(start, corner, end) : std::vector<oWire*>{MakeRouteWire(start, end)};
  }
  FinishRouteSegments(wires, style, width, layer, cornerRadius);
  return wires;
}

void FlipBend(tBendState& state, int style)
{
  const int max = IsDiagonalBendStyle(style) ? 7 : 3;
  const int after = state.current == max ? 0 : state.current + 1;
  const int before = state.current == 0 ? max : state.current - 1;
  // Only the previous sector changes, as if the mouse had come from the other side. With quadrant
  // 1 reached from 2 the bend is horizontal first; previous then becomes 0, and IsVerticalFirst
  // turns true.
  state.previous = state.previous == after ? before : after;
}

namespace {

// How far a via may be moved and how far around it obstacles are looked for (5.08 mm).
constexpr int32_t ViaSearchDistance = 1625600;

using tViaMultiPolygon = boost::geometry::model::multi_polygon<tPolygon>;

// The distance of the point from the segment a-b.
double PointSegmentDistance(const tDoublePoint& p, const tDoublePoint& a, const tDoublePoint& b)
{
  const double ex = b.x() - a.x(), ey = b.y() - a.y();
  const double squared = ex * ex + ey * ey;
  // The foot of the perpendicular as a fraction of a-b, held to 0 to 1 so that points beyond an
  // end measure to that end. An edge of zero length, as a closed ring has when its last point
  // repeats the first, measures to a.
  double t = squared > 0 ? ((p.x() - a.x()) * ex + (p.y() - a.y()) * ey) / squared : 0;
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x() - (a.x() + t * ex), p.y() - (a.y() + t * ey));
}

// Layers 41 and 42 join only for a via that reaches layer 1 or 16 respectively; a via between
// inner layers ignores what lies on them.
cLayerSet GetViaObstacleLayers(const oVia* via)
{
  cLayerSet layers = GetLayerSpanSet(via->GetSpan());
  for (int layer : {17, 18, 45, 20, 43})
    layers.Insert(layer);
  if (via->SpansLayer(1))
    layers.Insert(41);
  if (via->SpansLayer(16))
    layers.Insert(42);
  return layers;
}

bool IsDimensionObstacle(oAny* object)
{
  return object->ToWire() || object->ToPolygon() || object->ToRectangle();
}

} // namespace

std::vector<oAny*> CollectViaObstacles(const oVia* via)
{
  std::vector<oAny*> obstacles;
  const oDrawing* drawing = via ? via->GetOwnerDrawing() : nullptr;
  // A missing via or one outside a drawing has no obstacles, so the list stays empty.
  if (!drawing)
    return obstacles;
  const cLayerSet layers = GetViaObstacleLayers(via);
  const tPoint centre = via->Location();
  const cBox area(centre.x - ViaSearchDistance, centre.y - ViaSearchDistance, centre.x + ViaSearchDistance,
                  centre.y + ViaSearchDistance);
  std::vector<oAny*> found;
  drawing->ForLayersInSet(area, layers, found);
  const oSignal* own = via->Signal();
  const bool pushing = drawing->GetSettings().obstacleMode == 2;
  for (oAny* object : found) {
    if (object == via)
      continue;
    // Holes and the objects of layer 20 are dealt with before the signals are compared, so they
    // count whatever signal they have or lack.
    if (object->ToHole()) {
      obstacles.push_back(object);
      continue;
    }
    if (object->GetLayer() == 20) {
      if (IsDimensionObstacle(object))
        obstacles.push_back(object);
      continue;
    }
    const oSignal* signal = object->Signal();
    if (own && signal == own)
      continue;
    // Contacts are taken before objects without a signal are dropped: an unconnected pad is an
    // obstacle as well.
    if (const oContact* contact = object->ToContact()) {
      obstacles.push_back(object);
      if (const oContainer* items = contact->GetAttachedWires())
        for (oAny* item : items->GetItems())
          if (layers.Contains(item->GetLayer()))
            obstacles.push_back(item);
      continue;
    }
    if (!signal)
      continue;
    if (object->ToWire()) {
      // In obstacle mode 2 wires that can be pushed aside do not hold the via off.
      if (!(pushing && IsPushableWire(object)))
        obstacles.push_back(object);
    } else if (const oVia* other = object->ToVia()) {
      if (ViaSpanIntersects(other->GetSpan(), layers))
        obstacles.push_back(object);
    }
  }
  return obstacles;
}

int32_t GetViaObstructionSize(const oVia* via)
{
  int32_t size = std::max(via->GetDiameter(1), via->GetDiameter(16));
  if (via->GetNominalShape() == 0) {
    // The diagonal is made even, so halving it loses nothing: 100 gives 141 and then 140.
    size = RoundToInt(size * M_SQRT2);
    if (size % 2 != 0)
      size -= 1;
  }
  return size;
}

// For the edge (0, 0) to (10, 0) and c = (4, 3), h is 40 and t is 0.4, which gives (4, 0). Points
// before a or beyond b yield that end, so the result does not leave the edge.
tPoint ProjectOntoEdge(double ax, double ay, double bx, double by, tPoint c)
{
  const double Ax = std::ceil(ax), Ay = std::ceil(ay);
  const double Bx = std::ceil(bx), By = std::ceil(by);
  const tPoint A{int32_t(Ax), int32_t(Ay)};
  const double ex = Bx - Ax, ey = By - Ay;
  const double h = (c.x - Ax) * ex + (c.y - Ay) * ey;
  // Also catches an edge of zero length, whose h is 0, before the divisions by the length.
  if (h <= 1e-7)
    return A;
  const double length = std::hypot(ex, ey);
  if (length <= h / length)
    return tPoint(int32_t(Bx), int32_t(By));
  const double t = h / (length * length);
  return tPoint(A.x + RoundToInt(t * ex), A.y + RoundToInt(t * ey));
}

// The obstacles are grown by the via's size, so it is enough to test its centre against their
// union. Position is written only when the result is true.
bool FindViaPosition(const oVia* via, tPoint& position)
{
  if (!via)
    return false;
  const tPoint centre = via->Location();
  const int32_t size = GetViaObstructionSize(via);
  tViaMultiPolygon united;
  for (oAny* obstacle : CollectViaObstacles(via)) {
    const tObstructionPolygonPtr shape = GetViaObstructionPolygon(obstacle, via->Signal(), size);
    if (!shape || shape->polygon.outer().size() < 3)
      continue;
    tPolygon piece = shape->polygon;
    // The union needs rings that are closed and run in the direction Boost expects. The copy
    // leaves the obstacle's own polygon as it is.
    boost::geometry::correct(piece);
    tViaMultiPolygon next;
    boost::geometry::union_(united, piece, next);
    united = std::move(next);
  }
  const tDoublePoint point(centre.x, centre.y);
  if (!boost::geometry::within(point, united)) {
    position = centre;
    return true;
  }
  const tPolygon* container = nullptr;
  for (const tPolygon& polygon : united)
    if (polygon.outer().size() >= 3 && boost::geometry::within(point, polygon)) {
      container = &polygon;
      break;
    }
  if (!container)
    return false;
  bool found = false;
  int64_t nearest = 0;
  tDoublePoint edgeA, edgeB;
  auto scan = [&](const tRing& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const tDoublePoint& a = ring[i];
      const tDoublePoint& b = ring[(i + 1) % ring.size()];
      // Distances are compared in whole units, and of equally near edges the first one found
      // stays.
      const int64_t distance = int64_t(PointSegmentDistance(point, a, b));
      if (!found || distance < nearest) {
        found = true;
        nearest = distance;
        edgeA = a;
        edgeB = b;
      }
    }
  };
  scan(container->outer());
  // A hole in the united area is free ground, and its edge may be nearer than the outer boundary.
  for (const tRing& hole : container->inners())
    scan(hole);
  if (!found || nearest > ViaSearchDistance)
    return false;
  position = ProjectOntoEdge(edgeA.x(), edgeA.y(), edgeB.x(), edgeB.y(), centre);
  return true;
}
