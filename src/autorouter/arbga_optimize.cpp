/*
 * Improves chosen routes one signal at a time, with the chosen edges of the others as obstacles,
 * until a pass brings no gain. The steps of a reroute hand their state on through the work graph:
 * onPath says which edges a search may use, predecessor holds the last path found and chosen is
 * the route itself. So edges are marked before a search, and a path is applied before the next
 * search overwrites it. Costs are measured on the router graph, whose marks are reset each time.
 */
#include "autorouter/arbga_optimize.h"

#include "autorouter/arvoronoi_route.h"
#include "kelvoassert.h"

#include <QString>

#include <algorithm>
#include <deque>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Marks the router edges and their end vertices first and sums over the router graph afterwards,
// so an edge or via shared by several work edges counts once. Via edges add no length, because the
// via is paid for at its vertex: with half pitches 400 and 500 and a cost factor of 2 it adds
// 1000.
template <class tEdges> double CostOfWorkEdges(cAutoBGAMain& job, const tEdges& edges)
{
  job.routerGraph.ResetMarks();
  for (const WorkEdge* edge : edges)
    for (cRouterEdge* router : edge->routerEdges) {
      router->visitMark = 1;
      router->vertex1->usabilityMark = 1;
      router->vertex2->usabilityMark = 1;
    }
  double cost = 0;
  for (const cRouterEdge* router : job.routerGraph.Edges())
    if (router->visitMark != 0 && router->viaEdge == 0)
      cost += router->length;
  const double halfPitch = std::max(job.halfPitchX, job.halfPitchY);
  for (const cRouterVertex* vertex : job.routerGraph.Vertices())
    if (vertex->usabilityMark != 0 && vertex->IsVia()) {
      const cBgaViaType* type = static_cast<const cViaRouterVertex*>(vertex)->viaType;
      cost += halfPitch * (type != nullptr ? type->costFactor : 0.0);
    }
  return cost;
}

std::vector<WorkVertex*> BgaTerminalVertices(const cRouterSignal& signal)
{
  std::vector<WorkVertex*> terminals;
  for (const cSignalPart* part : signal.parts)
    if (part->bgaFlag != 0)
      terminals.push_back(part->terminalWorkVertex);
  return terminals;
}

} // namespace

// Each variant is measured with fresh marks, so a router edge used in two variants is paid for
// twice.
double BgaRouteCost(cAutoBGAMain& job, const cRouterSignal& signal)
{
  double cost = 0;
  for (const cRouteVariant* variant : signal.variants) {
    std::vector<const WorkEdge*> chosen;
    for (const WorkEdge* edge : variant->workGraph.edges)
      if (edge != nullptr && edge->chosen != 0)
        chosen.push_back(edge);
    cost += CostOfWorkEdges(job, chosen);
  }
  return cost;
}

// Floods from the terminals over chosen edges, with onPath as the reached mark. If A-B-C is chosen
// from terminal A and D-E lies apart from every terminal, D-E goes, while a dead-end branch
// hanging on B stays, since it is joined to A.
void PruneUnreachedEdges(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList)
{
  Q_UNUSED(job);
  for (cRouterSignal* signal : signalList)
    for (cRouteVariant* variant : signal->variants) {
      WorkGraph& graph = variant->workGraph;
      for (WorkEdge* edge : graph.edges)
        edge->onPath = 0;
      for (WorkVertex* vertex : graph.vertices)
        vertex->visit = 0;
      std::deque<WorkVertex*> queue;
      for (WorkVertex* terminal : graph.terminals) {
        if (terminal == nullptr || terminal->visit != 0)
          continue;
        terminal->visit = 1;
        queue.push_back(terminal);
        while (!queue.empty()) {
          WorkVertex* at = queue.front();
          queue.pop_front();
          for (WorkEdge* edge : at->edges) {
            if (edge == nullptr || edge->chosen == 0)
              continue;
            edge->onPath = 1;
            WorkVertex* other = edge->OtherEnd(at);
            if (other->visit == 0) {
              other->visit = 1;
              queue.push_back(other);
            }
          }
        }
      }
      for (WorkEdge* edge : graph.edges)
        if (edge->chosen != 0 && edge->onPath == 0)
          edge->chosen = 0;
    }
}

