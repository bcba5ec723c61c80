/*
 * Turns the obstacles of a layer into a skeleton of lines running midway between them, and the
 * skeleton into a connectivity graph whose edges know how many wires fit. Obstacle outlines are
 * truncated to integer segments and fed to a Boost Voronoi diagram, and its finite primary edges
 * clear of the obstacles become the skeleton. Probes from the contacts then tie each contact to
 * the skeleton, splitting the segments they hit, and the result is rounded to integers. From these
 * a graph is built, parts without a contact and dead ends are marked off through the reached and
 * active flags, and the corridor beside each remaining edge is measured. The stages hand over
 * through lists and flags kept on the layer, so each one relies on the earlier ones having run.
 * Polygon and outline tests are cached for large obstacles and have to be dropped before those
 * obstacles change.
 */
#include "autorouter/arvoronoi_skeleton.h"

#include "autorouter/armain.h"
#include "autorouter/arvoronoi_obstacles.h"

#include <QCoreApplication>
#include <QString>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/strategies/strategies.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/num_points.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/geometry/strategies/cartesian/point_in_poly_winding.hpp>
#include <boost/iterator/function_output_iterator.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Truncated x and y of the lexicographically smaller end, then those of the larger one.
typedef std::tuple<int32_t, int32_t, int32_t, int32_t> tSkelKey;

// Each step multiplies before mixing in the next coordinate, so the same four numbers in another
// order normally hash differently. The unsigned arithmetic may wrap without harm.
struct SkelKeyHash {
  size_t operator()(const tSkelKey& k) const
  {
    size_t h = std::hash<int32_t>()(std::get<0>(k));
    h = h * 1000003u ^ std::hash<int32_t>()(std::get<1>(k));
    h = h * 1000003u ^ std::hash<int32_t>()(std::get<2>(k));
    h = h * 1000003u ^ std::hash<int32_t>()(std::get<3>(k));
    return h;
  }
};

// Both directions of a segment give one key, so an edge and its twin meet.
tSkelKey SkelUndirectedKey(double x1, double y1, double x2, double y2)
{
  // Truncating comes before ordering, so the order depends on the same integers the key holds.
  // From (10.7, 3.2) to (4.9, 8.1) gives (10,3) and (4,8), hence the key 4, 8, 10, 3, and the
  // reverse direction gives the same.
  const std::pair<int32_t, int32_t> a(VorTruncate(x1), VorTruncate(y1));
  const std::pair<int32_t, int32_t> b(VorTruncate(x2), VorTruncate(y2));
  const auto& lo = std::min(a, b);
  const auto& hi = std::max(a, b);
  return tSkelKey(lo.first, lo.second, hi.first, hi.second);
}

// For cells of point sites. Such a site is one end of an input segment: the source index names the
// segment, the category says which end. The cell of a segment's interior would fall through to the
// high end, so callers pick the point cell first.
tVorPoint SkelSitePoint(const tVorDiagram::cell_type& cell, const std::vector<tVorSiteSegment>& segments)
{
  const tVorSiteSegment& s = segments[cell.source_index()];
  const tVorSitePoint p = cell.source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT
                              ? boost::polygon::low(s)
                              : boost::polygon::high(s);
  return tVorPoint(p.x(), p.y());
}

typedef std::pair<tVorBox, int> tSkelIndexEntry;
typedef boost::geometry::index::rtree<tSkelIndexEntry, boost::geometry::index::quadratic<16>> tSkelIndex;

} // namespace

