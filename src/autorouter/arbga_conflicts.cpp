#include "autorouter/arbga_conflicts.h"

#include "autorouter/arbga_clearance.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"

#include <boost/geometry/algorithms/expand.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace bg = boost::geometry;

namespace {

typedef std::pair<tVorBox, WorkEdge*> tWorkEdgeEntry;
typedef bg::index::rtree<tWorkEdgeEntry, bg::index::quadratic<16>> tWorkEdgeIndex;

int ConflictClassOf(const cRouterSignal* signal)
{
  return signal != nullptr && signal->signal != nullptr ? signal->signal->netClass : 0;
}

// Joins the new box to the one so far; the first one starts it.
void JoinBox(tVorBox& box, bool& any, const tVorBox& more)
{
  if (!any)
    box = more;
  else
    bg::expand(box, more);
  any = true;
}

void AddConflict(WorkEdge* edge, WorkEdge* other)
{
  if (std::find(edge->conflicts.begin(), edge->conflicts.end(), other) == edge->conflicts.end())
    edge->conflicts.push_back(other);
}

} // namespace

tVorBox PointBox(int32_t x, int32_t y, int32_t size, int32_t margin)
{
  const double e = double(size / 2 + size / 10) + margin;
  return tVorBox(tVorPoint(x - e, y - e), tVorPoint(x + e, y + e));
}

tVorBox CorridorBox(const cConnectivityEdge& edge, int32_t width, int32_t margin)
{
  const double d = double(margin + width / 2 + width / 10);
  const double x1 = edge.vertex1 != nullptr ? edge.vertex1->x : edge.x1;
  const double y1 = edge.vertex1 != nullptr ? edge.vertex1->y : edge.y1;
  const double x2 = edge.vertex2 != nullptr ? edge.vertex2->x : edge.x2;
  const double y2 = edge.vertex2 != nullptr ? edge.vertex2->y : edge.y2;
  const double length = std::hypot(x2 - x1, y2 - y1);
  if (length == 0)
    return tVorBox(tVorPoint(x1 - d, y1 - d), tVorPoint(x1 + d, y1 + d));
  const double ex = (x2 - x1) * d / length;
  const double ey = (y2 - y1) * d / length;
  const double xs[] = {x1 - ey, x2 - ey, x2 + ey, x1 + ey};
  const double ys[] = {y1 + ex, y2 + ex, y2 - ex, y1 - ex};
  return tVorBox(tVorPoint(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4)),
                 tVorPoint(*std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)));
}

int32_t MaxClassClearance(const cAutoBGAMain& job, const cRouterSignal* signal)
{
  const cDesignRules* rules = job.designRules;
  if (rules == nullptr)
    return 0;
  const int own = ConflictClassOf(signal);
  int32_t largest = 0;
  for (int k = 0; k < rules->GetNetClassCount(); ++k)
    largest = std::max<int32_t>(largest, rules->GetNetClassClearance(rules->mdWireWire, own, k));
  return largest;
}

bool WorkEdgeBox(const cAutoBGAMain& job, const cRouterSignal* signal, const WorkEdge& edge, int32_t margin,
                 tVorBox& box)
{
  bool any = false;
  const int netClass = ConflictClassOf(signal);
  const int32_t width = job.designRules != nullptr ? job.designRules->GetMinWidth(netClass) : 0;
  for (const cRouterEdge* routerEdge : edge.routerEdges) {
    if (routerEdge == nullptr)
      continue;
    if (routerEdge->viaEdge != 0) {
      const cRouterVertex* via = routerEdge->vertex1->IsVia() ? routerEdge->vertex1 : routerEdge->vertex2;
      // The via stands on every layer it reaches, so its box covers every landing.
      const int32_t drill = job.designRules != nullptr ? job.designRules->GetMinDrill(netClass) : 0;
      for (const cRouterEdge* landingEdge : via->edges) {
        const cConnectivityVertex* landing = landingEdge->OtherEnd(via)->connectivityVertex;
        if (landing == nullptr)
          continue;
        const int32_t size = BgaViaDiameter(job, BgaBoardLayer(job, landing->graph->layer), drill);
        JoinBox(box, any, PointBox(landing->x, landing->y, size, margin));
      }
      continue;
    }
    for (const cConnectivityEdge* gridEdge : routerEdge->chain) {
      if (gridEdge->vertex1 != nullptr)
        JoinBox(box, any, PointBox(gridEdge->vertex1->x, gridEdge->vertex1->y, width, margin));
      if (gridEdge->vertex2 != nullptr)
        JoinBox(box, any, PointBox(gridEdge->vertex2->x, gridEdge->vertex2->y, width, margin));
      JoinBox(box, any, CorridorBox(*gridEdge, width, margin));
    }
  }
  return any;
}

void CollectWorkEdgeConflicts(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList)
{
  std::vector<WorkEdge*> all;
  std::map<const WorkEdge*, cRouterSignal*> signalOf;
  tWorkEdgeIndex index;
  for (cRouterSignal* signal : signalList) {
    const int32_t margin = MaxClassClearance(job, signal);
    for (cRouteVariant* variant : signal->variants)
      for (WorkEdge* edge : variant->workGraph.edges) {
        edge->conflicts.clear();
        all.push_back(edge);
        signalOf[edge] = signal;
        tVorBox box;
        if (WorkEdgeBox(job, signal, *edge, margin, box))
          index.insert(tWorkEdgeEntry(box, edge));
      }
  }
  std::vector<tWorkEdgeEntry> found;
  for (WorkEdge* a : all) {
    tVorBox own;
    if (!WorkEdgeBox(job, signalOf[a], *a, 0, own))
      continue;
    found.clear();
    index.query(bg::index::intersects(own), std::back_inserter(found));
    for (const tWorkEdgeEntry& entry : found) {
      WorkEdge* b = entry.second;
      if (b == a)
        continue;
      if (WorkEdgesConflict(job, signalOf[a], *a, signalOf[b], *b)) {
        AddConflict(a, b);
        AddConflict(b, a);
      }
    }
  }
}