// The signal's own chosen edges block too. An enabled chosen edge stays usable as long as no other
// chosen edge conflicts with it, which keeps the present route open to the search. The marks go
// stale once a chosen flag changes, so they are made anew for each signal.
void MarkUsableEdges(cAutoBGAMain& job, cRouterSignal& signal)
{
  Q_UNUSED(job);
  for (cRouteVariant* variant : signal.variants) {
    WorkGraph& graph = variant->workGraph;
    for (WorkEdge* edge : graph.edges)
      edge->onPath = 0;
    for (WorkVertex* vertex : graph.vertices)
      vertex->visit = 0;
    for (WorkEdge* edge : graph.edges) {
      // The work-graph phase disabled the edges the signal may not use, and only enabled
      // edges have their conflicts collected.
      const bool blocked =
          edge->enabled == 0 || std::any_of(edge->conflicts.begin(), edge->conflicts.end(),
                                            [](const WorkEdge* other) { return other->chosen != 0; });
      if (!blocked)
        edge->onPath = 1;
    }
  }
}

// The distance is the routerEdge length alone, without any via cost factor, and an edge with no
// routerEdge costs 0. Predecessors and distances are cleared before the null check, so even a
// failed call destroys the path found earlier. When start is also the target, the result is 0 and
// the target has no predecessor.
int ShortestWorkPath(cAutoBGAMain& job, WorkGraph& graph, WorkVertex* start, WorkVertex* target)
{
  Q_UNUSED(job);
  constexpr double unreached = std::numeric_limits<double>::max();
  // Equal distances go by the vertices' places in the graph, so that every run and
  // every thread takes the same path.
  std::unordered_map<const WorkVertex*, int> place;
  for (int n = 0; n < graph.vertices.size(); ++n) {
    WorkVertex* vertex = graph.vertices[n];
    vertex->predecessor = nullptr;
    vertex->distance = unreached;
    place.emplace(vertex, n);
  }
  const auto placeOf = [&place, &graph](const WorkVertex* vertex) {
    const auto found = place.find(vertex);
    if (found != place.end())
      return found->second;
    // A vertex outside the list keeps a place behind all others.
    const int added = graph.vertices.size() + int(place.size());
    // With 10 listed vertices the first one from outside gets 20 and the next 21, since the map
    // grows with each entry; no two share a place.
    place.emplace(vertex, added);
    return added;
  };
  if (start == nullptr || target == nullptr)
    return 1;
  std::set<std::pair<double, int>> open;
  std::unordered_map<int, WorkVertex*> vertexAt;
  start->predecessor = nullptr;
  start->distance = 0;
  open.emplace(0.0, placeOf(start));
  vertexAt[placeOf(start)] = start;
  while (!open.empty()) {
    const std::pair<double, int> first = *open.begin();
    open.erase(open.begin());
    WorkVertex* at = vertexAt.at(first.second);
    if (at == target)
      return 0;
    for (WorkEdge* edge : at->edges) {
      if (edge == nullptr || edge->onPath == 0)
        continue;
      WorkVertex* other = edge->OtherEnd(at);
      const double d = at->distance + (edge->routerEdge != nullptr ? edge->routerEdge->length : 0.0);
      if (!(other->distance > d))
        continue;
      const int otherPlace = placeOf(other);
      // The set is keyed by distance, so the old entry must go before the distance is overwritten.
      if (other->distance != unreached)
        open.erase(std::make_pair(other->distance, otherPlace));
      other->distance = d;
      other->predecessor = edge;
      open.emplace(d, otherPlace);
      vertexAt[otherPlace] = other;
    }
  }
  return 1;
}

// Walks the predecessors back from the target to the vertex that has none. The whole graph is
// cleared first, so call this only after a search that returned 0; after a failed one the signal
// would be left without a route.
void ApplyWorkPath(cAutoBGAMain& job, WorkVertex* start, WorkVertex* target)
{
  Q_UNUSED(job);
  Q_UNUSED(start);
  for (WorkEdge* edge : start->graph->edges)
    edge->chosen = 0;
  for (WorkVertex* at = target; at != nullptr && at->predecessor != nullptr;) {
    at->predecessor->chosen = 1;
    at = at->predecessor->OtherEnd(at);
  }
}