// Cuts towards zero, so 3.9 gives 3 and -3.9 gives -3. Values out of range on either side and NaN
// all give the smallest int32. The open bounds lie one unit past the integer limits because
// -2147483648.5 still truncates to a valid value.
int32_t VorTruncate(double value)
{
  // The range test also turns NaN away.
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Floods inwards from the infinite edges. The colour doubles as the visited mark, which is what
// ends the flood on a diagram full of loops.
void ColourExteriorEdges(tVorDiagram& diagram)
{
  // An explicit stack: the exterior of a large layer is too deep for one call per edge.
  std::vector<const tVorDiagram::edge_type*> pending;
  for (const tVorDiagram::edge_type& start : diagram.edges()) {
    if (start.is_finite())
      continue;
    pending.push_back(&start);
    while (!pending.empty()) {
      const tVorDiagram::edge_type* e = pending.back();
      pending.pop_back();
      if (e->color() == kVorExteriorColour)
        continue;
      e->color(kVorExteriorColour);
      e->twin()->color(kVorExteriorColour);
      // Null where the edge runs off to infinity. A secondary edge, one that passes through the
      // end of a segment site, is coloured itself but does not carry the flood on to its vertex.
      const tVorDiagram::vertex_type* v = e->vertex1();
      if (!v || !e->is_primary())
        continue;
      v->color(kVorExteriorColour);
      const tVorDiagram::edge_type* around = v->incident_edge();
      // The edges met while rotating start at v, so the far vertex of each is the next step
      // outwards from v.
      do {
        pending.push_back(around);
        around = around->rot_next();
      } while (around != v->incident_edge());
    }
  }
}

// Fills out from scratch and sets the layer's area box. The cells of the diagram refer to sites by
// their position in out.segments, and out.polygons points at the layer's own polygons, so neither
// list may be altered, nor the obstacles freed, while the diagram is in use.
void BuildLayerDiagram(cRouterLayer& layer, tLayerDiagram& out)
{
  out.polygons = layer.obstaclesB;
  out.polygons.append(layer.obstaclesA);
  out.segments.clear();
  int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
  int32_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
  auto addRing = [&](const tVorPolygon::ring_type& ring) {
    // Walks consecutive corners only, so a ring has to repeat its first corner at the end or its
    // last side becomes no site.
    for (size_t i = 1; i < ring.size(); ++i) {
      // Boost's Voronoi builder takes integer coordinates, so the corners are truncated here. The
      // area box is taken from these truncated values too.
      const tVorSitePoint a(VorTruncate(ring[i - 1].x()), VorTruncate(ring[i - 1].y()));
      const tVorSitePoint b(VorTruncate(ring[i].x()), VorTruncate(ring[i].y()));
      // A piece that truncates to one point is no segment site; its point is already
      // the end of its neighbours.
      if (a == b)
        continue;
      out.segments.emplace_back(a, b);
      minX = std::min({minX, a.x(), b.x()});
      minY = std::min({minY, a.y(), b.y()});
      maxX = std::max({maxX, a.x(), b.x()});
      maxY = std::max({maxY, a.y(), b.y()});
    }
  };
  for (const tVorPolygon* polygon : out.polygons) {
    addRing(polygon->outer());
    for (const auto& inner : polygon->inners())
      addRing(inner);
  }
  out.diagram.clear();
  out.empty = out.segments.empty();
  // A layer without usable outline pieces gets a zero area box, and the builder is not run.
  if (out.empty) {
    layer.areaX1 = layer.areaY1 = layer.areaX2 = layer.areaY2 = 0;
    return;
  }
  // The box stands two units clear of the outermost corners: corners from 100 to 500 give 98 to
  // 502. AddVoronoiEdges rejects whatever leaves it.
  layer.areaX1 = minX - 2;
  layer.areaY1 = minY - 2;
  layer.areaX2 = maxX + 2;
  layer.areaY2 = maxY + 2;
  // The builder expects segments that touch at most at their ends; crossing outlines break its
  // precondition.
  boost::polygon::construct_voronoi(out.segments.begin(), out.segments.end(), &out.diagram);
  ColourExteriorEdges(out.diagram);
}

// Replaces the parabolic arc between a point site and a segment site by a chain of straight pieces
// from start to end. An interval is halved until its chord lies within maxDistance of the arc.
// With the focus 10 above the line, the interval from x 0 to 20 has heights 5 and 25: the chord's
// middle is at 15, the arc at 10, so the gap is 5 / sqrt(2), about 3.5. Each halving cuts the
// vertical part to a quarter, 5 to 1.25 to 0.31.
std::vector<tVorPoint> SampleParabola(const tVorPoint& focus, const tVorPoint& lineA, const tVorPoint& lineB,
                                      const tVorPoint& start, const tVorPoint& end, double maxDistance)
{
  std::vector<tVorPoint> chain{start};
  const double dx = lineB.x() - lineA.x(), dy = lineB.y() - lineA.y();
  const double length = std::hypot(dx, dy);
  // Frame with the directrix as x axis: the arc is y = ((x - fx)^2 + fy^2) / (2 fy).
  const double ux = dx / length, uy = dy / length;
  const auto localX = [&](const tVorPoint& p) { return (p.x() - lineA.x()) * ux + (p.y() - lineA.y()) * uy; };
  const double fx = localX(focus);
  // Signed distance of the focus from the line. A negative value turns the arc to the other side,
  // and the formulas below hold for both.
  const double fy = -(focus.x() - lineA.x()) * uy + (focus.y() - lineA.y()) * ux;
  // A directrix of no length has made ux and uy NaN by now, and a focus on the line would divide
  // by zero in arcY. Both cases, and a tolerance that could not be met, give the plain chord.
  if (!(length > 0) || fy == 0 || !(maxDistance > 0)) {
    chain.push_back(end);
    return chain;
  }
  const auto arcY = [&](double x) { return ((x - fx) * (x - fx) + fy * fy) / (2 * fy); };
  const auto toWorld = [&](double x) {
    const double y = arcY(x);
    return tVorPoint(lineA.x() + x * ux - y * uy, lineA.y() + x * uy + y * ux);
  };
  const double xs = localX(start), xe = localX(end);
  // Depth-first over the intervals, left half first, so samples come out in order.
  std::vector<std::pair<double, double>> pending{{xs, xe}};
  // Bounds the samples, finished and pending together, so a tiny tolerance on a huge arc cannot
  // use up the memory.
  const size_t limit = 1u << 16;
  while (!pending.empty()) {
    const std::pair<double, double> span = pending.back();
    pending.pop_back();
    const double a = span.first, b = span.second, m = (a + b) / 2;
    const double ya = arcY(a), yb = arcY(b);
    // The arc lies farthest from a chord where its tangent is parallel, at the mid x.
    const double slope = (yb - ya) / (b - a);
    // The vertical gap at the middle, divided by the chord's steepness factor, is the
    // perpendicular distance. For an interval of no width the slope is NaN, the comparison below
    // fails, and the interval is accepted.
    const double gap = std::fabs((ya + yb) / 2 - arcY(m)) / std::sqrt(1 + slope * slope);
    if (gap > maxDistance && chain.size() + pending.size() < limit && b != a) {
      // The stack hands back the last entry first, so the right half goes in before the left one.
      pending.emplace_back(m, b);
      pending.emplace_back(a, m);
      continue;
    }
    // The last sample is the caller's end point itself, not its recomputed value, so the chain
    // meets the neighbouring edges at exactly the same coordinates.
    chain.push_back(b == xe && pending.empty() ? end : toWorld(b));
  }
  if (chain.size() == 1)
    chain.push_back(end);
  return chain;
}

// Compares truncated ends and ignores direction, so two segments whose ends share the same integer
// parts count as one: 10.2 and 10.9 are both 10. It scans the whole list on each call.
bool HasSkeletonSegment(const cRouterLayer& layer, double x1, double y1, double x2, double y2)
{
  const int32_t a = VorTruncate(x1), b = VorTruncate(y1), c = VorTruncate(x2), d = VorTruncate(y2);
  for (const tVorSegment& s : layer.skeleton) {
    const int32_t sa = VorTruncate(s.a.x()), sb = VorTruncate(s.a.y());
    const int32_t sc = VorTruncate(s.b.x()), sd = VorTruncate(s.b.y());
    if ((sa == a && sb == b && sc == c && sd == d) || (sa == c && sb == d && sc == a && sd == b))
      return true;
  }
  return false;
}

namespace {

// Rings of fewer corners are walked edge by edge.
constexpr size_t kVorIndexedRing = 32;

// Widens a range past the strategy's tolerances: it takes x values a few units in the last
// place apart as equal, and a point a few such units off an edge's line as on it. An edge
// met needlessly counts nothing.
double VorCoverMargin(double lo, double hi) { return 1e-3 + 1e-9 * std::max(std::fabs(lo), std::fabs(hi)); }

} // namespace

// Keeps pointers to the polygon's rings, so the polygon must outlive this object and stay
// unchanged. Ring 0 is the outer one and the rings after it are the holes; Covers depends on that
// numbering.
cVorPolygonCover::cVorPolygonCover(const tVorPolygon& polygon) : m_polygon(polygon)
{
  m_rings.push_back(&polygon.outer());
  for (const auto& inner : polygon.inners())
    m_rings.push_back(&inner);
  // One coordinate that is not finite would spoil the sorted boxes, so such a polygon gets no
  // index and Covers passes every question to Boost.
  for (const tVorPolygon::ring_type* ring : m_rings) {
    for (const tVorPoint& p : *ring)
      if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        m_plain = true;
  }
  if (m_plain)
    return;
  std::vector<tEntry> holes;
  for (size_t r = 0; r < m_rings.size(); ++r) {
    const tVorPolygon::ring_type& ring = *m_rings[r];
    // A slot is added for every ring, left null for a short one. This keeps m_edges aligned with
    // m_rings, and RingCode reads null as the sign to walk the ring.
    m_edges.emplace_back();
    if (ring.size() >= kVorIndexedRing) {
      std::vector<tEntry> entries;
      entries.reserve(ring.size());
      for (size_t i = 1; i < ring.size(); ++i) {
        const double lo = std::min(ring[i - 1].x(), ring[i].x());
        const double hi = std::max(ring[i - 1].x(), ring[i].x());
        const double margin = VorCoverMargin(lo, hi);
        // The winding count needs the edges whose x range contains the point's x, so only x is
        // indexed and y is 0 in boxes and queries alike. The stored number is that of the edge's
        // first corner.
        entries.emplace_back(tVorBox(tVorPoint(lo - margin, 0), tVorPoint(hi + margin, 0)), i - 1);
      }
      m_edges.back().reset(new tEdgeIndex(entries.begin(), entries.end()));
    }
    // Holes of fewer than four points contain nothing by RingCode's rule, so they are not entered.
    // The others are entered under their ring number.
    if (r > 0 && ring.size() >= 4) {
      tVorBox box = boost::geometry::return_envelope<tVorBox>(ring);
      const double mx = VorCoverMargin(box.min_corner().x(), box.max_corner().x());
      const double my = VorCoverMargin(box.min_corner().y(), box.max_corner().y());
      box.min_corner() = tVorPoint(box.min_corner().x() - mx, box.min_corner().y() - my);
      box.max_corner() = tVorPoint(box.max_corner().x() + mx, box.max_corner().y() + my);
      holes.emplace_back(box, r);
    }
  }
  m_holes = tEdgeIndex(holes.begin(), holes.end());
}

// Gives 1 for inside, 0 for on the outline and -1 for outside. The crossings found add up to the
// same winding in whatever order the edges come, so the index may return them unsorted.
int cVorPolygonCover::RingCode(size_t ring, const tVorPoint& point) const
{
  typedef boost::geometry::strategy::within::cartesian_winding<tVorPoint, tVorPoint> tWinding;
  const tVorPolygon::ring_type& points = *m_rings[ring];
  // A closed ring of fewer points has no inside, and no outline a point could lie on.
  if (points.size() < 4)
    return -1;
  tWinding::state_type state;
  if (!m_edges[ring]) {
    // apply returns false once the point lies on an edge. That settles the answer as 0, and the
    // remaining edges need no look.
    for (size_t i = 1; i < points.size(); ++i)
      if (!tWinding::apply(point, points[i - 1], points[i], state))
        break;
    return tWinding::result(state);
  }
  std::vector<size_t> starts;
  m_edges[ring]->query(
      boost::geometry::index::intersects(tVorBox(tVorPoint(point.x(), 0), tVorPoint(point.x(), 0))),
      boost::make_function_output_iterator([&](const tEntry& entry) { starts.push_back(entry.second); }));
  for (size_t i : starts)
    if (!tWinding::apply(point, points[i], points[i + 1], state))
      break;
  return tWinding::result(state);
}

bool cVorPolygonCover::Covers(const tVorPoint& point) const
{
  if (m_plain || !std::isfinite(point.x()) || !std::isfinite(point.y()))
    return boost::geometry::covered_by(point, m_polygon);
  // Outside the outer ring the answer is no, on its outline yes. Holes matter only for a point
  // strictly inside.
  int code = RingCode(0, point);
  if (code != 1 || m_rings.size() < 2)
    return code >= 0;
  // A hole whose box leaves the point out has it outside (every edge over the point's x
  // lies on one side of it, so the windings cancel). Of the others the first in ring
  // order that holds the point puts it out, its outline on the border.
  std::vector<size_t> holes;
  m_holes.query(boost::geometry::index::intersects(tVorBox(point, point)),
                boost::make_function_output_iterator([&](const tEntry& entry) { holes.push_back(entry.second); }));
  // The tree returns its hits in an order of its own, so sorting restores the ring order.
  std::sort(holes.begin(), holes.end());
  for (size_t ring : holes) {
    // On a hole's outline (0) the point still belongs to the polygon, strictly inside the hole (1)
    // it does not.
    const int inner = RingCode(ring, point);
    if (inner != -1)
      return inner == 0;
  }
  return true;
}

// Copies the edges but builds m_cover on the polygon itself, which therefore has to outlive this
// object.
cVorConvexMeet::cVorConvexMeet(const tVorPolygon& polygon) : m_polygon(polygon), m_cover(polygon)
{
  std::vector<tEntry> entries;
  const auto addRing = [&](const tVorPolygon::ring_type& ring) {
    // Boost leaves a ring this short out.
    if (ring.size() < 4)
      m_plain = true;
    for (size_t i = 1; i < ring.size(); ++i) {
      const tVorSegment edge{ring[i - 1], ring[i]};
      if (!std::isfinite(edge.a.x()) || !std::isfinite(edge.a.y()) || !std::isfinite(edge.b.x()) ||
          !std::isfinite(edge.b.y()))
        m_plain = true;
      // The number stored is the position the edge is about to take in m_edges, so the entry has
      // to be made before the push.
      entries.emplace_back(
          tVorBox(tVorPoint(std::min(edge.a.x(), edge.b.x()), std::min(edge.a.y(), edge.b.y())),
                  tVorPoint(std::max(edge.a.x(), edge.b.x()), std::max(edge.a.y(), edge.b.y()))),
          m_edges.size());
      m_edges.push_back(edge);
    }
  };
  addRing(polygon.outer());
  for (const auto& inner : polygon.inners())
    addRing(inner);
  if (!m_plain)
    m_index = decltype(m_index)(entries.begin(), entries.end());
}

// Gives 1 when the convex surely meets the polygon, 0 when they are surely apart and -1 when it
// cannot tell. Each outline edge near the convex either proves a meeting, is proved apart by a
// separating line, or leaves a doubt. If all are apart, one corner of the convex decides between
// wholly inside and wholly outside.
int cVorConvexMeet::Decide(const tVorPolygon& convex) const
{
  const tVorPolygon::ring_type& ring = convex.outer();
  if (m_plain || ring.size() < 4 || !convex.inners().empty())
    return -1;
  double magnitude = 0, area = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    if (!std::isfinite(ring[i].x()) || !std::isfinite(ring[i].y()))
      return -1;
    magnitude = std::max({magnitude, std::fabs(ring[i].x()), std::fabs(ring[i].y())});
    // Shoelace sum, twice the signed area. Its sign tells the direction of the ring, so side can
    // count the inner side as positive for either direction.
    if (i > 0)
      area += ring[i - 1].x() * ring[i].y() - ring[i].x() * ring[i - 1].y();
  }
  if (area == 0)
    return -1;
  const double inward = area > 0 ? 1 : -1;
  // Far beyond the rounding of the side tests; a touch within it is Boost's to judge.
  const double margin = 1 + 1e-9 * magnitude;
  // Signed distance of p from the line through a and b, positive on the convex's inner side.
  const auto side = [&](const tVorPoint& a, const tVorPoint& b, const tVorPoint& p) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // For a line of no length this is NaN, every comparison with it fails, and the edge ends up
    // undecided instead of wrongly settled. When the line is a polygon edge, the factor inward may
    // flip the sign, which is harmless there because the callers test both signs alike.
    return inward * (dx * (p.y() - a.y()) - dy * (p.x() - a.x())) / std::hypot(dx, dy);
  };
  // Edges outside this widened box are farther than the margin from the convex and cannot matter.
  tVorBox box = boost::geometry::return_envelope<tVorBox>(ring);
  box.min_corner() = tVorPoint(box.min_corner().x() - margin, box.min_corner().y() - margin);
  box.max_corner() = tVorPoint(box.max_corner().x() + margin, box.max_corner().y() + margin);
  std::vector<size_t> near;
  m_index.query(boost::geometry::index::intersects(box),
                boost::make_function_output_iterator([&](const tEntry& entry) { near.push_back(entry.second); }));
  bool uncertain = false;
  for (size_t k : near) {
    const tVorSegment& edge = m_edges[k];
    // inside needs both ends clear within every side of the convex. apart needs only one side with
    // both ends clear beyond it.
    bool inside = true, apart = false;
    for (size_t i = 1; i < ring.size(); ++i) {
      const double da = side(ring[i - 1], ring[i], edge.a), db = side(ring[i - 1], ring[i], edge.b);
      inside = inside && da > margin;
      apart = apart || (da < -margin && db < -margin);
    }
    if (inside)
      return 1;
    // An edge shorter than one unit is not used as a dividing line, since side divides by its
    // length and its direction is worth little.
    const bool longEdge = std::hypot(edge.b.x() - edge.a.x(), edge.b.y() - edge.a.y()) >= 1;
    // Or the whole convex on one side of the edge's own line (an edge passing a corner).
    if (!apart && longEdge) {
      bool left = true, right = true;
      for (size_t i = 1; i < ring.size(); ++i) {
        const double d = side(edge.a, edge.b, ring[i]);
        left = left && d > margin;
        right = right && d < -margin;
      }
      apart = left || right;
    }
    if (apart)
      continue;
    // Crossing one side of the convex clear of both lines.
    if (longEdge) {
      for (size_t i = 1; i < ring.size(); ++i) {
        const double da = side(ring[i - 1], ring[i], edge.a), db = side(ring[i - 1], ring[i], edge.b);
        const double sa = side(edge.a, edge.b, ring[i - 1]), sb = side(edge.a, edge.b, ring[i]);
        // The edge's ends lie on opposite sides of the convex's side, and that side's ends on
        // opposite sides of the edge's line. Both together mean a true crossing; one alone would
        // also hold for lines that meet beyond the pieces.
        if (((da > margin && db < -margin) || (da < -margin && db > margin)) &&
            ((sa > margin && sb < -margin) || (sa < -margin && sb > margin)))
          return 1;
      }
    }
    // The search goes on after a doubt, because a later edge may still prove a meeting.
    uncertain = true;
  }
  if (uncertain)
    return -1;
  // No outline meets the convex: it lies wholly inside the polygon or wholly outside, and
  // the polygon's corners all lie beyond it.
  return m_cover.Covers(ring.front()) ? 1 : 0;
}

