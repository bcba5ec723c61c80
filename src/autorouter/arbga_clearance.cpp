/*
 * Tells whether planned wires and vias come too close to the obstacles of a layer or to each
 * other. EdgeHitsObstacle covers the obstacles. For the rest, WorkEdgesConflict runs through pairs
 * of router edges, RouterEdgesConflict picks the via or wire test for each pair, and these tests
 * end in three geometric checks on points and segments. Those checks compare only items of the
 * same connectivity graph, and a distance exactly equal to the required one counts as a conflict.
 * Nothing here changes the job.
 */
#include "autorouter/arbga_clearance.h"

#include "autorouter/arbga_grid.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"

#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace bg = boost::geometry;

namespace {

int BgaClassOf(const cRouterSignal* signal)
{
  return signal != nullptr && signal->signal != nullptr ? signal->signal->netClass : 0;
}

int32_t BgaMinWidthOf(const cAutoBGAMain& job, const cRouterSignal* signal)
{
  return job.designRules != nullptr ? job.designRules->GetMinWidth(BgaClassOf(signal)) : 0;
}

int32_t BgaClassClearance(const cAutoBGAMain& job, int cDesignRuleParameters::*rule, int classA, int classB)
{
  const cDesignRules* rules = job.designRules;
  return rules != nullptr ? rules->GetNetClassClearance(rules->*rule, classA, classB) : 0;
}

double BgaPointDistance(const cConnectivityVertex& a, const cConnectivityVertex& b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// Valid only for an edge with a via at one end: when vertex1 is none, vertex2 is cast without a
// check.
const cViaRouterVertex* BgaViaOfEdge(const cRouterEdge& edge)
{
  return static_cast<const cViaRouterVertex*>(edge.vertex1->IsVia() ? edge.vertex1 : edge.vertex2);
}

// Where the via's router edge lands on a layer grid, and the via's diameter there.
const cConnectivityVertex* BgaLanding(const cAutoBGAMain& job, const cViaRouterVertex& via,
                                      const cRouterEdge& edge, const cRouterSignal* signal, int32_t& diameter)
{
  const cConnectivityVertex* landing = edge.OtherEnd(&via)->connectivityVertex;
  diameter = 0;
  if (landing == nullptr || job.designRules == nullptr)
    return landing;
  const bool micro = via.viaType != nullptr && via.viaType->microVia != 0;
  const int32_t drill =
      micro ? job.designRules->msMicroVia : job.designRules->GetMinDrill(BgaClassOf(signal));
  diameter = BgaViaDiameter(job, BgaBoardLayer(job, landing->graph->layer), drill);
  return landing;
}

// Tests a plain via at the grid point where its edge lands. The signal's own pads count as
// obstacles too, and the obstacle's side of the clearance is class 0.
bool BgaViaLandingHits(const cAutoBGAMain& job, const cRouterSignal* signal, const cRouterVertex& end)
{
  const cConnectivityVertex* point = end.connectivityVertex;
  if (point == nullptr || point->graph == nullptr || point->graph->layer == nullptr ||
      job.designRules == nullptr)
    return false;
  const cRouterLayer& layer = *point->graph->layer;
  const int k = BgaClassOf(signal);
  const int32_t diameter = BgaViaDiameter(job, BgaBoardLayer(job, &layer), job.designRules->GetMinDrill(k));
  return PointHitsObstacle(layer, signal, point->x, point->y, diameter,
                           BgaClassClearance(job, &cDesignRuleParameters::mdPadVia, k, 0), true);
}

} // namespace

// Index 3 maps to the board layer stored in entry 3 of the layer order, or to 4 when that entry
// holds 255. A null layer gives 1.
int BgaBoardLayer(const cAutoBGAMain& job, const cRouterLayer* layer)
{
  if (layer == nullptr)
    return 1;
  const int index = layer->layerNumber;
  if (index >= 0 && index < 16 && job.LayerOrder()[index] != 255)
    return job.LayerOrder()[index];
  return index + 1;
}

int32_t BgaViaDiameter(const cAutoBGAMain& job, int boardLayer, int32_t drill)
{
  const cDesignRules* rules = job.designRules;
  if (rules == nullptr)
    return 0;
  // The drill value alone marks a micro via: with a micro drill of 100 and a plain one of 300, a
  // drill of 100 is micro.
  const bool micro = rules->msMicroVia < rules->msDrill && drill == rules->msMicroVia;
  return rules->GetViaDiameter(boardLayer, drill, 0, micro);
}

bool PointHitsObstacle(const cRouterLayer& layer, const cRouterSignal* signal, int32_t x, int32_t y,
                       int32_t diameter, int32_t clearance, bool any)
{
  // The half diameter is cut to a whole number: a diameter of 101 and a clearance of 50 give a
  // reach of 100, so an obstacle at 100 hits and one at 101 does not.
  const double r = double(diameter / 2);
  const double reach = double(clearance) + r;
  // The index query only yields candidates; the exact distance decides below. The extra unit on
  // each side keeps rounding from losing a polygon right at the limit.
  const tVorBox box(tVorPoint(double(x) - reach - 1, double(y) - reach - 1),
                    tVorPoint(double(x) + reach + 1, double(y) + reach + 1));
  std::vector<tVorIndexEntry> found;
  layer.obstacleIndex.query(bg::index::intersects(box), std::back_inserter(found));
  const tVorPoint point(x, y);
  for (const tVorIndexEntry& entry : found) {
    const tVorPolygon* polygon = entry.second;
    // A polygon without points has no distance to anything.
    if (polygon == nullptr || polygon->outer().empty())
      continue;
    if (bg::distance(point, *polygon) > reach)
      continue;
    if (any)
      return true;
    // A polygon missing from the owner map belongs to no signal and blocks every one.
    const auto owner = layer.job->polygonOwners.find(polygon);
    if (owner == layer.job->polygonOwners.end() || owner->second != signal)
      return true;
  }
  return false;
}

bool IsMicroViaEdge(const cRouterEdge& edge)
{
  for (const cRouterVertex* end : {edge.vertex1, edge.vertex2}) {
    if (end == nullptr || !end->IsVia())
      continue;
    const cBgaViaType* type = static_cast<const cViaRouterVertex*>(end)->viaType;
    if (type != nullptr && type->microVia != 0)
      return true;
  }
  return false;
}

bool EdgeHitsObstacle(const cAutoBGAMain& job, const cRouterSignal* signal, const cRouterEdge& edge)
{
  if (edge.viaEdge != 0) {
    if (IsMicroViaEdge(edge))
      return false;
    // The landing is whichever end is not the via, so both orders of the ends are handled. Micro
    // via edges have already left without a pad test.
    if (!edge.vertex1->IsVia() && BgaViaLandingHits(job, signal, *edge.vertex1))
      return true;
    if (edge.vertex2->IsVia())
      return false;
    return BgaViaLandingHits(job, signal, *edge.vertex2);
  }
  // The layer is taken from the second end alone, so the whole chain has to lie on that end's
  // layer.
  const cConnectivityVertex* end = edge.vertex2 != nullptr ? edge.vertex2->connectivityVertex : nullptr;
  if (end == nullptr || end->graph == nullptr || end->graph->layer == nullptr)
    return false;
  const cRouterLayer& layer = *end->graph->layer;
  const int k = BgaClassOf(signal);
  const int32_t clearance = BgaClassClearance(job, &cDesignRuleParameters::mdWirePad, k, 0);
  const int32_t width = BgaMinWidthOf(job, signal);
  for (const cConnectivityEdge* segment : edge.chain) {
    if (EdgeBlocked(layer, signal, *segment, width, clearance))
      return true;
    // Own obstacles are left out here, or a wire could not leave its own pad.
    for (const cConnectivityVertex* point : {segment->vertex1, segment->vertex2})
      if (point != nullptr && PointHitsObstacle(layer, signal, point->x, point->y, width, clearance, false))
        return true;
  }
  return false;
}

bool WorkEdgesConflict(const cAutoBGAMain& job, const cRouterSignal* signalA, const WorkEdge& a,
                       const cRouterSignal* signalB, const WorkEdge& b)
{
  if (&a == &b)
    return false;
  // Pieces of one signal meet only through their vias.
  const bool otherSignal = a.graph != b.graph;
  // Within one graph only two via edges are compared, so its wires may touch or cross. Between
  // graphs each pair is tested until the first conflict.
  for (const cRouterEdge* p : a.routerEdges)
    for (const cRouterEdge* q : b.routerEdges)
      if ((otherSignal || (p->viaEdge != 0 && q->viaEdge != 0)) &&
          RouterEdgesConflict(job, *p, signalA, *q, signalB))
        return true;
  return false;
}

bool RouterEdgesConflict(const cAutoBGAMain& job, const cRouterEdge& p, const cRouterSignal* signalA,
                         const cRouterEdge& q, const cRouterSignal* signalB)
{
  if (p.viaEdge == 0 && q.viaEdge == 0)
    return WireWireConflict(job, p, signalA, q, signalB);
  // ViaWireConflict takes the via first, so the signals change places along with the edges; net
  // classes and widths are looked up through them.
  if (p.viaEdge == 0)
    return ViaWireConflict(job, *BgaViaOfEdge(q), signalB, p, signalA);
  if (q.viaEdge == 0)
    return ViaWireConflict(job, *BgaViaOfEdge(p), signalA, q, signalB);
  return ViaViaConflict(job, *BgaViaOfEdge(p), signalA, *BgaViaOfEdge(q), signalB);
}

// Looks at all edges of both vias, not just the pair being compared, since each edge has its own
// landing and the diameter may differ by layer. PointsTooClose drops landings that lie in
// different graphs.
bool ViaViaConflict(const cAutoBGAMain& job, const cViaRouterVertex& v, const cRouterSignal* signalA,
                    const cViaRouterVertex& u, const cRouterSignal* signalB)
{
  const int32_t clearance =
      BgaClassClearance(job, &cDesignRuleParameters::mdViaVia, BgaClassOf(signalA), BgaClassOf(signalB));
  for (const cRouterEdge* edgeV : v.edges) {
    int32_t dr = 0;
    const cConnectivityVertex* r = BgaLanding(job, v, *edgeV, signalA, dr);
    if (r == nullptr)
      continue;
    for (const cRouterEdge* edgeU : u.edges) {
      int32_t ds = 0;
      const cConnectivityVertex* s = BgaLanding(job, u, *edgeU, signalB, ds);
      if (s != nullptr && PointsTooClose(job, *r, signalA, *s, signalB, dr, ds, clearance))
        return true;
    }
  }
  return false;
}

bool ViaWireConflict(const cAutoBGAMain& job, const cViaRouterVertex& v, const cRouterSignal* signalA,
                     const cRouterEdge& q, const cRouterSignal* signalB)
{
  const int32_t clearance =
      BgaClassClearance(job, &cDesignRuleParameters::mdWireVia, BgaClassOf(signalA), BgaClassOf(signalB));
  for (const cConnectivityEdge* g : q.chain) {
    for (const cRouterEdge* edgeV : v.edges) {
      int32_t dr = 0;
      const cConnectivityVertex* r = BgaLanding(job, v, *edgeV, signalA, dr);
      if (r == nullptr)
        continue;
      // The end point tests cover the rounded ends of the wire, the segment test its flat-ended
      // body. A via exactly on an end point passes the first two and is caught by the third,
      // provided the segment has a length.
      if (PointsTooClose(job, *r, signalA, *g->vertex1, signalB, dr, 0, clearance) ||
          PointsTooClose(job, *r, signalA, *g->vertex2, signalB, dr, 0, clearance) ||
          PointTooCloseToSegment(job, *r, signalA, *g, signalB, dr, clearance))
        return true;
    }
  }
  return false;
}

bool WireWireConflict(const cAutoBGAMain& job, const cRouterEdge& p, const cRouterSignal* signalA,
                      const cRouterEdge& q, const cRouterSignal* signalB)
{
  // The zeros stand for the minimum widths and the wire-to-wire clearance. Two wires can cross
  // with all their ends far apart, which only the last test sees; it builds two polygons and runs
  // just for pairs that passed the others.
  for (const cConnectivityEdge* g : p.chain)
    for (const cConnectivityEdge* h : q.chain)
      if (PointsTooClose(job, *g->vertex1, signalA, *h->vertex1, signalB, 0, 0, 0) ||
          PointsTooClose(job, *g->vertex2, signalA, *h->vertex1, signalB, 0, 0, 0) ||
          PointsTooClose(job, *g->vertex1, signalA, *h->vertex2, signalB, 0, 0, 0) ||
          PointsTooClose(job, *g->vertex2, signalA, *h->vertex2, signalB, 0, 0, 0) ||
          PointTooCloseToSegment(job, *g->vertex1, signalA, *h, signalB, 0, 0) ||
          PointTooCloseToSegment(job, *g->vertex2, signalA, *h, signalB, 0, 0) ||
          SegmentsTooClose(job, *g, signalA, *h, signalB))
        return true;
  return false;
}

bool PointsTooClose(const cAutoBGAMain& job, const cConnectivityVertex& point1, const cRouterSignal* signal1,
                    const cConnectivityVertex& point2, const cRouterSignal* signal2, int32_t width1,
                    int32_t width2, int32_t clearance)
{
  // Points of different graphs never conflict, nor does a point with itself or with another at the
  // same coordinates.
  if (point1.graph != point2.graph || &point1 == &point2 || (point1.x == point2.x && point1.y == point2.y))
    return false;
  if (width1 == 0)
    width1 = BgaMinWidthOf(job, signal1);
  if (width2 == 0)
    width2 = BgaMinWidthOf(job, signal2);
  if (clearance == 0)
    clearance =
        BgaClassClearance(job, &cDesignRuleParameters::mdWireWire, BgaClassOf(signal1), BgaClassOf(signal2));
  // Widths of 101 and 100 with a clearance of 100 need 50 + 100 + 50 = 200, so a distance of 200
  // is still too close.
  return BgaPointDistance(point1, point2) <= double(width1 / 2) + clearance + double(width2 / 2);
}

bool PointTooCloseToSegment(const cAutoBGAMain& job, const cConnectivityVertex& point,
                            const cRouterSignal* signal1, const cConnectivityEdge& segment,
                            const cRouterSignal* signal2, int32_t width1, int32_t clearance)
{
  if (segment.vertex1 == nullptr || segment.vertex2 == nullptr || point.graph != segment.graph)
    return false;
  const double ax = segment.vertex1->x, ay = segment.vertex1->y;
  const double length = BgaPointDistance(*segment.vertex1, *segment.vertex2);
  // The unit vector below divides by the length. Callers test the end points separately with
  // PointsTooClose.
  if (length == 0)
    return false;
  if (width1 == 0)
    width1 = BgaMinWidthOf(job, signal1);
  if (clearance == 0)
    clearance =
        BgaClassClearance(job, &cDesignRuleParameters::mdWireWire, BgaClassOf(signal1), BgaClassOf(signal2));
  const double half2 = double(BgaMinWidthOf(job, signal2) / 2);
  // In the segment's own frame: along from its start, across from its line.
  const double ux = (segment.vertex2->x - ax) / length, uy = (segment.vertex2->y - ay) / length;
  const double along = (point.x - ax) * ux + (point.y - ay) * uy;
  const double across = std::fabs(-(point.x - ax) * uy + (point.y - ay) * ux);
  // Both excesses are 0 inside the strip. For a segment from (0,0) to (100,0), a half width of 5
  // and a point at (110,25), they are 10 and 20, a distance of about 22.4. A clearance of 15 and a
  // width1 of 16 make the limit 23, so the point is too close.
  const double outAlong = std::max({0.0, -along, along - length});
  const double outAcross = std::max(0.0, across - half2);
  return std::hypot(outAlong, outAcross) <= double(clearance) + double(width1 / 2);
}

bool SegmentsTooClose(const cAutoBGAMain& job, const cConnectivityEdge& segment1,
                      const cRouterSignal* signal1, const cConnectivityEdge& segment2,
                      const cRouterSignal* signal2)
{
  if (segment1.graph != segment2.graph)
    return false;
  const int32_t width1 = BgaMinWidthOf(job, signal1);
  const int32_t width2 = BgaMinWidthOf(job, signal2);
  const int32_t clearance =
      BgaClassClearance(job, &cDesignRuleParameters::mdWireWire, BgaClassOf(signal1), BgaClassOf(signal2));
  // The first band carries the whole clearance, so bands that just touch are at the limit and
  // count as too close. With both widths and the clearance at 100, the bands are widened by 150
  // and 50, which meet for parallel wires 200 apart.
  const tVorPolygon band1 = BgaSegmentBand(segment1, clearance + width1 / 2);
  const tVorPolygon band2 = BgaSegmentBand(segment2, width2 / 2);
  if (band1.outer().empty() || band2.outer().empty())
    return false;
  return bg::intersects(band1, band2);
}