// Takes each terminal in turn as the root and joins the others by shortest paths, one after
// another; the ring is rotated because root and order change the resulting tree. A trial replaces
// the chosen edges only when it is strictly cheaper. A null terminal fails every trial, and the
// old route stays.
bool RebuildSteinerTree(cAutoBGAMain& job, cRouterSignal& signal)
{
  if (signal.variants.isEmpty())
    return false;
  WorkGraph& graph = signal.variants.front()->workGraph;
  const double before = BgaRouteCost(job, signal);
  std::deque<WorkVertex*> ring;
  for (WorkVertex* terminal : BgaTerminalVertices(signal))
    ring.push_back(terminal);
  const size_t trials = ring.size();
  for (size_t trial = 0; trial < trials; ++trial) {
    const double current = BgaRouteCost(job, signal);
    WorkVertex* root = ring.front();
    std::vector<WorkEdge*> tree;
    std::vector<WorkEdge*> temporary;
    const auto isTemporary = [&temporary](const WorkEdge* edge) {
      return std::find(temporary.begin(), temporary.end(), edge) != temporary.end();
    };
    bool failed = root == nullptr;
    for (size_t n = 1; n < ring.size() && !failed; ++n) {
      WorkVertex* target = ring[n];
      if (ShortestWorkPath(job, graph, root, target) != 0) {
        failed = true;
        break;
      }
      WorkEdge* step = target->predecessor;
      if (step == nullptr)
        continue;
      if (!isTemporary(step))
        tree.push_back(step);
      WorkVertex* v = step->OtherEnd(target);
      while (v->predecessor != nullptr) {
        if (v != root) {
          // The tree so far is reached from the root at no cost.
          WorkEdge* shortcut = AddWorkEdge(graph, root, v, nullptr);
          // The search ignores edges without a mark. With root A and path A-m-B, the shortcut A-m
          // lets the search for C go on from m for nothing, so only the edges from m to C join the
          // tree.
          shortcut->onPath = 1;
          temporary.push_back(shortcut);
        }
        step = v->predecessor;
        if (!isTemporary(step))
          tree.push_back(step);
        v = step->OtherEnd(v);
      }
    }
    // Shortcuts carry no wire; they leave the graph even after a failed trial, or later searches
    // would still run over them.
    for (WorkEdge* shortcut : temporary)
      RemoveWorkEdge(graph.edges, shortcut);
    if (!failed && current > CostOfWorkEdges(job, tree)) {
      for (WorkEdge* edge : graph.edges)
        edge->chosen = 0;
      for (WorkEdge* edge : tree)
        edge->chosen = 1;
    }
    ring.push_back(ring.front());
    ring.pop_front();
  }
  return before > BgaRouteCost(job, signal);
}

// A rerouted signal can free edges for signals handled before it, which is why whole passes are
// repeated. A stop between two signals keeps the changes made so far. Signals with fewer than two
// terminals are passed over.
bool OptimizeBgaRoutes(cAutoBGAMain& job, const QList<cRouterSignal*>& signalList)
{
  PruneUnreachedEdges(job, signalList);
  for (int pass = 1;; ++pass) {
    if (!job.ReportActivity(TR("Optimization step: ") + TR(" %1").arg(pass)))
      return true;
    job.ReportProgress(0, 0);
    bool improved = false;
    for (int k = 0; k < signalList.size(); ++k) {
      if (!job.PollStop())
        return true;
      job.ReportProgress(signalList.size(), k);
      cRouterSignal& signal = *signalList[k];
      MarkUsableEdges(job, signal);
      const std::vector<WorkVertex*> terminals = BgaTerminalVertices(signal);
      if (terminals.size() == 2) {
        WorkVertex* s = terminals[0];
        WorkVertex* t = terminals[1];
        if (s == nullptr || t == nullptr || ShortestWorkPath(job, *s->graph, s, t) != 0)
          continue;
        const double before = BgaRouteCost(job, signal);
        // The shortest path is taken even when its vias make it dearer.
        ApplyWorkPath(job, s, t);
        if (before > BgaRouteCost(job, signal))
          improved = true;
      } else if (terminals.size() > 2 && RebuildSteinerTree(job, signal)) {
        improved = true;
      }
    }
    if (!improved)
      return true;
  }
}