bool cVorConvexMeet::Covers(const tVorPoint& point) const { return m_cover.Covers(point); }

// The quick verdict where there is one, Boost's full test for the doubtful rest.
bool cVorConvexMeet::Meets(const tVorPolygon& convex) const
{
  const int decided = Decide(convex);
  return decided < 0 ? !boost::geometry::disjoint(convex, m_polygon) : decided == 1;
}

namespace {

// The layer's kept test of a large obstacle, null for a small one.
const cVorConvexMeet* SkelLargeObstacleTest(const cRouterLayer& layer, const tVorPolygon& obstacle)
{
  // The cache is keyed by the obstacle's address and filled although the layer is const. A null
  // entry records that the obstacle is small, so its points are counted once. The entries hold
  // only while the obstacles stay unchanged and in place.
  auto found = layer.spotTests.find(&obstacle);
  if (found == layer.spotTests.end()) {
    std::shared_ptr<const cVorConvexMeet> test;
    if (boost::geometry::num_points(obstacle) >= 64)
      test = std::make_shared<const cVorConvexMeet>(obstacle);
    found = layer.spotTests.emplace(&obstacle, test).first;
  }
  return found->second.get();
}

} // namespace

// Tests the unit square whose lower corner is (x, y), border included. Besides the plain
// intersection it asks whether the obstacle covers that corner and whether the obstacle's first
// corner lies in the square.
bool UnitMeetsObstacle(const cRouterLayer& layer, int32_t x, int32_t y, const tVorPolygon& obstacle)
{
  // Adding 1 as a double keeps the largest int32 from overflowing.
  const tVorBox unit(tVorPoint(x, y), tVorPoint(double(x) + 1, double(y) + 1));
  const bool corner = !obstacle.outer().empty() && boost::geometry::covered_by(obstacle.outer().front(), unit);
  const cVorConvexMeet* test = SkelLargeObstacleTest(layer, obstacle);
  if (!test)
    return boost::geometry::intersects(unit, obstacle) || boost::geometry::covered_by(tVorPoint(x, y), obstacle) ||
           corner;
  tVorPolygon square;
  square.outer() = {tVorPoint(x, y), tVorPoint(x, double(y) + 1), tVorPoint(double(x) + 1, double(y) + 1),
                    tVorPoint(double(x) + 1, y), tVorPoint(x, y)};
  // The large-obstacle path asks the same questions as the short one above. Boost is called only
  // when the quick test leaves a doubt.
  const int decided = test->Decide(square);
  const bool meets = decided < 0 ? boost::geometry::intersects(unit, obstacle) : decided == 1;
  return meets || test->Covers(tVorPoint(x, y)) || corner;
}

