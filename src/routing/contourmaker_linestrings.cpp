// Line strings of wire paths, their crossings with obstacle rings, and the intersection
// records of the walk-around.
#include "routing/contourmaker.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "model/o_wire.h"
#include "routing/obstructionpolygon.h"

#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/relate.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace LineStringDetail {

constexpr double Infinity = std::numeric_limits<double>::infinity();

using tSegment = boost::geometry::model::segment<tDoublePoint>;
using tBox = boost::geometry::model::box<tDoublePoint>;

tPolygon PolygonOf(const tRing& ring)
{
  tPolygon polygon;
  polygon.outer() = ring;
  return polygon;
}

// How far a line string must keep from every edge of a ring for the quick test below to
// answer: a unit of the board, many orders above the rounding of its products.
constexpr double ClearMargin = 1.0;

// The square of the distance from p to the segment a-b: the tests below compare it with
// the square of the margin, which spares them a root for every pair of edges.
double PointSegmentDistanceSquared(const tDoublePoint& p, const tDoublePoint& a, const tDoublePoint& b)
{
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double squared = dx * dx + dy * dy;
  double t = squared > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / squared : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = p.x() - (a.x() + t * dx), ey = p.y() - (a.y() + t * dy);
  return ex * ex + ey * ey;
}

// Both points lie more than the margin to one side of the line through a and b.
bool OnOneSideOfLine(const tDoublePoint& p, const tDoublePoint& q, const tDoublePoint& a, const tDoublePoint& b)
{
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0)
    return false;
  // The products against the margin times the length, not the distances against it.
  const double reach = ClearMargin * length;
  const double sp = dx * (p.y() - a.y()) - dy * (p.x() - a.x());
  const double sq = dx * (q.y() - a.y()) - dy * (q.x() - a.x());
  return (sp > reach && sq > reach) || (sp < -reach && sq < -reach);
}

// The segments p-q and a-b are certainly more than the margin apart: every end is, from
// the other segment, and one segment lies wholly to one side of the other's line, so
// they cannot cross.
bool AreSegmentsApart(const tDoublePoint& p, const tDoublePoint& q, const tDoublePoint& a, const tDoublePoint& b)
{
  if (std::max(p.x(), q.x()) + ClearMargin < std::min(a.x(), b.x()) ||
      std::max(a.x(), b.x()) + ClearMargin < std::min(p.x(), q.x()) ||
      std::max(p.y(), q.y()) + ClearMargin < std::min(a.y(), b.y()) ||
      std::max(a.y(), b.y()) + ClearMargin < std::min(p.y(), q.y()))
    return true;
  constexpr double margin = ClearMargin * ClearMargin;
  if (PointSegmentDistanceSquared(p, a, b) <= margin || PointSegmentDistanceSquared(q, a, b) <= margin ||
      PointSegmentDistanceSquared(a, p, q) <= margin || PointSegmentDistanceSquared(b, p, q) <= margin)
    return false;
  if (IsSamePointExact(p, q) || IsSamePointExact(a, b))
    return true;
  return OnOneSideOfLine(p, q, a, b) || OnOneSideOfLine(a, b, p, q);
}

// The line through a and b has every point of far more than one and a half margins to
// one side and every point of near at most half a margin to that side: the two keep
// more than the margin apart, whatever their shapes.
template <class tNear, class tFar>
bool IsBeyondLine(const tDoublePoint& a, const tDoublePoint& b, const tNear& near, const tFar& far)
{
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0 || far.empty())
    return false;
  // Each point's product against the margins times the length: no division per point.
  const auto across = [&](const tDoublePoint& p) { return dx * (p.y() - a.y()) - dy * (p.x() - a.x()); };
  const double farReach = 1.5 * ClearMargin * length, nearReach = 0.5 * ClearMargin * length;
  const double first = across(far.front());
  if (std::fabs(first) <= farReach)
    return false;
  const double side = first > 0 ? 1.0 : -1.0;
  return std::all_of(far.begin(), far.end(), [&](const tDoublePoint& p) { return side * across(p) > farReach; }) &&
         std::all_of(near.begin(), near.end(), [&](const tDoublePoint& p) { return side * across(p) <= nearReach; });
}

} // namespace LineStringDetail

