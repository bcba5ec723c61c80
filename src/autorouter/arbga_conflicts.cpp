/*
 * Refills the conflict lists of the work edges, which tell which edges may not be used together.
 * Each enabled edge is reduced to two boxes, one round its copper and one grown by its signal's
 * widest clearance, and both go into spatial indexes. Querying these yields the candidate partners
 * of an edge, and only those get the exact test of WorkEdgesConflict. A box that is too large
 * therefore only costs time, while one that is too small would silently lose a conflict.
 */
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
#include <utility>
#include <vector>

namespace bg = boost::geometry;

namespace {

// The value is the edge's place in the collection's list.
typedef std::pair<tVorBox, size_t> tWorkEdgeEntry;
typedef bg::index::rtree<tWorkEdgeEntry, bg::index::quadratic<16>> tWorkEdgeIndex;

// A signal without a net behind it is treated as net class 0.
int ConflictClassOf(const cRouterSignal* signal)
{
  return signal != nullptr && signal->signal != nullptr ? signal->signal->netClass : 0;
}

// Joins the new box to the one so far; the first one starts it.
void JoinBox(tVorBox& box, bool& any, const tVorBox& more)
{
  // Until any is true the box holds no usable value, so the first box has to be assigned rather
  // than joined.
  if (!any)
    box = more;
  else
    bg::expand(box, more);
  any = true;
}

} // namespace

tVorBox PointBox(int32_t x, int32_t y, int32_t size, int32_t margin)
{
  // Both divisions are on integers: size 250 with margin 100 gives 125 + 25 + 100 = 250, a square
  // 500 wide.
  const double e = double(size / 2 + size / 10) + margin;
  return tVorBox(tVorPoint(x - e, y - e), tVorPoint(x + e, y + e));
}

tVorBox CorridorBox(const cConnectivityEdge& edge, int32_t width, int32_t margin)
{
  const double d = double(margin + width / 2 + width / 10);
  // The vertices' positions take precedence; the coordinates stored in the edge serve only an end
  // that has no vertex.
  const double x1 = edge.vertex1 != nullptr ? edge.vertex1->x : edge.x1;
  const double y1 = edge.vertex1 != nullptr ? edge.vertex1->y : edge.y1;
  const double x2 = edge.vertex2 != nullptr ? edge.vertex2->x : edge.x2;
  const double y2 = edge.vertex2 != nullptr ? edge.vertex2->y : edge.y2;
  const double length = std::hypot(x2 - x1, y2 - y1);
  if (length == 0)
    return tVorBox(tVorPoint(x1 - d, y1 - d), tVorPoint(x1 + d, y1 + d));
  // (ex, ey) is the edge's direction scaled to d, and turning it by a right angle gives the offset
  // to either side. From (0, 0) to (1000, 0) with width 100 and margin 50, d is 110 and the box
  // spans (0, -110) to (1000, 110). It does not reach past the ends, which is why WorkEdgeBox also
  // joins a PointBox for each end.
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
  // The partner's class is unknown while the box is made, so the margin must suffice for whichever
  // class it turns out to have.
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
      // A via edge has its via at either end, so when vertex1 is not the via, vertex2 is taken to
      // be it.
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
    // Edges that join a signal part's terminal to the grid have an empty chain and add no copper.
    // A work edge made only of such edges returns false and leaves the box untouched.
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
  // The vectors all, signalOf, grownBoxes, ownBoxes and boxed run in parallel: one position
  // describes one work edge in each of them.
  std::vector<WorkEdge*> all;
  std::vector<cRouterSignal*> signalOf;
  // The boxes grown by the signal's widest clearance, and the plain ones.
  tWorkEdgeIndex grownIndex;
  tWorkEdgeIndex ownIndex;
  std::vector<tVorBox> grownBoxes;
  std::vector<tVorBox> ownBoxes;
  std::vector<bool> boxed;
  for (cRouterSignal* signal : signalList) {
    const int32_t margin = MaxClassClearance(job, signal);
    for (cRouteVariant* variant : signal->variants)
      for (WorkEdge* edge : variant->workGraph.edges) {
        edge->conflicts.clear();
        tVorBox grown, own;
        // A disabled edge is never used, so nothing need keep clear of it.
        const bool any = edge->enabled != 0 && WorkEdgeBox(job, signal, *edge, margin, grown) &&
                         WorkEdgeBox(job, signal, *edge, 0, own);
        if (any) {
          // all.size() is the place this edge takes at the push_back below, so both inserts must
          // come before it.
          grownIndex.insert(tWorkEdgeEntry(grown, all.size()));
          ownIndex.insert(tWorkEdgeEntry(own, all.size()));
        }
        // Boxes are stored for skipped edges too, to keep the positions aligned; boxed is false
        // there, so their contents are not read.
        grownBoxes.push_back(grown);
        ownBoxes.push_back(own);
        boxed.push_back(any);
        all.push_back(edge);
        signalOf.push_back(signal);
      }
  }
  // A pair is near when either edge's copper reaches the other's grown box; each pair is
  // tested once, in the list's order.
  std::vector<tWorkEdgeEntry> found;
  std::vector<size_t> partners;
  for (size_t a = 0; a < all.size(); ++a) {
    if (!boxed[a])
      continue;
    found.clear();
    // Margins differ between signals, so one query is not enough. With a gap of 150 and margins of
    // 100 and 200, only the second edge's grown box reaches the first edge's copper; whichever of
    // the two is edge a, one of the queries finds the pair.
    grownIndex.query(bg::index::intersects(ownBoxes[a]), std::back_inserter(found));
    ownIndex.query(bg::index::intersects(grownBoxes[a]), std::back_inserter(found));
    partners.clear();
    for (const tWorkEdgeEntry& entry : found)
      if (entry.second > a)
        partners.push_back(entry.second);
    std::sort(partners.begin(), partners.end());
    // A pair found by both queries appears twice; unique removes only neighbouring duplicates and
    // so needs the sort first.
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    for (size_t b : partners)
      if (WorkEdgesConflict(job, signalOf[a], *all[a], signalOf[b], *all[b])) {
        all[a]->conflicts.push_back(all[b]);
        all[b]->conflicts.push_back(all[a]);
      }
  }
}