// Adds to the skeleton without clearing it. An edge is taken or dropped whole: every point of its
// chain must lie in the area box and clear of every obstacle, and then the pieces not present yet
// are appended.
void AddVoronoiEdges(const tLayerDiagram& built, cRouterLayer& layer)
{
  // The same answers as HasSkeletonSegment, without its scan per candidate.
  std::unordered_set<tSkelKey, SkelKeyHash> present;
  for (const tVorSegment& s : layer.skeleton)
    present.insert(SkelUndirectedKey(s.a.x(), s.a.y(), s.b.x(), s.b.y()));

  std::vector<tSkelIndexEntry> boxes;
  boxes.reserve(static_cast<size_t>(built.polygons.size()));
  // The number in each entry is the polygon's position in built.polygons, which covered uses to
  // find both the polygon and its cached test.
  for (int i = 0; i < built.polygons.size(); ++i)
    boxes.emplace_back(boost::geometry::return_envelope<tVorBox>(*built.polygons[i]), i);
  const tSkelIndex index(boxes.begin(), boxes.end());

  const double x1 = layer.areaX1, y1 = layer.areaY1, x2 = layer.areaX2, y2 = layer.areaY2;
  // Curves may stray by a thousandth of the area's width: 100 units on a layer 100000 wide.
  const double maxDistance = 0.001 * (x2 - x1);
  std::vector<tSkelIndexEntry> hits;
  // A large polygon (a pour) lies under most points: its edges go into an index once.
  // Counted once per polygon: the count walks every ring.
  std::vector<std::unique_ptr<cVorPolygonCover>> covers(boxes.size());
  std::vector<bool> small(boxes.size(), false);
  const auto covered = [&](const tVorPoint& p, int i) {
    const tVorPolygon& polygon = *built.polygons[i];
    std::unique_ptr<cVorPolygonCover>& cover = covers[size_t(i)];
    if (!cover && !small[size_t(i)]) {
      if (boost::geometry::num_points(polygon) < 64)
        small[size_t(i)] = true;
      else
        cover.reset(new cVorPolygonCover(polygon));
    }
    return cover ? cover->Covers(p) : boost::geometry::covered_by(p, polygon);
  };
  // A point on an obstacle's outline counts as covered. The tree narrows the polygons by their
  // boxes before the exact test runs.
  const auto blocked = [&](const tVorPoint& p) {
    if (p.x() < x1 || p.x() > x2 || p.y() < y1 || p.y() > y2)
      return true;
    hits.clear();
    index.query(boost::geometry::index::intersects(tVorBox(p, p)), std::back_inserter(hits));
    for (const tSkelIndexEntry& hit : hits)
      if (covered(p, hit.second))
        return true;
    return false;
  };

  for (const tVorDiagram::edge_type& edge : built.diagram.edges()) {
    // Infinite edges lack a vertex, and secondary edges only separate a segment from its own end
    // point, so neither runs between obstacles. The diagram holds each edge as two opposite
    // halves; the undirected keys in present let the second add nothing.
    if (!edge.is_primary() || !edge.vertex0() || !edge.vertex1())
      continue;
    const tVorPoint from(edge.vertex0()->x(), edge.vertex0()->y());
    const tVorPoint to(edge.vertex1()->x(), edge.vertex1()->y());
    std::vector<tVorPoint> chain{from, to};
    if (!edge.is_linear()) {
      // A curved edge separates a point cell from a segment cell, and either may belong to this
      // half. Focus and directrix have to be told apart before sampling.
      const tVorDiagram::cell_type* pointCell = edge.cell();
      const tVorDiagram::cell_type* segmentCell = edge.twin()->cell();
      if (!pointCell->contains_point())
        std::swap(pointCell, segmentCell);
      const tVorSiteSegment& s = built.segments[segmentCell->source_index()];
      chain = SampleParabola(SkelSitePoint(*pointCell, built.segments),
                             tVorPoint(boost::polygon::low(s).x(), boost::polygon::low(s).y()),
                             tVorPoint(boost::polygon::high(s).x(), boost::polygon::high(s).y()), from, to,
                             maxDistance);
    }
    // Checked before anything is appended, so a blocked edge leaves no loose piece behind.
    if (std::any_of(chain.begin(), chain.end(), blocked))
      continue;
    for (size_t i = 1; i < chain.size(); ++i) {
      const tVorPoint& p = chain[i - 1];
      const tVorPoint& q = chain[i];
      // The key is truncated, but the segment is stored with its full coordinates, so neighbouring
      // pieces still share exact ends.
      if (present.insert(SkelUndirectedKey(p.x(), p.y(), q.x(), q.y())).second)
        layer.skeleton.append(tVorSegment{p, q});
    }
  }
}

// The diagram lives only during this call, and the skeleton takes copies of the points. An empty
// layer reports its progress but adds nothing.
void BuildLayerSkeleton(cRouterLayer& layer)
{
  tLayerDiagram built;
  BuildLayerDiagram(layer, built);
  layer.job->ReportActivity(
      QCoreApplication::translate("cAutoVoronoiMain", "PostProcess. Layer %1").arg(layer.layerNumber));
  layer.job->ReportProgress(0, 0);
  if (!built.empty)
    AddVoronoiEdges(built, layer);
}

// ---------------------------------------------------------------------------------
// Contacts to the skeleton, and the skeleton into integer segments

