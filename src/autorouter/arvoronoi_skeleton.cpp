#include "autorouter/arvoronoi_skeleton.h"

#include "autorouter/armain.h"

#include <QCoreApplication>
#include <QString>

#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace {

typedef std::tuple<int32_t, int32_t, int32_t, int32_t> tSkelKey;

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
  const std::pair<int32_t, int32_t> a(VorTruncate(x1), VorTruncate(y1));
  const std::pair<int32_t, int32_t> b(VorTruncate(x2), VorTruncate(y2));
  const auto& lo = std::min(a, b);
  const auto& hi = std::max(a, b);
  return tSkelKey(lo.first, lo.second, hi.first, hi.second);
}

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

int32_t VorTruncate(double value)
{
  // The range test also turns NaN away.
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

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
      const tVorDiagram::vertex_type* v = e->vertex1();
      if (!v || !e->is_primary())
        continue;
      v->color(kVorExteriorColour);
      const tVorDiagram::edge_type* around = v->incident_edge();
      do {
        pending.push_back(around);
        around = around->rot_next();
      } while (around != v->incident_edge());
    }
  }
}

void BuildLayerDiagram(cRouterLayer& layer, tLayerDiagram& out)
{
  out.polygons = layer.obstaclesB;
  out.polygons.append(layer.obstaclesA);
  out.segments.clear();
  int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
  int32_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
  auto addRing = [&](const tVorPolygon::ring_type& ring) {
    for (size_t i = 1; i < ring.size(); ++i) {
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
  if (out.empty) {
    layer.areaX1 = layer.areaY1 = layer.areaX2 = layer.areaY2 = 0;
    return;
  }
  layer.areaX1 = minX - 2;
  layer.areaY1 = minY - 2;
  layer.areaX2 = maxX + 2;
  layer.areaY2 = maxY + 2;
  boost::polygon::construct_voronoi(out.segments.begin(), out.segments.end(), &out.diagram);
  ColourExteriorEdges(out.diagram);
}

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
  const double fy = -(focus.x() - lineA.x()) * uy + (focus.y() - lineA.y()) * ux;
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
  const size_t limit = 1u << 16;
  while (!pending.empty()) {
    const std::pair<double, double> span = pending.back();
    pending.pop_back();
    const double a = span.first, b = span.second, m = (a + b) / 2;
    const double ya = arcY(a), yb = arcY(b);
    // The arc lies farthest from a chord where its tangent is parallel, at the mid x.
    const double slope = (yb - ya) / (b - a);
    const double gap = std::fabs((ya + yb) / 2 - arcY(m)) / std::sqrt(1 + slope * slope);
    if (gap > maxDistance && chain.size() + pending.size() < limit && b != a) {
      pending.emplace_back(m, b);
      pending.emplace_back(a, m);
      continue;
    }
    chain.push_back(b == xe && pending.empty() ? end : toWorld(b));
  }
  if (chain.size() == 1)
    chain.push_back(end);
  return chain;
}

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

void AddVoronoiEdges(const tLayerDiagram& built, cRouterLayer& layer)
{
  // The same answers as HasSkeletonSegment, without its scan per candidate.
  std::unordered_set<tSkelKey, SkelKeyHash> present;
  for (const tVorSegment& s : layer.skeleton)
    present.insert(SkelUndirectedKey(s.a.x(), s.a.y(), s.b.x(), s.b.y()));

  std::vector<tSkelIndexEntry> boxes;
  boxes.reserve(static_cast<size_t>(built.polygons.size()));
  for (int i = 0; i < built.polygons.size(); ++i)
    boxes.emplace_back(boost::geometry::return_envelope<tVorBox>(*built.polygons[i]), i);
  const tSkelIndex index(boxes.begin(), boxes.end());

  const double x1 = layer.areaX1, y1 = layer.areaY1, x2 = layer.areaX2, y2 = layer.areaY2;
  const double maxDistance = 0.001 * (x2 - x1);
  std::vector<tSkelIndexEntry> hits;
  const auto blocked = [&](const tVorPoint& p) {
    if (p.x() < x1 || p.x() > x2 || p.y() < y1 || p.y() > y2)
      return true;
    hits.clear();
    index.query(boost::geometry::index::intersects(tVorBox(p, p)), std::back_inserter(hits));
    for (const tSkelIndexEntry& hit : hits)
      if (boost::geometry::covered_by(p, *built.polygons[hit.second]))
        return true;
    return false;
  };

  for (const tVorDiagram::edge_type& edge : built.diagram.edges()) {
    if (!edge.is_primary() || !edge.vertex0() || !edge.vertex1())
      continue;
    const tVorPoint from(edge.vertex0()->x(), edge.vertex0()->y());
    const tVorPoint to(edge.vertex1()->x(), edge.vertex1()->y());
    std::vector<tVorPoint> chain{from, to};
    if (!edge.is_linear()) {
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
    if (std::any_of(chain.begin(), chain.end(), blocked))
      continue;
    for (size_t i = 1; i < chain.size(); ++i) {
      const tVorPoint& p = chain[i - 1];
      const tVorPoint& q = chain[i];
      if (present.insert(SkelUndirectedKey(p.x(), p.y(), q.x(), q.y())).second)
        layer.skeleton.append(tVorSegment{p, q});
    }
  }
}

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
