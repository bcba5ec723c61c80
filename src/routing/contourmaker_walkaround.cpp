// Walk-arounds: the stretch of a wire path that runs through obstacles replaced by a
// path along their contour, around their union or around each obstacle in turn.
#include "routing/contourmaker.h"

#include "cstools.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/routetoolutils.h"

#include <QString>

#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/algorithms/touches.hpp>
#include <boost/geometry/geometries/box.hpp>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>

// Yields true when the condition holds. When it fails, the failure is reported and the value is
// the negation of what ReportAssertion returns, so the macro works both as a bare statement and
// inside an if that bails out. The condition is evaluated once, and the text must be a string
// literal.
#define CONTOUR_ASSERT(condition, text) \
  ((condition) || !ReportAssertion(QStringLiteral(text), QString::fromLatin1(KELVO_SOURCE_FILE), __LINE__))

namespace WalkAroundDetail {

namespace bg = boost::geometry;

using tDoubleBox = bg::model::box<tDoublePoint>;

// Serves as the starting value of the minimum searches and as the mark for "no length limit yet"
// in bestLength.
constexpr double Infinity = std::numeric_limits<double>::infinity();
// The budget of one walk direction.
constexpr int64_t WalkBudgetMilliseconds = 10;

// The static lives inside the function so that it is built on first use, whatever the order in
// which other globals start up. It is returned by reference because SetEngineClock assigns through
// it.
tEngineClock& ReplacementClock()
{
  static tEngineClock clock;
  return clock;
}

// Sorts the coordinates, because a box needs its min corner below its max corner: a = (5, 1) and b
// = (2, 7) give the box (2, 1) to (5, 7).
tDoubleBox BoxOf(const tDoublePoint& a, const tDoublePoint& b)
{
  return tDoubleBox(tDoublePoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    tDoublePoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

tPolygon PolygonOf(const tRing& ring)
{
  tPolygon polygon;
  polygon.outer() = ring;
  return polygon;
}

// False for cdObstacleDirection, which has to be turned into one of the two real directions before
// a contour can be followed.
bool IsWalkDirection(eContourDirection direction)
{
  return direction == cdCW || direction == cdCCW;
}

// Compares neighbours only, and exactly. A path that comes back to an earlier point after a detour
// keeps both occurrences.
void RemoveConsecutiveDuplicates(tLineString& lineString)
{
  lineString.erase(std::unique(lineString.begin(), lineString.end(),
                               [](const tDoublePoint& a, const tDoublePoint& b) { return IsSamePointExact(a, b); }),
                   lineString.end());
}

// The clock counts nanoseconds and the division truncates: 10999999 ns is still 10 ms, so a test
// for more than 10 first succeeds at 11 full milliseconds.
int64_t ElapsedMilliseconds(int64_t start)
{
  return (ReadEngineClock() - start) / 1000000;
}

// With an infinite limit there is nothing to exceed, so only the length handed back through the
// reference matters here and the returned flag is ignored.
double TotalLength(const tLineString& lineString)
{
  double length = 0;
  IsLengthWithin(lineString, Infinity, length);
  return length;
}

// The half of the route width that the swell takes is truncated.
std::vector<int32_t> MakeSwellList(const std::vector<oAny*>& Obstacles, const oSignal* RouteSignal, int32_t width)
{
  // A width of 7 gives 3.
  const int32_t half = int32_t(width * 0.5);
  std::vector<int32_t> swells;
  swells.reserve(Obstacles.size());
  // The swells keep the order of Obstacles, entry i belonging to obstacle i, because the two lists
  // are later handed on side by side.
  for (const oAny* obstacle : Obstacles)
    swells.push_back(half + ObstrUtils::GetWireClearance(RouteSignal, obstacle));
  return swells;
}

bool IsOrthogonalBendOf(const oAny* object)
{
  return IsOrthogonalBendStyle(object ? object->GetOwnerDrawing() : nullptr);
}

// The outer outlines of the union of the polygons' outer rings, with every point rounded
// to whole units; clockwise like the router's rings. Holes are passed over.
bool UniteOuterRings(const std::vector<tPolygon>& polygons, std::vector<tRing>& outers)
{
  outers.clear();
  ClipperLib::Clipper clipper;
  for (const tPolygon& polygon : polygons) {
    // Clipper works on integer coordinates, hence the rounding here. A ring with fractional
    // vertices can therefore come back moved by up to half a unit.
    ClipperLib::Path path;
    path.reserve(polygon.outer().size());
    for (const tDoublePoint& point : polygon.outer())
      path.emplace_back(RoundToInt(point.x()), RoundToInt(point.y()));
    clipper.AddPath(path, ClipperLib::ptSubject, true);
  }
  // Reversed, the outer outlines come out clockwise, which Clipper calls negative.
  clipper.ReverseSolution(true);
  ClipperLib::Paths united;
  // Non-zero filling keeps an area covered by several polygons filled; an even-odd rule would cut
  // a hole wherever two of them overlap.
  if (!clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
    return false;
  for (const ClipperLib::Path& path : united) {
    // Orientation is true for the counterclockwise paths, which after the reversal are the holes.
    if (ClipperLib::Orientation(path))
      continue;
    tRing ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& point : path)
      ring.push_back(tDoublePoint(double(point.X), double(point.Y)));
    outers.push_back(std::move(ring));
  }
  return true;
}

// The casts cut towards zero: 1.7 becomes 1 and -1.7 becomes -1.
tPoint Truncated(const tDoublePoint& point)
{
  return tPoint(int32_t(point.x()), int32_t(point.y()));
}

tPoint RoundedUp(const tDoublePoint& point)
{
  return tPoint(int32_t(std::ceil(point.x())), int32_t(std::ceil(point.y())));
}

tPoint Rounded(const tDoublePoint& point)
{
  return tPoint(RoundToInt(point.x()), RoundToInt(point.y()));
}

// The index wraps, so edge + 1 on the last edge gives vertex 0. Rings are treated as open lists
// here, with the closing edge running from the last vertex to the first. The ring must not be
// empty.
const tDoublePoint& Vertex(const tRing& ring, size_t index)
{
  return ring[index % ring.size()];
}

// 2 when the point lies nearer to the edge's start vertex than to its end vertex, else 1.
eContourDirection ByNearerVertex(const tDoublePoint& point, size_t edge, const tRing& ring)
{
  // Edge e runs from vertex e to vertex e + 1, so cdCCW leaves the edge through its start and cdCW
  // through its end. A point exactly in the middle gets cdCW.
  return ObstrUtils::Distance(point, Vertex(ring, edge)) < ObstrUtils::Distance(point, Vertex(ring, edge + 1))
             ? cdCCW
             : cdCW;
}

// Casts a ray from first, pointing away from second, and returns the ring edge it meets. With
// first = (10, 0) and second = (0, 0) the direction is (10, 0), so the ray continues the wire
// beyond its first end. Swapping the arguments looks beyond the other end.
int BarrierEdgeBetween(tPoint first, tPoint second, const tRing& ring)
{
  tDoublePoint hit;
  const int edge = FindRayHitOnRing(tDoublePoint(first.x, first.y),
                                    tDoublePoint(double(first.x) - second.x, double(first.y) - second.y), ring, hit);
  CONTOUR_ASSERT(edge != -1, "BarriorEdge != -1");
  return edge;
}

} // namespace WalkAroundDetail

// ---------------------------------------------------------------------------------
// The clock

int64_t ReadEngineClock()
{
  // A clock set through SetEngineClock takes precedence, which makes the time budget of a walk
  // controllable from outside.
  if (const tEngineClock& clock = WalkAroundDetail::ReplacementClock())
    return clock();
  timespec now{};
  // The monotonic clock does not jump when the wall time is set, so differences between two
  // readings stay meaningful.
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The cast comes before the multiplication so that the product is formed in 64 bits.
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Passing an empty clock brings the system clock back, since ReadEngineClock tests the replacement
// before calling it.
void SetEngineClock(tEngineClock clock)
{
  WalkAroundDetail::ReplacementClock() = std::move(clock);
}

// ---------------------------------------------------------------------------------
// Crossings and contour paths

void FindPolygonIntersections(const tLineString& WireLineString, const tIntersection& start, const tRing& violation,
                              const tRing& contour, tIntersectionList& PntSegHits, bool entersViolation)
{
  namespace bg = boost::geometry;
  // Cleared ahead of the early returns, so a caller that gets no crossings sees an empty list and
  // not an old one. With entersViolation set, the caller vouches for the crossing and the interior
  // test is skipped.
  PntSegHits.clear();
  if (WireLineString.size() < 2 || contour.size() < 3 ||
      (!entersViolation && !IntersectsInterior(WireLineString, violation)))
    return;
  // The rings as polygons only for the few segments the quick tests leave open.
  std::optional<tPolygon> violationPolygon, contourPolygon;
  const size_t n = contour.size();
  // The size test above keeps this subtraction from wrapping round below zero.
  const size_t lastSegment = WireLineString.size() - 2;
  // A segment whose box keeps a unit clear of both rings' boxes has both ends outside
  // the contour and is disjoint from the violation ring: it has no crossing, and most
  // segments of a long line string are such, far from the one obstruction.
  double left = WalkAroundDetail::Infinity, bottom = WalkAroundDetail::Infinity;
  // The box starts inside out, so the first point of either ring sets all four sides.
  double right = -WalkAroundDetail::Infinity, top = -WalkAroundDetail::Infinity;
  for (const tRing* ring : {&violation, &contour})
    for (const tDoublePoint& p : *ring) {
      left = std::min(left, p.x());
      right = std::max(right, p.x());
      bottom = std::min(bottom, p.y());
      top = std::max(top, p.y());
    }
  // Holds the crossings of one segment with their distance from its start. It is declared outside
  // the loop so that its memory is reused.
  std::vector<std::pair<double, tIntersection>> found;
  for (size_t i = start.lineStringPosn; i <= lastSegment; ++i) {
    // The first segment begins at start.point and not at its line vertex, so crossings before the
    // start are not found.
    const tDoublePoint a = i == start.lineStringPosn ? start.point : WireLineString[i];
    const tDoublePoint& b = WireLineString[i + 1];
    // With left = 100, a segment reaching to x = 98 is skipped because 99 < 100, while one
    // reaching to x = 99 is still examined.
    if (std::max(a.x(), b.x()) + 1 < left || std::min(a.x(), b.x()) - 1 > right ||
        std::max(a.y(), b.y()) + 1 < bottom || std::min(a.y(), b.y()) - 1 > top)
      continue;
    tLineString segment;
    segment.push_back(a);
    segment.push_back(b);
    // PointInRing is read here as 1 for inside, 0 for on the outline and negative for outside.
    const int h = PointInRing(a, contour), l = PointInRing(b, contour);
    // A segment that keeps clearly outside the violation ring is disjoint from it; the
    // quick test costs a small part of the full one.
    if ((h == 1) == (l == 1)) {
      // These tests run only when both ends are inside the contour or neither is. With exactly one
      // end inside, the segment has to cross the outline, so there is nothing to rule out.
      if (IsClearlyOutside(segment, violation))
        continue;
      if (!violationPolygon)
        violationPolygon = WalkAroundDetail::PolygonOf(violation);
      if (bg::disjoint(segment, *violationPolygon))
        continue;
    }
    // A piece of an earlier detour runs along the contour.
    if (i != 0 && i != lastSegment && h == 0 && l == 0) {
      // Built on first need and then kept for the remaining segments.
      if (!contourPolygon)
        contourPolygon = WalkAroundDetail::PolygonOf(contour);
      // Touching means that the boundaries meet but the interiors do not. A segment between two
      // outline points that cuts through the interior fails this test and still yields its
      // crossings. The first and last segments are exempt, so a line that begins or ends on the
      // outline keeps its hits.
      if (bg::touches(segment, *contourPolygon))
        continue;
    }
    // The edges whose boxes meet the segment's, in their order round the contour: the
    // few segments that get here ask a ring of tens of edges, cheaper looked through
    // than indexed.
    const WalkAroundDetail::tDoubleBox reach = WalkAroundDetail::BoxOf(a, b);
    found.clear();
    for (size_t k = 0; k < n; ++k) {
      const tDoublePoint& p = contour[k];
      const tDoublePoint& q = contour[(k + 1) % n];
      // A cheap rejection before the real intersection. The comparisons are strict, so an edge
      // that only touches the box of the segment is still tried.
      if (std::max(p.x(), q.x()) < reach.min_corner().x() || std::min(p.x(), q.x()) > reach.max_corner().x() ||
          std::max(p.y(), q.y()) < reach.min_corner().y() || std::min(p.y(), q.y()) > reach.max_corner().y())
        continue;
      tDoublePoint point;
      if (!ObstrUtils::IntersectSegments(a, b, p, q, point))
        continue;
      tIntersection hit;
      hit.point = point;
      // Edge k runs from contour vertex k to vertex k + 1. MakeContourPath depends on this
      // numbering to know which vertices lie between two hits.
      hit.segmentPosn = uint32_t(k);
      hit.lineStringPosn = uint32_t(i);
      found.emplace_back(ObstrUtils::Distance(a, point), hit);
    }
    // Orders the hits as the line meets them. The sort is stable because a crossing through a
    // corner hits two edges at the same distance: at vertex 3 those are edges 2 and 3, and edge 2
    // has to stay in front to be the one that survives the removal of duplicates.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& entry : found)
      PntSegHits.push_back(entry.second);
  }
  const tDoublePoint& last = WireLineString.back();
  // A line that ends on the outline must have its end as the last hit, since FindEntryExit closes
  // a detour there. If the intersection tests did not deliver that exact point, it is added with
  // the nearest edge.
  if (PointInRing(last, contour) == 0 && (PntSegHits.empty() || !IsSamePointExact(PntSegHits.back().point, last))) {
    tDoublePoint nearest;
    int edge = -1;
    double distance = 0;
    if (CONTOUR_ASSERT(GetNearestRingPoint(last, contour, nearest, edge, distance), "!PntSegHits.empty()")) {
      tIntersection hit;
      hit.point = last;
      hit.segmentPosn = uint32_t(edge);
      hit.lineStringPosn = uint32_t(WireLineString.size() - 2);
      PntSegHits.push_back(hit);
    }
  }
  PntSegHits.erase(std::unique(PntSegHits.begin(), PntSegHits.end(),
                               [](const tIntersection& x, const tIntersection& y) {
                                 // The segment has to match as well as the point. A line vertex on
                                 // the outline therefore keeps one hit for the segment that ends
                                 // there and one for the segment that starts there, and
                                 // FindEntryExit needs the second to see where the line goes on.
                                 return x.lineStringPosn == y.lineStringPosn && ObstrUtils::IsSamePoint(x.point, y.point);
                               }),
                   PntSegHits.end());
}

bool FindEntryExit(const tLineString& WireLineString, const tRing& contour, const tIntersectionList& PntSegHits,
                   int& entry, int& inside, int& leave, int& exit)
{
  // The states say where the line is after the hit just handled: outside, on the outline or
  // inside. For a line that simply passes through, hit 0 sets entry = inside = 0 and hit 1 sets
  // leave = exit = 1.
  enum eState { sOut, sOn, sIn };
  // The four results are indexes into PntSegHits, with -1 for not found. entry is where the line
  // reaches the outline, inside where it goes in, leave where it is back on the outline and exit
  // where it departs. entry and inside differ when the line slides along the outline first, leave
  // and exit when it does so afterwards.
  entry = inside = leave = exit = -1;
  if (WireLineString.empty())
    return false;
  eState state = sOut;
  switch (PointInRing(WireLineString.front(), contour)) {
  case 1:
    state = sIn;
    break;
  case 0:
    // A line that starts on the outline has its first hit as the entry, even though nothing has
    // been crossed yet.
    entry = 0;
    state = sOn;
    break;
  default:
    break;
  }
  bool stopped = false;
  for (int i = 0; i < int(PntSegHits.size()) && !stopped; ++i) {
    const tIntersection& Intrxn = PntSegHits[size_t(i)];
    // The code below reads the vertex after the hit's segment, so a position on or beyond the last
    // vertex ends the search.
    if (!CONTOUR_ASSERT(Intrxn.lineStringPosn < WireLineString.size() - 1,
                        "Intrxn.lineStringPosn < WireLineString.size() - 1"))
      return false;
    // A hit at the end of its segment does not show where the line goes next. The state becomes
    // sOn, and the hit at the start of the following segment decides.
    const bool vertexHit = IsSamePointExact(Intrxn.point, WireLineString[Intrxn.lineStringPosn + 1]);
    if ((state == sOut || state == sIn) && vertexHit) {
      if (state == sOut) {
        entry = i;
        // A new entry voids whatever was noted during an earlier contact with the outline.
        inside = leave = exit = -1;
      } else if (leave < 0) {
        // Only the first return to the outline counts as leaving; later vertices along the same
        // stretch must not move it.
        leave = i;
      }
      state = sOn;
      continue;
    }
    tDoublePoint probe;
    // The probe lies a little further along the line than the hit, so its position tells whether
    // the line goes in, goes out or runs along the outline.
    if (!StepAlongLineString(WireLineString, int(Intrxn.lineStringPosn), Intrxn.point, probe))
      return false;
    const int where = PointInRing(probe, contour);
    switch (state) {
    case sOut:
      if (where == 1) {
        entry = inside = i;
        leave = exit = -1;
        state = sIn;
      }
      break;
    case sOn:
      if (where == 1) {
        // The first way in is kept when the line touches the outline from inside and goes in
        // again.
        if (entry >= 0 && inside < 0)
          inside = i;
        // The line has gone back in, so the return to the outline noted before was only a touch.
        leave = exit = -1;
        state = sIn;
      } else if (where < 0) {
        // An exit counts only after a real way through the interior. Otherwise the line merely
        // grazed the outline, and the search starts afresh from outside.
        if (entry >= 0 && inside >= 0 && leave >= 0) {
          exit = i;
          stopped = true;
        } else {
          entry = inside = leave = exit = -1;
          state = sOut;
        }
      }
      break;
    case sIn:
      if (where < 0 && entry < 0) {
        // The line started inside: that first stretch has no entry, but the line may
        // come back and cross again further on.
        state = sOut;
      } else if (where < 0) {
        leave = exit = i;
        stopped = true;
      }
      break;
    }
  }
  // The line ended on the outline without departing from it. Its last hit then closes the detour,
  // so that such a line can still be led round.
  if (!stopped && state == sOn && inside >= 0 && (leave < 0 || exit < 0) && !PntSegHits.empty())
    leave = exit = int(PntSegHits.size()) - 1;
  return entry >= 0 && inside >= 0 && leave >= 0 && exit >= 0;
}

bool MakeContourPath(const tRing& ring, const tIntersection& Entry, const tIntersection& Exit,
                     eContourDirection ContourDir, tLineString& path)
{
  path.clear();
  if (!CONTOUR_ASSERT(WalkAroundDetail::IsWalkDirection(ContourDir), "ContourDir == cdCW || ContourDir == cdCCW"))
    return false;
  // The path begins with the entry, so it is never empty from here on, even where the function
  // returns early.
  path.push_back(Entry.point);
  if (Entry.lineStringPosn == Exit.lineStringPosn && IsSamePointExact(Entry.point, Exit.point))
    return true;
  const size_t n = ring.size();
  if (n == 0)
    return true;
  const size_t k = Entry.segmentPosn % n, m = Exit.segmentPosn % n;
  bool alongEdge = false;
  if (k == m) {
    // v is the vertex at which the chosen direction enters the shared edge: its start for cdCW,
    // its end for cdCCW.
    const tDoublePoint& v = ContourDir == cdCW ? ring[k] : ring[(k + 1) % n];
    const double toEntry = ObstrUtils::Distance(Entry.point, v), toExit = ObstrUtils::Distance(Exit.point, v);
    if (ObstrUtils::IsSameValue(toEntry, toExit))
      return true;
    // If the entry is nearer to v, the exit lies ahead and the path goes straight to it. On an
    // edge from 0 to 10 walked cdCW, entry 2 and exit 7 need no vertices, while entry 7 and exit 2
    // need the whole way round.
    alongEdge = toEntry < toExit;
  }
  if (!alongEdge) {
    if (ContourDir == cdCW) {
      // Pushes the vertices k + 1 to m: on a ring of 4, entry edge 0 and exit edge 2 give vertices
      // 1 and 2. With k == m this covers all the vertices once, ending with vertex k.
      for (size_t index = (k + 1) % n;; index = (index + 1) % n) {
        path.push_back(ring[index]);
        if (index == m)
          break;
      }
    } else {
      const size_t stop = (m + 1) % n;
      // Pushes the vertices from k down to m + 1: on a ring of 4, entry edge 0 and exit edge 2
      // give vertices 0 and 3. Adding n before the subtraction keeps the unsigned index from
      // wrapping.
      for (size_t index = k;; index = (index + n - 1) % n) {
        path.push_back(ring[index]);
        if (index == stop)
          break;
      }
    }
  }
  path.push_back(Exit.point);
  WalkAroundDetail::RemoveConsecutiveDuplicates(path);
  tDoublePoint moved;
  // The points in between are ring vertices; only the two ends are computed crossings, so only
  // they are checked and replaced where PushOutOfRing supplies a moved point.
  if (PushOutOfRing(path.front(), ring, moved))
    path.front() = moved;
  if (PushOutOfRing(path.back(), ring, moved))
    path.back() = moved;
  return !path.empty();
}

void SpliceContourPath(tLineString& lineString, const tLineString& path, const tIntersection& Entry,
                       const tIntersection& Exit)
{
  const size_t size = lineString.size();
  // Replaces the line points after the entry's segment start up to and including the exit's. With
  // 5 points, entry on segment 1 and exit on segment 3, from = 2 and to = 4: points 2 and 3 go,
  // and the path stands between points 1 and 4. atLineEnd extends the replaced range to the start
  // or end of the line. The clamping keeps the range valid and never reversed.
  const size_t from = std::min(Entry.atLineEnd ? size_t(0) : size_t(Entry.lineStringPosn) + 1, size);
  const size_t to = std::max(from, std::min(Exit.atLineEnd ? size : size_t(Exit.lineStringPosn) + 1, size));
  lineString.erase(lineString.begin() + std::ptrdiff_t(from), lineString.begin() + std::ptrdiff_t(to));
  lineString.insert(lineString.begin() + std::ptrdiff_t(from), path.begin(), path.end());
  // The path's ends may coincide with the line vertices they now stand beside.
  WalkAroundDetail::RemoveConsecutiveDuplicates(lineString);
}

// ---------------------------------------------------------------------------------
// Unions and the way out of an obstacle

bool UnionRings(const std::vector<tPolygon>& polygons, tRing& ring)
{
  // The ring is empty unless the polygons form exactly one outer outline. Polygons that fall apart
  // into separate groups give false, since no single contour leads round them.
  ring.clear();
  std::vector<tRing> outers;
  if (!WalkAroundDetail::UniteOuterRings(polygons, outers) || outers.size() != 1)
    return false;
  ring = std::move(outers.front());
  return !ring.empty();
}

bool MergeOverlappingPolygons(const std::vector<tPolygon>& polygons, const std::vector<bool>& available, int start,
                              tPolygon& merged)
{
  namespace bg = boost::geometry;
  merged.clear();
  if (start < 0 || size_t(start) >= polygons.size() || size_t(start) >= available.size() ||
      !available[size_t(start)])
    return false;
  // A polygon overlaps the growing union exactly when it overlaps one of its members, so
  // the members are found first, on the polygons themselves, and united once: testing
  // every polygon against an ever larger union would cost far more on dense boards.
  const size_t count = std::min(polygons.size(), available.size());
  // Boxes are computed for available polygons only. The others stay unset, and the loop below
  // tests availability before it reads a box.
  std::vector<WalkAroundDetail::tDoubleBox> boxes(count);
  for (size_t i = 0; i < count; ++i)
    if (available[i])
      bg::envelope(polygons[i], boxes[i]);
  std::vector<bool> taken(count, false);
  std::vector<size_t> members{size_t(start)};
  // Marked when found and not when handled, so a polygon that overlaps two members enters the list
  // once.
  taken[size_t(start)] = true;
  // The list grows while it is walked, hence the index and the size read anew each time. If 0
  // overlaps 1 and 1 overlaps 2, starting from 0 collects all three although 0 and 2 do not meet.
  for (size_t next = 0; next < members.size(); ++next) {
    const size_t member = members[next];
    for (size_t i = 0; i < count; ++i) {
      if (taken[i] || !available[i] || !bg::intersects(boxes[i], boxes[member]))
        continue;
      // Polygons that only share boundary points do not count as overlapping and are left out.
      if (bg::disjoint(polygons[member], polygons[i]) || bg::touches(polygons[member], polygons[i]))
        continue;
      taken[i] = true;
      members.push_back(i);
    }
  }
  if (members.size() == 1) {
    // A polygon without overlaps is handed back as it is, without the rounding to whole units that
    // a union brings.
    merged = polygons[size_t(start)];
    return !merged.outer().empty();
  }
  // The members united at once by the clipping library, in whole units as every other
  // union of the walk: merging them one by one costs far more on dense boards.
  std::vector<tPolygon> parts;
  parts.reserve(members.size());
  for (size_t member : members)
    parts.push_back(polygons[member]);
  std::vector<tRing> UnionOutput;
  WalkAroundDetail::UniteOuterRings(parts, UnionOutput);
  CONTOUR_ASSERT(UnionOutput.size() == 1, "UnionOutput.size() == 1");
  if (!UnionOutput.empty())
    merged.outer() = UnionOutput.front();
  return !merged.outer().empty();
}

bool GetExitPointFromInside(const tDoublePoint& point, const std::vector<tPolygon>& polygons, tDoublePoint& out)
{
  std::vector<bool> available(polygons.size());
  int container = -1;
  for (size_t i = 0; i < polygons.size(); ++i) {
    // Outlines with fewer than three points enclose nothing and take no part in the search or in
    // the merging.
    available[i] = polygons[i].outer().size() >= 3;
    // Only a point strictly inside counts. One that already lies on an outline needs no way out,
    // and the function then returns false.
    if (container < 0 && available[i] && PointInRing(point, polygons[i].outer()) == 1)
      container = int(i);
  }
  if (container < 0)
    return false;
  // The outline the point has to leave is the one around the polygon that holds it.
  tPolygon merged;
  // Leaving the containing polygon alone could end inside a neighbour that overlaps it. On the
  // merged outline, the nearest point is outside that whole group.
  if (!MergeOverlappingPolygons(polygons, available, container, merged))
    return false;
  int edge = 0;
  double distance = 0;
  return GetNearestRingPoint(point, merged.outer(), out, edge, distance);
}

// ---------------------------------------------------------------------------------
// Barrier edges and the direction they leave

int FindRayHitOnRing(const tDoublePoint& origin, const tDoublePoint& direction, const tRing& ring, tDoublePoint& hit)
{
  // The search runs in whole units: the origin and the ring vertices are truncated, and the hit
  // that comes back has whole coordinates too.
  const tPoint start = WalkAroundDetail::Truncated(origin);
  const tPoint way = WalkAroundDetail::RoundedUp(direction);
  int EdgePosition = -1;
  double best = WalkAroundDetail::Infinity;
  for (size_t k = 0; k < ring.size(); ++k) {
    tPoint crossing;
    if (!IntersectRaySegment(way, WalkAroundDetail::Truncated(ring[k]),
                             WalkAroundDetail::Truncated(ring[(k + 1) % ring.size()]), start, crossing))
      continue;
    const double distance = std::hypot(double(crossing.x) - start.x, double(crossing.y) - start.y);
    // The nearest edge wins. On equal distances, as at a corner shared by two edges, the lower
    // index stays.
    if (distance < best) {
      best = distance;
      EdgePosition = int(k);
      hit = tDoublePoint(crossing.x, crossing.y);
    }
  }
  CONTOUR_ASSERT(EdgePosition != -1, "EdgePosition != -1");
  // Still -1 when no edge is met, and hit then keeps the value the caller gave it.
  return EdgePosition;
}

int GetBarrierEdge(const oWire* wire, const tRing& ring)
{
  return WalkAroundDetail::BarrierEdgeBetween(wire->OneEnd(), wire->OtherEnd(), ring);
}

void GetBarrierEdges(const std::vector<oAny*>& Obstacles, int layer, const tRing& ring, int& first, int& second)
{
  // -1 stands for no barrier and matches no edge index. It remains for an open end, and for both
  // ends when the only obstacle is a via.
  first = second = -1;
  if (Obstacles.empty() || (Obstacles.size() == 1 && Obstacles.front()->ToVia()))
    return;
  oAny* front = Obstacles.front();
  // Obstacles is read as a chain in order: its front decides the first barrier and its back the
  // second. If the object at an end is not a wire, its neighbour in the chain provides the wire
  // whose continuation is followed to the ring.
  if (!IsOpenEnd(front, GetFirstEnd(front), layer)) {
    // Without a second obstacle the first barrier stays unknown.
    oAny* candidate = front->ToWire() ? front : Obstacles.size() >= 2 ? Obstacles[1] : nullptr;
    const oWire* FirstWire = candidate ? candidate->ToWire() : nullptr;
    if (CONTOUR_ASSERT(FirstWire, "FirstWire"))
      first = GetBarrierEdge(FirstWire, ring);
  }
  oAny* back = Obstacles.back();
  // The mirror image of the first barrier, taking the last but one obstacle when the last is not a
  // wire.
  if (!IsOpenEnd(back, GetSecondEnd(back), layer)) {
    oAny* candidate = back;
    if (!back->ToWire())
      candidate = CONTOUR_ASSERT(Obstacles.size() >= 2, "Obstacles.size() >= 2") ? Obstacles[Obstacles.size() - 2]
                                                                                : nullptr;
    const oWire* LastWire = candidate ? candidate->ToWire() : nullptr;
    // The reversed wire goes on beyond its second end.
    if (CONTOUR_ASSERT(LastWire, "LastWire"))
      second = WalkAroundDetail::BarrierEdgeBetween(LastWire->OtherEnd(), LastWire->OneEnd(), ring);
  }
}

// Picks the direction when entry, exit and a barrier share one edge, taking the barrier to cross
// between the two halves of that edge. Points in the same half are joined directly: on an edge
// from 0 to 10, entry 2 and exit 4 give cdCW, entry 9 and exit 7 give cdCCW. Points in different
// halves go the long way round: entry 2 and exit 8 give cdCCW, back over the start vertex.
eContourDirection ChooseDirectionOnBarrierEdge(const tIntersection& Entry, const tIntersection& Exit,
                                               const tRing& ring)
{
  CONTOUR_ASSERT(Entry.segmentPosn == Exit.segmentPosn, "Entry.segmentPosn == Exit.segmentPosn");
  if (!CONTOUR_ASSERT(Entry.segmentPosn < ring.size(), "Entry.segmentPosn < ContourPolygon.outer().size()"))
    return cdCW;
  const tDoublePoint& A = ring[Entry.segmentPosn];
  const tDoublePoint& B = WalkAroundDetail::Vertex(ring, Entry.segmentPosn + 1);
  const double entryA = ObstrUtils::Distance(Entry.point, A), entryB = ObstrUtils::Distance(Entry.point, B);
  const double exitA = ObstrUtils::Distance(Exit.point, A), exitB = ObstrUtils::Distance(Exit.point, B);
  const bool entryNearA = entryA < entryB, exitNearA = exitA < exitB;
  if (entryNearA && exitNearA)
    return entryA < exitA ? cdCW : cdCCW;
  if (entryNearA)
    return cdCCW;
  if (exitNearA)
    return cdCW;
  return entryB < exitB ? cdCCW : cdCW;
}

bool ChooseDirectionAroundBarriers(const tIntersection& Entry, const tIntersection& Exit, int FirstBarriorPos,
                                   int SecondBarriorPos, const tRing& ring, eContourDirection& direction)
{
  const int c = int(Entry.segmentPosn), d = int(Exit.segmentPosn), n = int(ring.size());
  CONTOUR_ASSERT(FirstBarriorPos != c && FirstBarriorPos != d,
                 "FirstBarriorPos != Entry.segmentPosn && FirstBarriorPos != Exit.segmentPosn");
  CONTOUR_ASSERT(SecondBarriorPos != c && SecondBarriorPos != d,
                 "SecondBarriorPos != Entry.segmentPosn && SecondBarriorPos != Exit.segmentPosn");
  // An entry on a barrier edge cannot be settled by counting edges; ChooseDirectionFromBarriers
  // handles that case before it calls here.
  if (n == 0 || FirstBarriorPos == c || SecondBarriorPos == c)
    return false;
  // Steps from edge to edge until the exit's edge or a barrier comes up. With n = 6, entry 1, exit
  // 4 and a barrier at 3, step 1 visits 2 and stops at 3, while step -1 visits 0 and 5 and reaches
  // 4, so the result is cdCCW. Adding n keeps the remainder from going negative, and count ends
  // the loop after one full round.
  const auto reaches = [&](int step) {
    for (int k = (c + step + n) % n, count = 0; count < n; k = (k + step + n) % n, ++count) {
      if (k == d)
        return true;
      if (k == FirstBarriorPos || k == SecondBarriorPos)
        return false;
    }
    return false;
  };
  // Clockwise is tried first, so it wins whenever both ways are free, whichever is shorter. If
  // neither is free, direction keeps its old value.
  if (reaches(1)) {
    direction = cdCW;
    return true;
  }
  if (reaches(-1)) {
    direction = cdCCW;
    return true;
  }
  return false;
}

bool ChooseDirectionFromBarriers(const tIntersection& Entry, const tIntersection& Exit, int FirstBarriorPos,
                                 int SecondBarriorPos, const tRing& ring, eContourDirection& direction)
{
  if (ring.empty())
    return false;
  const int c = int(Entry.segmentPosn), d = int(Exit.segmentPosn);
  const auto isBarrier = [&](int edge) { return edge == FirstBarriorPos || edge == SecondBarriorPos; };
  // The cases run from the most to the least special, and the order matters: the tests further
  // down take for granted that no single barrier shares its edge with both entry and exit.
  if ((FirstBarriorPos == c && FirstBarriorPos == d) || (SecondBarriorPos == c && SecondBarriorPos == d)) {
    direction = ChooseDirectionOnBarrierEdge(Entry, Exit, ring);
    return true;
  }
  if (isBarrier(c)) {
    // The walk leaves the entry's edge through the nearer vertex, so as not to run into the
    // barrier on the same edge.
    direction = WalkAroundDetail::ByNearerVertex(Entry.point, size_t(c), ring);
    return true;
  }
  if (isBarrier(d)) {
    // Reversed compared with the entry, because the walk arrives here instead of leaving: an exit
    // near the start vertex is reached over that vertex, which is the clockwise way.
    direction = WalkAroundDetail::ByNearerVertex(Exit.point, size_t(d), ring) == cdCCW ? cdCW : cdCCW;
    return true;
  }
  if (c != d)
    return ChooseDirectionAroundBarriers(Entry, Exit, FirstBarriorPos, SecondBarriorPos, ring, direction);
  // Both points lie on one edge without a barrier, and the direction is the one that joins them
  // straight along it: on an edge from 0 to 10, entry 3 and exit 6 give cdCW.
  direction = ObstrUtils::Distance(Entry.point, ring[size_t(c) % ring.size()]) <
                      ObstrUtils::Distance(Exit.point, ring[size_t(c) % ring.size()])
                  ? cdCW
                  : cdCCW;
  return true;
}

// ---------------------------------------------------------------------------------
// Walking

bool WalkAroundUnion(tLineString& lineString, int layer, bool endExtended, const std::vector<oAny*>& Obstacles,
                     const tRing& unionRing, eContourDirection& direction)
{
  tIntersection start;
  if (!lineString.empty())
    start.point = lineString.front();
  start.lineStringPosn = 0;
  tIntersectionList hits;
  // The same ring serves as violation and contour, so touching the union's interior and following
  // its outline refer to one shape.
  FindPolygonIntersections(lineString, start, unionRing, unionRing, hits);
  if (hits.size() < 2) {
    // On each failure the line is emptied. WalkAround takes an empty line as the sign to hand back
    // no wires.
    lineString.clear();
    return false;
  }
  // The first and the last hit are used, so the whole stretch between them is replaced, even if
  // the line leaves the union and enters it again on the way.
  const tIntersection Entry = hits.front();
  tIntersection Exit = hits.back();
  if (direction == cdObstacleDirection) {
    int first = -1, second = -1;
    GetBarrierEdges(Obstacles, layer, unionRing, first, second);
    bool chosen = ChooseDirectionFromBarriers(Entry, Exit, first, second, unionRing, direction);
    if (!chosen && endExtended && lineString.size() >= 2) {
      // The appended outline point hid where the path really leaves: the ray from the
      // old end onwards finds it.
      const tDoublePoint dropped = lineString.back();
      lineString.pop_back();
      const tDoublePoint& end = lineString.back();
      tDoublePoint hit;
      const int edge = FindRayHitOnRing(end, tDoublePoint(end.x() - dropped.x(), end.y() - dropped.y()), unionRing, hit);
      if (edge >= 0) {
        Exit.point = hit;
        // lineStringPosn is left alone. If it names the segment that went with the dropped point,
        // SpliceContourPath clamps it to the shorter line, which then ends at the new exit.
        Exit.segmentPosn = uint32_t(edge);
        chosen = ChooseDirectionFromBarriers(Entry, Exit, first, second, unionRing, direction);
      }
    }
    if (!chosen) {
      lineString.clear();
      return false;
    }
  }
  if (!CONTOUR_ASSERT(direction != cdObstacleDirection, "ContourDirection != cdObstacleDirection")) {
    lineString.clear();
    return false;
  }
  tLineString path;
  const bool made = MakeContourPath(unionRing, Entry, Exit, direction, path);
  if (!made) {
    lineString.clear();
    return false;
  }
  SpliceContourPath(lineString, path, Entry, Exit);
  int first = 0, last = 0;
  // first and last are only there to receive results that are not used here.
  RemoveCollinearPoints(lineString, first, last);
  return true;
}

bool SelectNextPolygon(const tLineString& lineString, const std::vector<tPolygon>& CntrPolyList,
                       const std::vector<tPolygon>& ViolPolyList, const std::vector<bool>& PolysVisited, int& index)
{
  // The three lists run in parallel: index j means the same obstacle in each of them.
  if (!CONTOUR_ASSERT(ViolPolyList.size() == CntrPolyList.size(), "ViolPolyList.size() == CntrPolyList.size()") ||
      !CONTOUR_ASSERT(PolysVisited.size() == CntrPolyList.size(), "PolysVisited.size() == CntrPolyList.size()"))
    return false;
  // The earliest segment that crosses an unvisited polygon decides, so obstacles are taken in the
  // order in which the line meets them. Distance only settles which comes first among several on
  // that segment.
  for (size_t i = 0; i + 1 < lineString.size(); ++i) {
    const tDoublePoint& a = lineString[i];
    const tDoublePoint& b = lineString[i + 1];
    if (IsSamePointExact(a, b))
      continue;
    int found = -1;
    double best = WalkAroundDetail::Infinity;
    for (size_t j = 0; j < CntrPolyList.size(); ++j) {
      // The violation outline decides whether a polygon is in the way at all, while the distance
      // below is measured to the contour that the detour will follow.
      if (PolysVisited[j] || !CrossesPolygon(a, b, ViolPolyList[j].outer()))
        continue;
      const double distance = DistanceToPolygon(a, b, CntrPolyList[j].outer());
      if (found < 0 || distance < best) {
        found = int(j);
        best = distance;
      }
    }
    if (found >= 0) {
      // index is written on success only.
      index = found;
      return true;
    }
  }
  return false;
}

bool WalkAroundPolygon(tLineString& lineString, const tRing& contour, const tRing& violation,
                       eContourDirection ContourDir)
{
  // The work is done on a copy, so a false result leaves the caller's line as it was.
  tLineString copy = lineString;
  if (copy.empty())
    return false;
  tIntersection start;
  start.point = copy.front();
  start.lineStringPosn = 0;
  tIntersectionList hits;
  FindPolygonIntersections(copy, start, violation, contour, hits);
  if (hits.size() < 2)
    return false;
  int e = -1, in = -1, lv = -1, x = -1;
  // One pass for each time the line goes through the contour. A successful search returns lv of at
  // least 0, so each pass removes one hit or more and the loop comes to an end.
  while (hits.size() >= 2 && FindEntryExit(copy, contour, hits, e, in, lv, x)) {
    tLineString path;
    if (!MakeContourPath(contour, hits[size_t(e)], hits[size_t(x)], ContourDir, path))
      return false;
    const int before = int(copy.size());
    SpliceContourPath(copy, path, hits[size_t(e)], hits[size_t(x)]);
    const int change = int(copy.size()) - before;
    // The splice changed the number of points ahead of the remaining hits, so their segment
    // numbers move along: if the line grew from 5 to 7 points, a hit on segment 4 is now on
    // segment 6.
    for (size_t j = size_t(lv); j < hits.size(); ++j)
      hits[j].lineStringPosn = uint32_t(std::max(0, int(hits[j].lineStringPosn) + change));
    // Removal stops at leave and not at exit, so hits of a stretch along the outline after leave
    // remain for the next pass.
    hits.erase(hits.begin(), hits.begin() + lv + 1);
  }
  lineString = std::move(copy);
  int first = 0, last = 0;
  tDoublePoint crossing;
  // A detour can cross the rest of the line. The loop goes first, since cutting it out may leave
  // points on one straight stretch for the next call to remove.
  RemoveFirstLoop(lineString, first, last, crossing);
  RemoveCollinearPoints(lineString, first, last);
  return true;
}

bool WalkAroundInDirection(tLineString& lineString, eContourDirection ContourDir,
                           const std::vector<tPolygon>& CntrPolyList, const std::vector<tPolygon>& ViolPolyList,
                           double& bestLength, bool allowStartInside)
{
  if (!CONTOUR_ASSERT(WalkAroundDetail::IsWalkDirection(ContourDir), "ContourDir == cdCW || ContourDir == cdCCW"))
    return false;
  // Read before the ends are moved out of the obstacles, so that work counts towards the budget as
  // well.
  const int64_t started = ReadEngineClock();
  std::vector<bool> PolysVisited(CntrPolyList.size(), false);
  if (lineString.empty() || CntrPolyList.empty())
    return false;
  tDoublePoint outside, joint;
  if (GetExitPointFromInside(lineString.front(), CntrPolyList, outside)) {
    if (!allowStartInside)
      return false;
    const tDoublePoint old = lineString.front();
    // Both insertions go to the front, so the joint has to come first: the line then starts with
    // outside, joint, old start.
    if (GetOctilinearJoint(outside, old, joint))
      lineString.insert(lineString.begin(), joint);
    lineString.insert(lineString.begin(), outside);
  }
  // For the end of the line the points are appended in the natural order, and allowStartInside has
  // no say here.
  if (GetExitPointFromInside(lineString.back(), CntrPolyList, outside)) {
    const tDoublePoint old = lineString.back();
    if (GetOctilinearJoint(old, outside, joint))
      lineString.push_back(joint);
    lineString.push_back(outside);
  }
  int index = -1;
  while (SelectNextPolygon(lineString, CntrPolyList, ViolPolyList, PolysVisited, index)) {
    const bool walked = WalkAroundPolygon(lineString, CntrPolyList[size_t(index)].outer(),
                                          ViolPolyList[size_t(index)].outer(), ContourDir);
    // Marked even if the walk failed. No polygon is taken twice, which bounds the loop by the
    // number of polygons although a detour may lead back into an earlier one.
    PolysVisited[size_t(index)] = true;
    if (!walked)
      return false;
    // Checked after each polygon, so a single walk is not interrupted. On this and the other
    // failures inside the loop lineString may already be changed, and the caller must not use it.
    if (WalkAroundDetail::ElapsedMilliseconds(started) > WalkAroundDetail::WalkBudgetMilliseconds)
      return false;
    double length = 0;
    // Once a direction has succeeded, its length limits the next one, which gives up as soon as
    // its line is rejected against that limit.
    if (std::isfinite(bestLength) && bestLength > 0 && !IsLengthWithin(lineString, bestLength, length))
      return false;
  }
  // Only the first success sets the length; a later one leaves the value as it is.
  if (std::isinf(bestLength))
    bestLength = WalkAroundDetail::TotalLength(lineString);
  return true;
}

// ---------------------------------------------------------------------------------
// The two entry points and the wires they hand back

void MakeWiresFromLineString(const tWireList& WirePath, int32_t width, const tLineString& lineString,
                             tWireList& ToRemove, tWireList& ToAdd)
{
  // Starts with the whole path to be removed and cuts that down below. The wires in ToAdd are new
  // objects that pass to the caller, while those in ToRemove are the caller's own.
  ToRemove = WirePath;
  ToAdd.clear();
  if (WirePath.empty())
    return;
  for (size_t i = 0; i + 1 < lineString.size(); ++i) {
    const tPoint a = WalkAroundDetail::Rounded(lineString[i]);
    const tPoint b = WalkAroundDetail::Rounded(lineString[i + 1]);
    // Two points less than a unit apart can round to the same place and would give a wire without
    // length.
    if (a == b)
      continue;
    // Copying the first wire carries over its remaining properties; ends, curve and width are then
    // set anew.
    oWire* wire = static_cast<oWire*>(WirePath.front()->Duplicate());
    wire->SetEnds(a, b);
    // The walk is made of straight segments, whatever the first wire was.
    wire->curve = 0;
    wire->width = width;
    ToAdd.push_back(wire);
  }
  // The ends must match in the same order, so a wire running the other way does not count as
  // equal.
  const auto sameEnds = [](const oWire* a, const oWire* b) {
    return a->OneEnd() == b->OneEnd() && a->OtherEnd() == b->OtherEnd();
  };
  // Wires that the detour left in place are taken off both lists: old A B C and new A D E C leave
  // B to remove and D, E to add.
  while (!ToAdd.empty() && !ToRemove.empty() && sameEnds(ToAdd.front(), ToRemove.front())) {
    // The duplicate was made above and nobody else holds it yet, so it has to be deleted before
    // its pointer is dropped.
    delete ToAdd.front();
    ToAdd.erase(ToAdd.begin());
    ToRemove.erase(ToRemove.begin());
  }
  while (!ToAdd.empty() && !ToRemove.empty() && sameEnds(ToAdd.back(), ToRemove.back())) {
    delete ToAdd.back();
    ToAdd.pop_back();
    ToRemove.pop_back();
  }
}

bool WalkAround(const std::vector<oAny*>& Obstacles, int BoardLayer, const oSignal* RouteSignal, int32_t width,
                const tWireList& WirePath, tWireList& ToRemove, tWireList& ToAdd, eContourDirection direction)
{
  // Cleared first, so each early return hands back empty lists.
  ToRemove.clear();
  ToAdd.clear();
  if (Obstacles.empty() || WirePath.empty())
    return false;
  tLineString lineString = MakeLineString(WirePath);
  const std::vector<int32_t> SwellList = WalkAroundDetail::MakeSwellList(Obstacles, RouteSignal, width);
  const bool orthogonal = WalkAroundDetail::IsOrthogonalBendOf(RouteSignal);
  std::vector<tPolygon> contours;
  if (!MakeObstaclePolygons(orthogonal, Obstacles, SwellList, 0, BoardLayer, contours))
    return false;
  tDoublePoint outside;
  if (GetExitPointFromInside(lineString.front(), contours, outside)) {
    // An end inside an obstacle may be moved out only if it is open; an end connected to something
    // has to stay where it is, and the walk fails.
    if (!IsOpenEnd(WirePath.front(), WirePath.front()->OneEnd(), BoardLayer))
      return false;
    lineString.insert(lineString.begin(), outside);
  }
  bool endExtended = false;
  if (GetExitPointFromInside(lineString.back(), contours, outside)) {
    if (!IsOpenEnd(WirePath.back(), WirePath.back()->OtherEnd(), BoardLayer))
      return false;
    lineString.push_back(outside);
    // Tells WalkAroundUnion that the last point is an addition, which it may drop again when no
    // direction can be chosen.
    endExtended = true;
  }
  tRing unionRing;
  // The walk follows a single outline, so obstacles whose contours do not join into one are
  // refused.
  if (!UnionRings(contours, unionRing))
    return false;
  const bool result = WalkAroundUnion(lineString, BoardLayer, endExtended, Obstacles, unionRing, direction);
  if (!lineString.empty())
    MakeWiresFromLineString(WirePath, width, lineString, ToRemove, ToAdd);
  return result;
}

bool WalkAroundAuto(const std::vector<oAny*>& Obstacles, int32_t width, const tWireList& WirePath,
                    tWireList& ToRemove, tWireList& ToAdd)
{
  ToRemove.clear();
  ToAdd.clear();
  if (Obstacles.empty() || WirePath.empty())
    return false;
  const oSignal* RouteSignal = nullptr;
  // The first wire that has a signal provides it. If none has, the pointer stays null and is
  // passed on like that.
  for (const oWire* wire : WirePath)
    if ((RouteSignal = wire->Signal()))
      break;
  const int BoardLayer = WirePath.front()->GetLayer();
  // All the wires have to lie on the layer of the first, because the obstacle outlines are made
  // for that layer alone.
  for (const oWire* wire : WirePath)
    if (!CONTOUR_ASSERT(wire->GetLayer() == BoardLayer, "WirePath[i]->Layer() == BoardLayer"))
      return false;
  tLineString clockwise = MakeLineString(WirePath);
  // Each direction gets its own line, since the walk changes it in place, even when it fails.
  tLineString counterClockwise = clockwise;
  const std::vector<int32_t> SwellList = WalkAroundDetail::MakeSwellList(Obstacles, RouteSignal, width);
  // Without a signal the first wire leads to the drawing. The cast gives both branches of the
  // conditional a common type.
  const bool orthogonal =
      WalkAroundDetail::IsOrthogonalBendOf(RouteSignal ? static_cast<const oAny*>(RouteSignal) : WirePath.front());
  std::vector<tPolygon> contours, violations;
  // Both sets come from the same obstacles and swells and differ only in the fourth argument. The
  // contours are the outlines followed, the violations decide whether a line is in the way.
  if (!MakeObstaclePolygons(orthogonal, Obstacles, SwellList, 0, BoardLayer, contours) ||
      !MakeObstaclePolygons(orthogonal, Obstacles, SwellList, 4, BoardLayer, violations))
    return false;
  double best = WalkAroundDetail::Infinity;
  const bool cw = WalkAroundInDirection(clockwise, cdCW, contours, violations, best, true);
  // The order matters: the clockwise length, if there is one, is now in best, and each
  // counterclockwise detour is held against it.
  const bool ccw = WalkAroundInDirection(counterClockwise, cdCCW, contours, violations, best, true);
  if (!cw && !ccw)
    return false;
  // A counterclockwise success is preferred, because it has either stayed within the clockwise
  // length or has no clockwise rival.
  MakeWiresFromLineString(WirePath, width, ccw ? counterClockwise : clockwise, ToRemove, ToAdd);
  return true;
}