namespace {

typedef boost::geometry::model::segment<tVorPoint> tSkelLine;

tVorBox SkelSegmentEnvelope(const tVorSegment& s)
{
  return tVorBox(tVorPoint(std::min(s.a.x(), s.b.x()), std::min(s.a.y(), s.b.y())),
                 tVorPoint(std::max(s.a.x(), s.b.x()), std::max(s.a.y(), s.b.y())));
}

bool SkelSamePoint(const tVorPoint& p, const tVorPoint& q) { return p.x() == q.x() && p.y() == q.y(); }

// The probe length of a layer: twice the larger side of its area box, kept in range.
int32_t SkelTwiceLargerSide(const cRouterLayer& layer)
{
  // Taken in 64 bits, because the difference of two int32 values can exceed 32.
  const int64_t side = std::max(int64_t(layer.areaX2) - layer.areaX1, int64_t(layer.areaY2) - layer.areaY1);
  // An area of 1000 by 400 gives 2000, enough for a probe from anywhere inside to leave the box.
  // The cap keeps the conversion in range.
  return int32_t(std::min<int64_t>(2 * side, std::numeric_limits<int32_t>::max()));
}

} // namespace

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. Values too large stop at the nearer
// int32 limit, whereas VorTruncate gives the smallest int32 on both sides. NaN gives the smallest
// int32.
int32_t VorRound(double value)
{
  if (!(value == value))
    return std::numeric_limits<int32_t>::min();
  const double rounded = std::round(value);
  if (rounded >= 2147483647.0)
    return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

namespace {

// Of the candidates in their order, the first point nearest the start where one meets the
// line; best is its squared distance.
bool SkelNearestCrossing(const std::vector<tVorSegmentIndexEntry>& candidates, const tSkelLine& line,
                         const tVorPoint& start, tVorSegmentIndexEntry& crossed, tVorPoint& nearest, double& best)
{
  bool found = false;
  std::vector<tVorPoint> points;
  for (const tVorSegmentIndexEntry& candidate : candidates) {
    const tVorSegment& s = *candidate.second;
    points.clear();
    // Segments lying on the probe's own line can yield two points, the ends of the overlap, and
    // both compete for the nearest.
    boost::geometry::intersection(line, tSkelLine(s.a, s.b), points);
    for (const tVorPoint& p : points) {
      const double dx = p.x() - start.x(), dy = p.y() - start.y();
      const double d = dx * dx + dy * dy;
      // Strictly nearer: of equal distances the first found stays.
      if (!found || d < best) {
        found = true;
        best = d;
        nearest = p;
        crossed = candidate;
      }
    }
  }
  return found;
}

} // namespace

// Finds the crossing nearest the probe's start, returning false if there is none. Probes are long
// but usually hit something close by, so growing pieces of the probe are searched before the whole
// of it. For a length of 4096 the pieces reach 4, 16, 64, 256 and 1024.
bool FindProbeCrossing(const tVorSegmentIndex& index, const tVorSegment& probe, tVorSegmentIndexEntry& crossed,
                       tVorPoint& at)
{
  const tSkelLine line(probe.a, probe.b);
  std::vector<tVorSegmentIndexEntry> candidates;
  double best = 0;
  const double dx = probe.b.x() - probe.a.x(), dy = probe.b.y() - probe.a.y();
  const double length = std::hypot(dx, dy);
  // Beyond the rounding of crossing points and of the piece's end.
  const double margin = 1e-3 + 1e-9 * std::max({std::fabs(probe.a.x()), std::fabs(probe.a.y()),
                                                 std::fabs(probe.b.x()), std::fabs(probe.b.y())});
  // A probe of no length also passes here, but its first reach is 0 and the loop ends at once,
  // leaving the work to the full query below.
  if (std::isfinite(length) && std::isfinite(margin)) {
    // Pieces from the start: a box round a piece holds every segment the probe meets on
    // it, and the boxes the probe meets are picked in the index's own order, so a crossing
    // well inside the piece is the one the whole probe gives.
    for (double reach = length / 1024; reach < length / 2; reach *= 4) {
      const double t = reach / length;
      const tVorPoint end(probe.a.x() + dx * t, probe.a.y() + dy * t);
      const tVorBox box(tVorPoint(std::min(probe.a.x(), end.x()) - margin, std::min(probe.a.y(), end.y()) - margin),
                        tVorPoint(std::max(probe.a.x(), end.x()) + margin, std::max(probe.a.y(), end.y()) + margin));
      candidates.clear();
      index.query(boost::geometry::index::intersects(box),
                  boost::make_function_output_iterator([&](const tVorSegmentIndexEntry& entry) {
                    // The entry's box must also meet the probe itself, the same condition as in
                    // the full query.
                    if (boost::geometry::intersects(entry.first, line))
                      candidates.push_back(entry);
                  }));
      // best is a squared distance. A crossing at the very end of the piece is not accepted yet,
      // since a segment the box did not hold might lie about as near; the next, longer piece
      // decides.
      if (SkelNearestCrossing(candidates, line, probe.a, crossed, at, best) && std::sqrt(best) < reach - margin)
        return true;
    }
  }
  candidates.clear();
  // The boxes the probe itself meets: a diagonal probe's own box would hold a quarter of
  // the board.
  index.query(boost::geometry::index::intersects(line), std::back_inserter(candidates));
  return SkelNearestCrossing(candidates, line, probe.a, crossed, at, best);
}

// Links the probe's start to the nearest skeleton segment and splits that segment there. The job's
// index must hold this layer's skeleton, as IndexSkeleton leaves it. A probe that hits nothing
// changes nothing.
void ConnectProbe(cRouterLayer& layer, const tVorSegment& probe, QList<tVorSegment>& connections)
{
  tVorSegmentIndex& index = layer.job->segmentIndex;
  tVorSegmentIndexEntry crossed;
  tVorPoint nearest;
  if (!FindProbeCrossing(index, probe, crossed, nearest))
    return;
  // Collected apart from the skeleton, so later probes cannot hit it.
  connections.append(tVorSegment{probe.a, nearest});
  const QLinkedList<tVorSegment>::iterator node = crossed.second;
  const tVorPoint a = node->a, b = node->b;
  // Hitting an existing end needs no split, which would only produce a piece of no length.
  if (SkelSamePoint(nearest, a) || SkelSamePoint(nearest, b))
    return;
  const tVorSegment toX{a, nearest};
  const tVorSegment fromB{b, nearest};
  // Both halves go in where the old segment stood. Inserting into a linked list leaves the
  // iterators held by the index valid.
  const QLinkedList<tVorSegment>::iterator first = layer.skeleton.insert(node, toX);
  index.insert(tVorSegmentIndexEntry(SkelSegmentEnvelope(toX), first));
  const QLinkedList<tVorSegment>::iterator second = layer.skeleton.insert(node, fromB);
  index.insert(tVorSegmentIndexEntry(SkelSegmentEnvelope(fromB), second));
  // The tree finds the entry by comparing box and iterator, so it is removed while its node still
  // exists. After the erase the iterator would point at nothing.
  index.remove(crossed);
  layer.skeleton.erase(node);
}

// The job has one index for all layers, so it is emptied first and serves one layer at a time. Its
// entries hold list iterators: a skeleton node may be erased only together with its entry, as
// ConnectProbe does, and the list must not be replaced while the index is in use.
void IndexSkeleton(cRouterLayer& layer)
{
  tVorSegmentIndex& index = layer.job->segmentIndex;
  index.clear();
  for (QLinkedList<tVorSegment>::iterator it = layer.skeleton.begin(); it != layer.skeleton.end(); ++it)
    index.insert(tVorSegmentIndexEntry(SkelSegmentEnvelope(*it), it));
}

// Eight directions in a fixed order, the diagonal ones longer by a factor of about 1.41. Each
// probe already sees the splits made by the ones before it. The sums are done in doubles, so a far
// end beyond the int32 range does no harm.
void CastProbes(cRouterLayer& layer, int32_t x, int32_t y, int32_t c, QList<tVorSegment>& connections)
{
  const double fx = x, fy = y, d = c;
  const double steps[8][2] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {d, d}, {d, -d}, {-d, d}, {-d, -d}};
  for (const auto& step : steps)
    ConnectProbe(layer, tVorSegment{tVorPoint(fx, fy), tVorPoint(fx + step[0], fy + step[1])}, connections);
}

void cRouterLayer::ConnectContacts()
{
  job->ReportActivity(QCoreApplication::translate("cAutoVoronoiMain", "Process contacts. Layer %1").arg(layerNumber));
  const int32_t c = SkelTwiceLargerSide(*this);
  QList<tVorSegment> connections;
  IndexSkeleton(*this);
  int count = 0;
  for (const cContactPoint* point : contactPoints) {
    CastProbes(*this, point->x, point->y, c, connections);
    if (++count % 20 == 0) {
      job->ReportProgress(contactPoints.size(), count);
      // A stop leaves the splits in the skeleton but drops the connecting pieces gathered so far.
      if (!job->PollStop())
        return;
    }
  }
  // Added only after the last probe, so contacts are tied to the Voronoi lines and not to each
  // other's connecting pieces.
  for (const tVorSegment& piece : connections) {
    skeleton.append(piece);
    connectingPieces.append(piece);
  }
}