bool IsKeptApartByAnEdgeLine(const tLineString& lineString, const tRing& ring)
{
  using LineStringDetail::IsBeyondLine;
  if (lineString.empty() || ring.size() < 3)
    return false;
  const size_t n = ring.size();
  for (size_t k = 0; k < n; ++k)
    if (IsBeyondLine(ring[k], ring[(k + 1) % n], ring, lineString))
      return true;
  for (size_t i = 0; i + 1 < lineString.size(); ++i)
    if (IsBeyondLine(lineString[i], lineString[i + 1], lineString, ring))
      return true;
  return false;
}

// Most of the objects a search for violations looks at pass nowhere near the line
// string, and this answers for them at a small part of the cost of the full relate;
// false leaves the answer to the relate.
bool IsClearlyOutside(const tLineString& lineString, const tRing& ring)
{
  using LineStringDetail::AreSegmentsApart;
  if (lineString.empty() || ring.size() < 3)
    return false;
  const size_t n = ring.size();
  // The line of one edge that keeps the two apart answers first, at the cost of a pass
  // over the points: most rings lie far to one side of a wire, and a long track beside
  // a short wire would make every pair of their edges be looked at below.
  if (IsKeptApartByAnEdgeLine(lineString, ring))
    return true;
  for (size_t i = 0; i == 0 || i + 1 < lineString.size(); ++i) {
    const tDoublePoint& p = lineString[i];
    const tDoublePoint& q = lineString.size() > 1 ? lineString[i + 1] : lineString[i];
    for (size_t k = 0; k < n; ++k)
      if (!AreSegmentsApart(p, q, ring[k], ring[(k + 1) % n]))
        return false;
  }
  // The line string never comes near the boundary: it lies wholly inside or wholly
  // outside, as its first point does. Every crossing of the ray to the right lies more
  // than the margin from that point, so the winding number is sure; a ring that winds
  // round the point in any way is left to the relate.
  const tDoublePoint& p = lineString.front();
  int winding = 0;
  for (size_t k = 0; k < n; ++k) {
    const tDoublePoint& a = ring[k];
    const tDoublePoint& b = ring[(k + 1) % n];
    if ((a.y() > p.y()) == (b.y() > p.y()))
      continue;
    const double x = a.x() + (p.y() - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
    if (x > p.x())
      winding += b.y() > a.y() ? 1 : -1;
  }
  return winding == 0;
}

namespace LineStringDetail {

// The full relate alone, for a caller that has asked the quick test already.
bool RelateInteriorsMeet(const tLineString& lineString, const tPolygon& polygon)
{
  return boost::geometry::relate(lineString, polygon, boost::geometry::de9im::mask("T********"));
}

// Neither disjoint nor only touching: the interiors meet.
bool InteriorsMeet(const tLineString& lineString, const tPolygon& polygon)
{
  if (lineString.size() < 2 || polygon.outer().size() < 3 || ::IsClearlyOutside(lineString, polygon.outer()))
    return false;
  return RelateInteriorsMeet(lineString, polygon);
}

} // namespace LineStringDetail

bool IsSamePointExact(const tDoublePoint& p, const tDoublePoint& q)
{
  return p.x() == q.x() && p.y() == q.y();
}

int PointInRing(const tDoublePoint& point, const tRing& ring)
{
  if (ring.size() < 3)
    return -1;
  // Within and covered-by are both the one winding pass of the same strategy, within
  // asking for the interior and covered-by for the boundary too: one pass tells both.
  using tWithin = boost::geometry::strategy::within::services::default_strategy<tDoublePoint, tRing>::type;
  using tCoveredBy = boost::geometry::strategy::covered_by::services::default_strategy<tDoublePoint, tRing>::type;
  static_assert(std::is_same<tWithin, tCoveredBy>::value, "one strategy answers both");
  return boost::geometry::detail::within::point_in_geometry(point, ring, tWithin());
}

tLineString MakeLineString(const oWire* wire)
{
  tLineString lineString;
  if (!wire)
    return lineString;
  lineString.reserve(2);
  lineString.push_back(tDoublePoint(wire->x1, wire->y1));
  if (wire->OneEnd() != wire->OtherEnd())
    lineString.push_back(tDoublePoint(wire->x2, wire->y2));
  return lineString;
}

tLineString MakeLineString(const std::vector<oWire*>& wires)
{
  tLineString lineString;
  lineString.reserve(wires.size() + 1);
  const oWire* previous = nullptr;
  for (const oWire* wire : wires) {
    if (!wire)
      continue;
    const bool zeroLength = wire->OneEnd() == wire->OtherEnd();
    if (!previous || wire->OneEnd() != previous->OtherEnd())
      lineString.push_back(tDoublePoint(wire->x1, wire->y1));
    if (!zeroLength)
      lineString.push_back(tDoublePoint(wire->x2, wire->y2));
    previous = wire;
  }
  return lineString;
}

bool CutLineStringAt(const tLineString& lineString, const tIntersection& intersection, tLineString& out)
{
  const size_t position = intersection.lineStringPosn;
  if (lineString.empty() || position > lineString.size() - 1)
    return false;
  if (position == lineString.size() - 1) {
    out = lineString;
    return IsSamePointExact(lineString.back(), intersection.point);
  }
  out.assign(lineString.begin(), lineString.begin() + std::ptrdiff_t(position) + 1);
  if (!IsSamePointExact(out.back(), intersection.point))
    out.push_back(intersection.point);
  return true;
}

bool GetSubLineString(const tLineString& lineString, int a, const tDoublePoint& A, int b,
                      const tDoublePoint& B, tLineString& out)
{
  const int size = int(lineString.size());
  if (a < 0 || a >= size || b >= size - 1 || b < a)
    return false;
  out.clear();
  if (!IsSamePointExact(A, lineString[size_t(a) + 1]))
    out.push_back(A);
  for (int i = a + 1; i <= b; ++i)
    out.push_back(lineString[size_t(i)]);
  if (!IsSamePointExact(B, lineString[size_t(b)]))
    out.push_back(B);
  return true;
}

double GetPathLength(const tLineString& lineString, int i, const tDoublePoint& A, int j,
                     const tDoublePoint& B)
{
  const int size = int(lineString.size());
  if (size < 2 || i < 0 || j < 0 || i > size - 2 || j > size - 2)
    return 0;
  // Both points on one segment: the way between them, not round its ends.
  if (i == j)
    return ObstrUtils::Distance(A, B);
  double length = ObstrUtils::Distance(A, lineString[size_t(i) + 1]);
  for (int k = i + 1; k < j; ++k)
    length += ObstrUtils::Distance(lineString[size_t(k)], lineString[size_t(k) + 1]);
  return length + ObstrUtils::Distance(lineString[size_t(j)], B);
}

bool IsLengthWithin(const tLineString& lineString, double limit, double& length)
{
  length = 0;
  for (size_t i = 1; i < lineString.size(); ++i) {
    length += ObstrUtils::Distance(lineString[i - 1], lineString[i]);
    if (length > limit)
      return false;
  }
  return true;
}

bool StepAlongLineString(const tLineString& lineString, int a, const tDoublePoint& p, tDoublePoint& q)
{
  const int last = int(lineString.size()) - 1;
  if (a < 0 || a > last)
    return false;
  while (a < last && (IsSamePointExact(lineString[size_t(a)], lineString[size_t(a) + 1]) ||
                      IsSamePointExact(p, lineString[size_t(a) + 1])))
    ++a;
  if (a == last) {
    q = lineString.back();
    return true;
  }
  const tDoublePoint& from = lineString[size_t(a)];
  const tDoublePoint& next = lineString[size_t(a) + 1];
  if (ObstrUtils::Distance(p, next) <= 0.5) {
    q = next;
    return true;
  }
  const double length = ObstrUtils::Distance(from, next);
  q = tDoublePoint(p.x() + (next.x() - from.x()) / (2 * length),
                   p.y() + (next.y() - from.y()) / (2 * length));
  return true;
}

bool FirstIntersectionWithPolygon(const tLineString& WireLineString, const tRing& ring, tDoublePoint& point,
                                  bool firstSegmentMeets)
{
  // An empty line string has no first point to start from.
  if (!KELVO_ASSERT(!WireLineString.empty()))
    return false;
  point = WireLineString.front();
  if (ring.size() < 3)
    return false;
  const tPolygon polygon = LineStringDetail::PolygonOf(ring);
  using tEdge = std::pair<LineStringDetail::tBox, uint32_t>;
  std::vector<tEdge> edges;
  edges.reserve(ring.size());
  for (size_t k = 0; k < ring.size(); ++k) {
    LineStringDetail::tBox box;
    boost::geometry::envelope(LineStringDetail::tSegment(ring[k], ring[(k + 1) % ring.size()]), box);
    edges.emplace_back(box, uint32_t(k));
  }
  const boost::geometry::index::rtree<tEdge, boost::geometry::index::quadratic<16>> index(edges);
  std::vector<tEdge> found;
  for (size_t i = 0; i + 1 < WireLineString.size(); ++i) {
    const tDoublePoint& start = WireLineString[i];
    const tDoublePoint& end = WireLineString[i + 1];
    if (IsSamePointExact(start, end))
      continue;
    tLineString segment;
    segment.push_back(start);
    segment.push_back(end);
    if (!(i == 0 && firstSegmentMeets) && !LineStringDetail::InteriorsMeet(segment, polygon))
      continue;
    LineStringDetail::tBox box;
    boost::geometry::envelope(LineStringDetail::tSegment(start, end), box);
    found.clear();
    index.query(boost::geometry::index::intersects(box), std::back_inserter(found));
    bool crossed = false;
    double nearest = LineStringDetail::Infinity;
    tDoublePoint best;
    for (const tEdge& edge : found) {
      tDoublePoint crossing;
      if (!ObstrUtils::IntersectSegments(start, end, ring[edge.second], ring[(edge.second + 1) % ring.size()],
                                         crossing))
        continue;
      const double distance = ObstrUtils::Distance(start, crossing);
      if (!crossed || distance < nearest) {
        crossed = true;
        nearest = distance;
        best = crossing;
      }
    }
    if (crossed) {
      point = best;
      return true;
    }
  }
  return false;
}

bool IntersectsInterior(const tLineString& lineString, const tRing& ring)
{
  bool interiorsMeet = false;
  return IntersectsInterior(lineString, ring, interiorsMeet);
}

bool IntersectsInterior(const tLineString& lineString, const tRing& ring, bool& interiorsMeet)
{
  interiorsMeet = false;
  if (ring.size() < 3 || IsClearlyOutside(lineString, ring))
    return false;
  if (lineString.size() >= 2 &&
      LineStringDetail::RelateInteriorsMeet(lineString, LineStringDetail::PolygonOf(ring))) {
    interiorsMeet = true;
    return true;
  }
  return std::any_of(lineString.begin(), lineString.end(),
                     [&ring](const tDoublePoint& point) { return PointInRing(point, ring) == 1; });
}

bool CrossesPolygon(const tDoublePoint& start, const tDoublePoint& end, const tRing& ring)
{
  if (ring.size() < 3)
    return false;
  if (IsSamePointExact(start, end))
    return PointInRing(start, ring) == 1;
  tLineString segment;
  segment.push_back(start);
  segment.push_back(end);
  // Crossing the boundary, or starting inside or on it, enters the polygon unless the
  // segment only touches it; either way the segment's interior meets the polygon's.
  return LineStringDetail::InteriorsMeet(segment, LineStringDetail::PolygonOf(ring));
}

double DistanceToPolygon(const tDoublePoint& q, const tDoublePoint& r, const tRing& ring)
{
  const int side = PointInRing(q, ring);
  if (side == 1)
    return 0;
  tLineString segment;
  segment.push_back(q);
  segment.push_back(r);
  if (side == 0) {
    tDoublePoint probe;
    return StepAlongLineString(segment, 0, q, probe) && PointInRing(probe, ring) == 1
               ? 0
               : LineStringDetail::Infinity;
  }
  if (ring.size() < 2 || IsSamePointExact(q, r))
    return LineStringDetail::Infinity;
  tLineString boundary(ring.begin(), ring.end());
  boundary.push_back(ring.front());
  boost::geometry::model::multi_point<tDoublePoint> crossings;
  boost::geometry::intersection(segment, boundary, crossings);
  double nearest = LineStringDetail::Infinity;
  for (const tDoublePoint& crossing : crossings)
    nearest = std::min(nearest, ObstrUtils::Distance(q, crossing));
  return nearest;
}

bool IsPointOnClosedSegment(const tDoublePoint& b, const tDoublePoint& a, const tDoublePoint& c)
{
  return boost::geometry::covered_by(b, LineStringDetail::tSegment(a, c));
}

bool RemoveCollinearPoints(tLineString& lineString, int& first, int& last)
{
  // The index each remaining point had before cleaning.
  std::vector<int> original(lineString.size());
  for (size_t i = 0; i < original.size(); ++i)
    original[i] = int(i);
  bool removed = false;
  size_t i = 2;
  while (i < lineString.size()) {
    if (IsPointOnClosedSegment(lineString[i - 1], lineString[i - 2], lineString[i])) {
      if (!removed)
        first = original[i - 1];
      last = original[i - 1];
      removed = true;
      lineString.erase(lineString.begin() + std::ptrdiff_t(i) - 1);
      original.erase(original.begin() + std::ptrdiff_t(i) - 1);
    } else {
      ++i;
    }
  }
  return removed;
}

bool RemoveFirstLoop(tLineString& lineString, int& first, int& last, tDoublePoint& crossing)
{
  const size_t size = lineString.size();
  if (size < 4)
    return false;
  // The segment test allows for slopes and intercepts that differ within its tolerance,
  // which far from the origin lets two segments a little apart meet. Segments whose
  // boxes keep apart by well more than that cannot meet, and most pairs of a long walk
  // do: they are not tested. A segment within the tolerance along both axes has no
  // direction the test can trust, and it may meet anything on the line it takes for it.
  std::vector<LineStringDetail::tBox> boxes(size - 1);
  std::vector<bool> tiny(size - 1);
  double farthest = 0;
  for (size_t k = 0; k + 1 < size; ++k) {
    boost::geometry::envelope(LineStringDetail::tSegment(lineString[k], lineString[k + 1]), boxes[k]);
    tiny[k] = std::max(std::fabs(lineString[k + 1].x() - lineString[k].x()),
                       std::fabs(lineString[k + 1].y() - lineString[k].y())) <= 10 * ObstrUtils::Tolerance;
    farthest = std::max({farthest, std::fabs(lineString[k].x()), std::fabs(lineString[k].y())});
  }
  farthest = std::max({farthest, std::fabs(lineString.back().x()), std::fabs(lineString.back().y())});
  const double margin = 16 + 1e-6 * farthest;
  const auto keepApart = [&boxes, &tiny, margin](size_t k, size_t l) {
    if (tiny[k] || tiny[l])
      return false;
    const LineStringDetail::tBox& u = boxes[k];
    const LineStringDetail::tBox& v = boxes[l];
    return u.min_corner().x() - v.max_corner().x() > margin || v.min_corner().x() - u.max_corner().x() > margin ||
           u.min_corner().y() - v.max_corner().y() > margin || v.min_corner().y() - u.max_corner().y() > margin;
  };
  for (size_t b = 0; b + 1 < size; ++b) {
    bool found = false;
    size_t loopEnd = 0;
    tDoublePoint point;
    for (size_t j = b + 2; j + 1 < size; ++j) {
      if (keepApart(b, j))
        continue;
      tDoublePoint candidate;
      if (ObstrUtils::IntersectSegments(lineString[b], lineString[b + 1], lineString[j], lineString[j + 1],
                                        candidate)) {
        found = true;
        loopEnd = j;
        point = candidate;
      }
    }
    if (!found)
      continue;
    lineString.erase(lineString.begin() + std::ptrdiff_t(b) + 1,
                     lineString.begin() + std::ptrdiff_t(loopEnd) + 1);
    if (!IsSamePointExact(point, lineString[b]) && !IsSamePointExact(point, lineString[b + 1]))
      lineString.insert(lineString.begin() + std::ptrdiff_t(b) + 1, point);
    first = int(b) + 1;
    last = int(loopEnd);
    crossing = point;
    return true;
  }
  return false;
}

bool GetNearestRingPoint(const tDoublePoint& point, const tRing& ring, tDoublePoint& nearest, int& edge,
                         double& distance)
{
  distance = LineStringDetail::Infinity;
  if (ring.empty())
    return false;
  for (size_t k = 0; k < ring.size(); ++k) {
    tDoublePoint candidate;
    double candidateDistance;
    ObstrUtils::NearestPointOnSegment(ring[k], ring[(k + 1) % ring.size()], point, candidate,
                                      candidateDistance);
    if (candidateDistance < distance) {
      nearest = candidate;
      edge = int(k);
      distance = candidateDistance;
      if (distance == 0)
        break;
    }
  }
  return true;
}

void GetRingSide(const tRing& ring, const tDoublePoint& point, int& side, tDoublePoint& nearest, int& edge,
                 double& distance)
{
  side = -1;
  if (!GetNearestRingPoint(point, ring, nearest, edge, distance))
    return;
  if (distance == 0) {
    side = 0;
    return;
  }
  const size_t n = ring.size();
  const auto vertex = [&ring, n](size_t index) -> const tDoublePoint& { return ring[index % n]; };
  const tDoublePoint v(point.x() - nearest.x(), point.y() - nearest.y());
  // Positive when v points to the left of the edge from a to b.
  const auto leftOf = [&v](const tDoublePoint& a, const tDoublePoint& b) {
    return (b.x() - a.x()) * v.y() - (b.y() - a.y()) * v.x() > 0;
  };
  const size_t k = size_t(edge);
  if (ObstrUtils::IsSamePoint(nearest, vertex(k))) {
    side = leftOf(vertex(k + n - 1), vertex(k)) && leftOf(vertex(k), vertex(k + 1)) ? 1 : -1;
  } else if (ObstrUtils::IsSamePoint(nearest, vertex(k + 1))) {
    side = leftOf(vertex(k), vertex(k + 1)) && leftOf(vertex(k + 1), vertex(k + 2)) ? 1 : -1;
  } else {
    side = leftOf(vertex(k), vertex(k + 1)) ? 1 : -1;
  }
}

bool IsOnRingBoundary(const tDoublePoint& point, const tRing& ring)
{
  int side, edge = 0;
  tDoublePoint nearest;
  double distance;
  GetRingSide(ring, point, side, nearest, edge, distance);
  return side == 0 || distance < ObstrUtils::Tolerance;
}

bool PushOutOfRing(const tDoublePoint& point, const tRing& ring, tDoublePoint& out)
{
  out = point;
  if (ring.size() < 3 || PointInRing(point, ring) != 1)
    return false;
  int side, edge = 0;
  tDoublePoint nearest;
  double distance;
  GetRingSide(ring, point, side, nearest, edge, distance);
  if (side == 0 || !(distance > 0))
    return false;
  const double factor = side < 0 ? 1.1 : -1.1;
  out = tDoublePoint(point.x() + factor * (nearest.x() - point.x()),
                     point.y() + factor * (nearest.y() - point.y()));
  return true;
}

bool GetOctilinearJoint(const tDoublePoint& A, const tDoublePoint& B, tDoublePoint& corner)
{
  const double dx = B.x() - A.x(), dy = B.y() - A.y();
  const double adx = std::fabs(dx), ady = std::fabs(dy);
  if (adx <= ObstrUtils::Tolerance || ady <= ObstrUtils::Tolerance || ObstrUtils::IsSameValue(adx, ady))
    return false;
  const double slope = dy / dx;
  const double e = std::fabs(ady - adx);
  // e signed towards the target coordinate.
  const auto towards = [e](double from, double to) { return to >= from ? from + e : from - e; };
  if (ady > adx)
    corner =
        slope > 0 ? tDoublePoint(A.x(), towards(A.y(), B.y())) : tDoublePoint(B.x(), towards(B.y(), A.y()));
  else
    corner =
        slope > 0 ? tDoublePoint(towards(B.x(), A.x()), B.y()) : tDoublePoint(towards(A.x(), B.x()), A.y());
  return true;
}

bool GetOctilinearJointInt(tPoint A, tPoint B, tPoint& corner)
{
  tDoublePoint joint;
  if (!GetOctilinearJoint(tDoublePoint(A.x, A.y), tDoublePoint(B.x, B.y), joint))
    return false;
  corner = tPoint(RoundToInt(joint.x()), RoundToInt(joint.y()));
  return true;
}

bool IsInsideRingAndBox(const tDoublePoint& point, const cBox& box, const tRing& ring)
{
  return !ring.empty() && box.Contains(RoundToInt(point.x()), RoundToInt(point.y())) &&
         PointInRing(point, ring) >= 0;
}

void ResetIntersection(tIntersection& intersection)
{
  intersection.point = tDoublePoint(LineStringDetail::Infinity, LineStringDetail::Infinity);
  intersection.segmentPosn = 0;
  intersection.lineStringPosn = 0;
}

bool IsValidIntersection(const tIntersection& intersection)
{
  return intersection.point.x() != LineStringDetail::Infinity &&
         intersection.point.y() != LineStringDetail::Infinity;
}

bool IsAtOrAfter(const tLineString& lineString, const tIntersection& a, const tIntersection& b)
{
  if (!IsValidIntersection(a) || !IsValidIntersection(b))
    return false;
  if (a.lineStringPosn != b.lineStringPosn)
    return a.lineStringPosn > b.lineStringPosn;
  if (a.lineStringPosn >= lineString.size())
    return true;
  const tDoublePoint& start = lineString[a.lineStringPosn];
  return ObstrUtils::Distance(a.point, start) >= ObstrUtils::Distance(b.point, start);
}

void KeepLatestIntersection(bool alwaysReplace, const tLineString& lineString, const tIntersection& candidate,
                            tIntersection& best)
{
  if (!IsValidIntersection(candidate))
    return;
  const size_t position = candidate.lineStringPosn;
  bool replace = alwaysReplace || !IsValidIntersection(best) || position > best.lineStringPosn ||
                 lineString.size() < 2 || position > lineString.size() - 2;
  if (!replace && position == best.lineStringPosn) {
    const tDoublePoint& end = lineString[position + 1];
    replace = ObstrUtils::Distance(candidate.point, end) <= ObstrUtils::Distance(best.point, end);
  }
  if (replace)
    best = candidate;
}

bool ViolatesObstacle(const tLineString& lineString, const cObstructionPolygon& obstacle)
{
  tPolygon polygon;
  if (!MakeObstacleRing(obstacle.object, obstacle.clearance - 4, obstacle.layer, !obstacle.mode, polygon))
    return false;
  return ViolatesObstacle(lineString, polygon);
}

bool ViolatesObstacle(const tLineString& lineString, const tPolygon& outline)
{
  return LineStringDetail::InteriorsMeet(lineString, outline);
}