// Segments shorter than a unit may round to one point. They stay in the list, and
// RemoveStraySegments skips them.
void cRouterLayer::SplitSegments()
{
  for (const tVorSegment& s : skeleton)
    intSegments.append(tVorIntSegment{VorRound(s.a.x()), VorRound(s.a.y()), VorRound(s.b.x()), VorRound(s.b.y())});
}

// Starts from no owners and makes claims for each signal in turn, at the places of its contacts. A
// through contact passes through the board, so its first point claims on every layer, while a
// surface contact claims on its own layer alone.
void AssignObstacleOwners(cAutoVoronoiMain& job)
{
  job.polygonOwners.clear();
  for (cRouterSignal* signal : job.routerSignals) {
    for (const cSignalPart* part : signal->parts) {
      for (const cThroughContact* through : part->throughContacts) {
        if (through->points.isEmpty())
          continue;
        const cContactPoint* first = through->points.first();
        for (cRouterLayer* layer : job.layers)
          ClaimPolygonsAt(job, signal, first->x, first->y, *layer);
      }
      for (const cSmdContact* smd : part->smdContacts)
        if (smd->point != nullptr && smd->layer != nullptr)
          ClaimPolygonsAt(job, signal, smd->point->x, smd->point->y, *smd->layer);
    }
  }
  // The cached tests refer to obstacles by address, so they are dropped once the claims are done.
  for (cRouterLayer* layer : job.layers)
    layer->spotTests.clear();
}

// ---------------------------------------------------------------------------------
// Stray and tail segments

namespace {

// Packs x into the high and y into the low 32 bits. Going through uint32 keeps a negative y from
// spilling its sign over x: (1, -1) gives 0x00000001FFFFFFFF. The grid uses the same packing for
// its cell numbers.
uint64_t SkelPositionKey(int64_t x, int64_t y) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y)); }

// The exact and the nearest vertex lookups of one graph, answered from a hash of the
// positions and a grid of cells instead of a scan of the vertex list; ties still go to
// the vertex earlier in the list.
class SkelVertexLookup
{
public:
  // Entering the vertices in list order gives them rising numbers, which Nearest uses to break
  // ties. Vertices added to the graph by another path afterwards are not found here.
  explicit SkelVertexLookup(cLayerConnectivity& connectivity) : m_connectivity(connectivity)
  {
    for (cConnectivityVertex* vertex : connectivity.vertices)
      Enter(vertex);
  }

  cConnectivityVertex* FindOrAdd(int32_t x, int32_t y)
  {
    const auto found = m_exact.find(SkelPositionKey(x, y));
    if (found != m_exact.end())
      return found->second;
    cConnectivityVertex* vertex = AddConnectivityVertex(m_connectivity, x, y);
    // A new vertex is entered at once, so the next segment ending at this point shares it and the
    // two become connected.
    Enter(vertex);
    return vertex;
  }

  // The tolerance bounds x and y separately, while the choice goes by true distance: with 12, a
  // vertex 12 off in both is accepted at about 17. Returns null when no vertex is in the window. A
  // window 25 positions wide touches at most two cells of 32 each way.
  cConnectivityVertex* Nearest(int32_t x, int32_t y, int32_t tolerance) const
  {
    const int64_t tol = tolerance;
    cConnectivityVertex* best = nullptr;
    int64_t bestDistance = 0;
    size_t bestOrder = 0;
    for (int64_t cx = Cell(x - tol); cx <= Cell(x + tol); ++cx) {
      for (int64_t cy = Cell(y - tol); cy <= Cell(y + tol); ++cy) {
        const auto cell = m_cells.find(SkelPositionKey(cx, cy));
        if (cell == m_cells.end())
          continue;
        for (const std::pair<size_t, cConnectivityVertex*>& entry : cell->second) {
          const int64_t dx = int64_t(entry.second->x) - x, dy = int64_t(entry.second->y) - y;
          if (dx < -tol || dx > tol || dy < -tol || dy > tol)
            continue;
          const int64_t distance = dx * dx + dy * dy;
          // Cells are visited by position and not by age, so equal distances need the entry number
          // to pick the earlier vertex.
          if (!best || distance < bestDistance || (distance == bestDistance && entry.first < bestOrder)) {
            best = entry.second;
            bestDistance = distance;
            bestOrder = entry.first;
          }
        }
      }
    }
    return best;
  }

private:
  // Division rounding down, also for negative values: -1 and -32 give -1, -33 gives -2. Plain
  // division would put everything from -31 to 31 into cell 0, a cell of double width.
  static int64_t Cell(int64_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }

  void Enter(cConnectivityVertex* vertex)
  {
    // emplace keeps what is there, so of several vertices at one position the first in the list is
    // the one found.
    m_exact.emplace(SkelPositionKey(vertex->x, vertex->y), vertex);
    m_cells[SkelPositionKey(Cell(vertex->x), Cell(vertex->y))].emplace_back(m_count++, vertex);
  }

  static constexpr int64_t kCell = 32;
  cLayerConnectivity& m_connectivity;
  std::unordered_map<uint64_t, cConnectivityVertex*> m_exact;
  std::unordered_map<uint64_t, std::vector<std::pair<size_t, cConnectivityVertex*>>> m_cells;
  size_t m_count = 0;
};

// Depth first, each edge of a vertex in its list order, as one call per vertex would.
void SkelMarkReached(cConnectivityVertex* start)
{
  // Each entry is a vertex and the number of its next edge to follow.
  std::vector<std::pair<cConnectivityVertex*, int>> stack;
  start->reached = 1;
  stack.emplace_back(start, 0);
  while (!stack.empty()) {
    cConnectivityVertex* vertex = stack.back().first;
    const int next = stack.back().second;
    if (next >= vertex->edges.size()) {
      stack.pop_back();
      continue;
    }
    // Advanced before anything is pushed, since pushing may move the stack's storage.
    stack.back().second = next + 1;
    cConnectivityEdge* edge = vertex->edges[next];
    // The edge is marked even when its far end was reached before, so edges that close a loop stay
    // active.
    edge->active = 1;
    cConnectivityVertex* far = edge->OtherEnd(vertex);
    if (!far->reached) {
      far->reached = 1;
      stack.emplace_back(far, 0);
    }
  }
}

int SkelActiveDegree(const cConnectivityVertex* vertex)
{
  int degree = 0;
  for (const cConnectivityEdge* edge : vertex->edges)
    if (edge->active)
      ++degree;
  return degree;
}

} // namespace

// Builds the graph from the integer segments, ties the contacts to it and marks what they can
// reach. Nothing is deleted: a part of the graph without a contact simply stays unreached and its
// edges inactive, which the later stages take as gone.
void cRouterLayer::RemoveStraySegments()
{
  SkelVertexLookup lookup(connectivity);
  for (const tVorIntSegment& s : intSegments) {
    cConnectivityVertex* a = lookup.FindOrAdd(s.x1, s.y1);
    cConnectivityVertex* b = lookup.FindOrAdd(s.x2, s.y2);
    // Leaves out segments that rounding has shrunk to a point, as they would join a vertex to
    // itself.
    if (a != b && (s.x1 != s.x2 || s.y1 != s.y2))
      AddConnectivityEdge(connectivity, s.x1, s.y1, s.x2, s.y2, a, b);
  }
  for (cContactPoint* point : contactPoints) {
    // Rounding may have moved the skeleton slightly off the contact, so the nearest vertex within
    // 12 units is taken. Several contacts can share one vertex, and a contact with none nearby
    // keeps the vertex it had.
    if (cConnectivityVertex* vertex = lookup.Nearest(point->x, point->y, 12)) {
      point->vertex = vertex;
      vertex->isContact = 1;
    }
  }
  for (cConnectivityVertex* vertex : connectivity.vertices)
    vertex->reached = 0;
  for (cConnectivityEdge* edge : connectivity.edges)
    edge->active = 0;
  // One flood covers everything connected to the contact, so contacts it already reached start no
  // second one.
  for (cContactPoint* point : contactPoints)
    if (point->vertex && !point->vertex->reached)
      SkelMarkReached(point->vertex);
}

// Takes off dead ends until each remaining vertex is a contact or has two active edges. It relies
// on the marks set by RemoveStraySegments. On a chain A-B-C-D with a contact only at A, D goes
// first, which leaves C with one edge, then C and B follow, and A stays.
void cRouterLayer::RemoveTailSegments()
{
  // Pruning only ever lowers degrees, so a queue of the vertices to look at again reaches
  // the same end as repeated passes over the whole list.
  std::deque<cConnectivityVertex*> pending(connectivity.vertices.begin(), connectivity.vertices.end());
  while (!pending.empty()) {
    cConnectivityVertex* vertex = pending.front();
    pending.pop_front();
    if (vertex->isContact || !vertex->reached || SkelActiveDegree(vertex) >= 2)
      continue;
    // Clearing the mark first means a vertex waiting in the queue a second time is passed over.
    vertex->reached = 0;
    for (cConnectivityEdge* edge : vertex->edges) {
      if (!edge->active)
        continue;
      edge->active = 0;
      // The neighbour has lost an edge and may have become a dead end itself. It may have been
      // looked at already, so it is queued again.
      pending.push_back(edge->OtherEnd(vertex));
    }
  }
}

// Gathers the active edges connected to the given one without passing through a router vertex,
// writes number into them and lists the router vertices where the spread stops. The number must
// not be 0, which marks a free edge. The starting edge is not checked for being free, and a router
// vertex met along two ways is listed twice.
void CollectComponent(cAutoVoronoiMain& job, cConnectivityEdge* edge, int32_t number,
                      QList<cConnectivityEdge*>& edges, QList<cRouterVertex*>& ends)
{
  Q_UNUSED(job);
  // A frame is an edge (ends still to visit: 2, 1, 0) or a vertex (next edge to try).
  struct Frame {
    cConnectivityEdge* edge;
    cConnectivityVertex* vertex;
    int step;
  };
  std::vector<Frame> stack;
  const auto enterEdge = [&](cConnectivityEdge* e) {
    if (!e->active)
      return;
    e->component = number;
    edges.append(e);
    stack.push_back(Frame{e, nullptr, 0});
  };
  const auto enterVertex = [&](cConnectivityVertex* v) {
    // Router vertices bound the component: they are recorded and not crossed, so their other edges
    // are left for other components.
    if (v->routerVertex) {
      ends.append(v->routerVertex);
      return;
    }
    stack.push_back(Frame{nullptr, v, 0});
  };
  enterEdge(edge);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.edge) {
      if (top.step == 2) {
        stack.pop_back();
        continue;
      }
      cConnectivityVertex* end = top.step == 0 ? top.edge->vertex1 : top.edge->vertex2;
      // Counted before the vertex is entered, because that may push a frame and leave top pointing
      // at moved storage.
      ++top.step;
      enterVertex(end);
      continue;
    }
    cConnectivityVertex* v = top.vertex;
    cConnectivityEdge* next = nullptr;
    while (top.step < v->edges.size() && !next) {
      // Inactive edges have component 0 too and can be picked here. enterEdge ignores them, and as
      // the step has moved on, the next round tries the following edge.
      cConnectivityEdge* e = v->edges[top.step++];
      if (e->component == 0)
        next = e;
    }
    if (!next) {
      stack.pop_back();
      continue;
    }
    enterEdge(next);
  }
}

// The same spread begun at a vertex, with one number for all its edges. At a router vertex there
// is nothing to spread, only the end to record.
void CollectComponentFromVertex(cAutoVoronoiMain& job, cConnectivityVertex* vertex, int32_t number,
                                QList<cConnectivityEdge*>& edges, QList<cRouterVertex*>& ends)
{
  if (vertex->routerVertex) {
    ends.append(vertex->routerVertex);
    return;
  }
  // Each edge is checked just before its turn, since collecting from an earlier one may have come
  // back round a loop and numbered it.
  for (int i = 0; i < vertex->edges.size(); ++i)
    if (vertex->edges[i]->component == 0)
      CollectComponent(job, vertex->edges[i], number, edges, ends);
}

// ---------------------------------------------------------------------------------
// Corridor capacity

cObstacleOutline::cObstacleOutline(const tVorPolygon& polygon)
{
  // Becomes the smallest x of the outline, where the rays in Holds begin.
  left = std::numeric_limits<double>::max();
  const auto addRing = [&](const tVorPolygon::ring_type& ring) {
    for (size_t i = 1; i < ring.size(); ++i)
      edges.push_back(tVorSegment{ring[i - 1], ring[i]});
    // An open ring still closes.
    if (ring.size() > 2 && !SkelSamePoint(ring.front(), ring.back()))
      edges.push_back(tVorSegment{ring.back(), ring.front()});
  };
  addRing(polygon.outer());
  for (const auto& inner : polygon.inners())
    addRing(inner);
  std::vector<tEntry> entries;
  entries.reserve(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) {
    entries.emplace_back(SkelSegmentEnvelope(edges[i]), i);
    left = std::min({left, edges[i].a.x(), edges[i].b.x()});
  }
  // Bulk loading packs the tree once.
  index = decltype(index)(entries.begin(), entries.end());
}

// Counts the outline edges crossed between the left end of the shape and the point; an odd number
// means inside. Hole outlines are counted too, so a point in a hole crosses once more and comes
// out as outside.
bool cObstacleOutline::Holds(const tVorPoint& point) const
{
  if (edges.empty() || point.x() < left)
    return false;
  const tVorBox ray(tVorPoint(left, point.y()), point);
  bool inside = false;
  index.query(boost::geometry::index::intersects(ray), boost::make_function_output_iterator([&](const tEntry& e) {
                const tVorSegment& s = edges[e.second];
                // An end at exactly the ray's height counts as below it, so a corner on the ray is
                // not counted twice. Level edges drop out here as well, which keeps the division
                // below from dividing by zero.
                if ((s.a.y() > point.y()) == (s.b.y() > point.y()))
                  return;
                const double x = s.a.x() + (point.y() - s.a.y()) * (s.b.x() - s.a.x()) / (s.b.y() - s.a.y());
                if (x < point.x())
                  inside = !inside;
              }));
  return inside;
}

// Looks at the outline alone: a shape lying wholly inside the obstacle meets no edge and gives
// false. The query runs step by step and ends at the first hit.
bool cObstacleOutline::EdgeMeets(const tVorPolygon& other) const
{
  for (auto it = index.qbegin(boost::geometry::index::intersects(boost::geometry::return_envelope<tVorBox>(other)));
       it != index.qend(); ++it) {
    const tVorSegment& s = edges[it->second];
    if (!boost::geometry::disjoint(tSkelLine(s.a, s.b), other))
      return true;
  }
  return false;
}

// Distance from the edge to the part of the obstacle inside the strip, or the largest double when
// there is none. The strip must be convex, because each outline edge is clipped against its sides
// in turn, with t0 and t1 bounding the part that remains.
double cObstacleOutline::DistanceInStrip(const tVorSegment& edge, const tVorPolygon& strip) const
{
  const auto& ring = strip.outer();
  std::vector<tVorPoint> corners(ring.begin(), ring.end());
  if (corners.size() > 1 && SkelSamePoint(corners.front(), corners.back()))
    corners.pop_back();
  double best = std::numeric_limits<double>::max();
  if (corners.size() < 3)
    return best;
  double area = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const tVorPoint& p = corners[i];
    const tVorPoint& q = corners[(i + 1) % corners.size()];
    area += p.x() * q.y() - q.x() * p.y();
  }
  if (area == 0)
    return best;
  // The sign makes the inner side positive whichever way the strip's corners run.
  const double turn = area > 0 ? 1.0 : -1.0;
  const tSkelLine line(edge.a, edge.b);
  // Inside the strip: on the inner side of every side, or on it.
  const auto side = [&](size_t i, const tVorPoint& p) {
    const tVorPoint& u = corners[i];
    const tVorPoint& v = corners[(i + 1) % corners.size()];
    return turn * ((v.x() - u.x()) * (p.y() - u.y()) - (v.y() - u.y()) * (p.x() - u.x()));
  };
  tVorBox box;
  boost::geometry::envelope(strip, box);
  index.query(boost::geometry::index::intersects(box), boost::make_function_output_iterator([&](const tEntry& e) {
                const tVorSegment& s = edges[e.second];
                double t0 = 0, t1 = 1;
                for (size_t i = 0; i < corners.size() && t0 <= t1; ++i) {
                  const double f0 = side(i, s.a);
                  const double f1 = side(i, s.b);
                  // Both ends outside one side put the whole edge outside. Setting t1 below t0
                  // ends the loop and fails the test after it.
                  if (f0 < 0 && f1 < 0) {
                    t1 = -1;
                  } else if (f0 < 0) {
                    // The edge enters here, at the fraction where the side value is zero: f0 = -2
                    // and f1 = 6 give 2/8, so the part begins a quarter of the way along.
                    t0 = std::max(t0, f0 / (f0 - f1));
                  } else if (f1 < 0) {
                    t1 = std::min(t1, f0 / (f0 - f1));
                  }
                }
                // Touching the strip in a single point leaves t0 equal to t1 and counts as no
                // overlap.
                if (!(t0 < t1))
                  return;
                const auto at = [&](double t) {
                  return tVorPoint(s.a.x() + t * (s.b.x() - s.a.x()), s.a.y() + t * (s.b.y() - s.a.y()));
                };
                // A piece along the strip's border alone gives the overlap no area.
                const tVorPoint middle = at((t0 + t1) / 2);
                for (size_t i = 0; i < corners.size(); ++i)
                  if (!(side(i, middle) > 0))
                    return;
                const tSkelLine piece(at(t0), at(t1));
                best = std::min(best, static_cast<double>(boost::geometry::distance(line, piece)));
              }));
  // Clipping finds only outlines. Where the obstacle covers a strip corner, its area reaches there
  // even if no outline edge comes near.
  for (const tVorPoint& corner : corners)
    if (Holds(corner))
      best = std::min(best, static_cast<double>(boost::geometry::distance(line, corner)));
  return best;
}

// Builds the outline for this one question; NearestObstacle keeps outlines for repeated use.
double ObstacleDistance(const tVorSegment& edge, const tVorPolygon& strip, const tVorPolygon& polygon)
{
  return cObstacleOutline(polygon).DistanceInStrip(edge, strip);
}

// Gives null and the largest double when the strip holds no obstacle. Of equal distances the first
// candidate wins.
tVorPolygon* NearestObstacle(const cRouterLayer& layer, const tVorSegment& edge, const tVorPolygon& strip,
                             double& distance)
{
  distance = std::numeric_limits<double>::max();
  tVorPolygon* result = nullptr;
  std::vector<tVorIndexEntry> candidates;
  layer.obstacleIndex.query(boost::geometry::index::intersects(strip), std::back_inserter(candidates));
  for (const tVorIndexEntry& candidate : candidates) {
    // An outline is built the first time its obstacle comes up and kept on the layer, since
    // neighbouring edges ask about the same obstacles. CalculateCapacity drops them when it ends.
    auto outline = layer.obstacleOutlines.find(candidate.second);
    if (outline == layer.obstacleOutlines.end())
      outline = layer.obstacleOutlines.emplace(candidate.second, cObstacleOutline(*candidate.second)).first;
    const double e = outline->second.DistanceInStrip(edge, strip);
    if (e < distance) {
      distance = e;
      result = candidate.second;
    }
  }
  return result;
}

// Measures the free width across the edge with a strip of depth s on each side, and derives the
// number of wires from it. An edge of no length is left as it was.
void EdgeCapacity(cRouterLayer& layer, cConnectivityEdge& edge, int32_t s)
{
  const double x1 = edge.x1, y1 = edge.y1, x2 = edge.x2, y2 = edge.y2;
  const double dx = x2 - x1, dy = y2 - y1;
  if (std::fabs(dx) + std::fabs(dy) == 0)
    return;
  // Scales the edge's normal to length s. For an edge from (0,0) to (100,0) and s = 50, k is 0.5,
  // and the left strip reaches up to y = 50, the right one down to y = -50.
  const double k = s / std::sqrt(dx * dx + dy * dy);
  tVorPolygon left, right;
  left.outer() = {tVorPoint(x1, y1), tVorPoint(x1 - dy * k, y1 + dx * k), tVorPoint(x2 - dy * k, y2 + dx * k),
                  tVorPoint(x2, y2), tVorPoint(x1, y1)};
  right.outer() = {tVorPoint(x2, y2), tVorPoint(x2 + dy * k, y2 - dx * k), tVorPoint(x1 + dy * k, y1 - dx * k),
                   tVorPoint(x1, y1), tVorPoint(x2, y2)};
  // Boost expects closed rings in the polygon type's own direction, and correct turns them where
  // needed.
  boost::geometry::correct(left);
  boost::geometry::correct(right);
  const tVorSegment segment{tVorPoint(x1, y1), tVorPoint(x2, y2)};
  double dL = 0, dR = 0;
  if (tVorPolygon* found = NearestObstacle(layer, segment, left, dL))
    edge.nearestLeft = found;
  if (tVorPolygon* found = NearestObstacle(layer, segment, right, dR))
    edge.nearestRight = found;
  // Cleared on every call, so a repeat with a deeper strip replaces the earlier result.
  edge.Capacity = 0;
  edge.freeWidth = 0;
  const double none = std::numeric_limits<double>::max();
  // Before any sum: the largest double is never converted.
  if (dL == none || dR == none)
    return;
  const double w = layer.job->wireWidth, c = layer.job->wireClearance, p = layer.job->padClearance;
  const double sum = dL + dR;
  // One wire needs its own width and the pad clearance on both sides. Below that, both values stay
  // 0.
  if (sum < 2 * p + w)
    return;
  edge.freeWidth = sum >= 2147483647.0 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(sum);
  // The first wire takes its width, each further one a width and a clearance. With width 10,
  // clearance 8, pad clearance 12 and 80 free: (80 - 24 - 10) / 18 is 2.6, rounded down to 2, plus
  // 1 gives 3 wires. They take 46 and the pads 24, while a fourth wire would need 88 in all. Width
  // and clearance adding up to zero count as no limit.
  const double wires = w + c > 0 ? std::floor((sum - 2 * p - w) / (w + c)) + 1 : none;
  edge.Capacity = wires >= 2147483647.0 ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(wires);
}

// Measures the active edges and then switches off those that no wire fits through.
void cRouterLayer::CalculateCapacity()
{
  job->ReportActivity(QCoreApplication::translate("cAutoVoronoiMain", "Calculating capacity. Layer %1").arg(layerNumber));
  const int32_t m = SkelTwiceLargerSide(*this);
  int count = 0;
  for (cConnectivityEdge* edge : connectivity.edges) {
    if (++count % 20 == 0) {
      job->ReportProgress(connectivity.edges.size(), count);
      // A stop still drops the cached outlines, but edges of zero capacity stay active.
      if (!job->PollStop()) {
        obstacleOutlines.clear();
        return;
      }
    }
    if (!edge->active)
      continue;
    if (edge->vertex1->isContact || edge->vertex2->isContact) {
      // One wire always reaches a contact; the corridor is not measured.
      edge->Capacity = 1;
      edge->freeWidth = std::numeric_limits<int32_t>::max();
      continue;
    }
    // Starts with a shallow strip, which touches few obstacles, and deepens it only while a side
    // has found none: for m = 2000 the depths are 125, 500 and 2000. An obstacle the shallow strip
    // misses is farther off than one it finds.
    EdgeCapacity(*this, *edge, m / 16);
    if (!edge->nearestLeft || !edge->nearestRight)
      EdgeCapacity(*this, *edge, m / 4);
    if (!edge->nearestLeft || !edge->nearestRight)
      EdgeCapacity(*this, *edge, m);
  }
  // The outlines are copies of the obstacles' edges keyed by address and would go stale if the
  // obstacles changed.
  obstacleOutlines.clear();
  // This also drops edges with an open side, where even the deepest strip met no obstacle and the
  // capacity stayed 0.
  for (cConnectivityEdge* edge : connectivity.edges)
    if (edge->Capacity == 0)
      edge->active = 0;
}
