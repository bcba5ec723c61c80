#include "autorouter/arvoronoi_route.h"

#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_skeleton.h"
#include "checks/designrules.h"
#include "kelvoassert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <list>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr int32_t kRouteUnlimited = std::numeric_limits<int32_t>::max();

bool RouteSignalExcluded(const cRouterSignal* signal) { return signal->signal != nullptr && signal->signal->keep != 0; }

// The run's terminal marks: a terminal is closed, its neighbours open to the signal being
// routed only (the last signal in list order decides a shared neighbour); set(vertex,
// mark) hears of them in that order.
template <class tSet>
void RouteForEachTerminalMark(const cAutoVoronoiMain& job, const cRouterSignal* routed, tSet set)
{
  for (const cRouterSignal* signal : job.routerSignals) {
    if (RouteSignalExcluded(signal))
      continue;
    for (const cSignalPart* part : signal->parts) {
      cRouterVertex* terminal = part->terminalRouterVertex;
      if (terminal == nullptr)
        continue;
      set(terminal, 0);
      for (const cRouterEdge* edge : terminal->edges)
        set(edge->OtherEnd(terminal), signal == routed ? 2 : 0);
    }
  }
}

void RouteApplyTerminalMarks(cAutoVoronoiMain& job, const cRouterSignal* routed)
{
  RouteForEachTerminalMark(job, routed, [](cRouterVertex* vertex, int mark) { vertex->usabilityMark = mark; });
}

// The references at the vertex's side of the edge; none when the edge does not end there.
std::list<cRouterVertexRef>* RouteRefsAt(cRouterEdge* edge, const cRouterVertex* vertex)
{
  if (edge->vertex1 == vertex)
    return &edge->VRef1();
  if (edge->vertex2 == vertex)
    return &edge->VRef2();
  return nullptr;
}

int RouteClassOf(const cRouteVariant* variant)
{
  if (variant == nullptr || variant->signal == nullptr || variant->signal->signal == nullptr)
    return 0;
  return variant->signal->signal->netClass;
}

// Width and clearances of net classes; without rules the run-wide values of class 0.
struct RouteClassRules {
  explicit RouteClassRules(const cAutoVoronoiMain& job) : job(job) {}
  int64_t Width(int cls) const { return job.designRules ? job.designRules->GetMinWidth(cls) : job.wireWidth; }
  int64_t WireClearance(int a, int b) const
  {
    return job.designRules ? job.designRules->GetNetClassClearance(job.designRules->mdWireWire, a, b)
                           : job.wireClearance;
  }
  int64_t PadClearance(int a) const
  {
    return job.designRules ? job.designRules->GetNetClassClearance(job.designRules->mdWirePad, a, 0)
                           : job.padClearance;
  }
  const cAutoVoronoiMain& job;
};

void RouteDeleteWorkEdge(WorkEdge* edge)
{
  for (WorkVertex* end : {edge->vertex1, edge->vertex2}) {
    end->edges.removeAll(edge);
    // A vertex left on the route without its slot edge must not keep pointing at it.
    if (end->ownEdge == edge)
      end->ownEdge = nullptr;
  }
  delete edge;
}

// The slots of one usable router edge for the variant, slot k lying between the k-th and
// the k+1-th route. Slots that do not fit are made only with unfitToo (nothing refers to
// them, so nothing reaches them); made hears of every slot made.
template <class tMade>
void RouteSlotEdge(const cAutoVoronoiMain& job, WorkGraph& graph, cRouteVariant& variant, cRouterEdge* edge,
                   bool unfitToo, tMade made)
{
  cRouteVariant* const own = &variant;
  edge->vertex1->graph->NoteEntered(edge);
  std::list<cRouterVertexRef> n1, n2;
  const auto slot = [&](int k) {
    const bool fits = WiresFit(job, variant, *edge, k);
    if (!fits && !unfitToo)
      return;
    WorkVertex* atA = AddWorkVertex(graph, edge->vertex1);
    WorkVertex* atB = AddWorkVertex(graph, edge->vertex2);
    WorkEdge* through = AddWorkEdge(graph, atA, atB, edge);
    atA->ownEdge = through;
    atB->ownEdge = through;
    made(k, through);
    if (fits) {
      n1.push_back(cRouterVertexRef{own, atA, 0, 0});
      n2.push_front(cRouterVertexRef{own, atB, 0, 0});
    }
  };
  slot(0);
  auto fromA = edge->VRef1().begin();
  auto fromB = edge->VRef2().rbegin();
  for (int k = 1; fromA != edge->VRef1().end() && fromB != edge->VRef2().rend(); ++fromA, ++fromB, ++k) {
    n1.push_back(*fromA);
    n2.push_front(*fromB);
    slot(k);
  }
  edge->VRef1().swap(n1);
  edge->VRef2().swap(n2);
}

// The variant's joints between its slots of different router edges at a usable vertex,
// none cutting through a route already there; made hears of each in the order made.
template <class tMade>
void RouteJoinAtVertex(WorkGraph& graph, const cRouteVariant* own, cRouterVertex* vertex, tMade made)
{
  std::vector<const cRouterVertexRef*> refs;
  std::vector<const WorkVertex*> order;
  for (const auto& entry : vertex->edgeMap) {
    const std::list<cRouterVertexRef>* side = RouteRefsAt(entry.second, vertex);
    if (side == nullptr)
      continue;
    for (const cRouterVertexRef& ref : *side) {
      refs.push_back(&ref);
      order.push_back(ref.vertex);
    }
  }
  std::vector<WorkEdge*> joints;
  for (size_t i = 0; i < refs.size(); ++i) {
    if (refs[i]->variant != own)
      continue;
    WorkVertex* x = refs[i]->vertex;
    for (size_t j = i + 1; j < refs.size(); ++j) {
      if (refs[j]->variant != own)
        continue;
      WorkVertex* y = refs[j]->vertex;
      if (!x->ownEdge || !y->ownEdge || x->ownEdge->routerEdge == y->ownEdge->routerEdge)
        continue;
      if (!CrossesExistingRoute(*vertex, order, x, y)) {
        joints.push_back(AddWorkEdge(graph, x, y, nullptr));
        made(joints.back());
      }
    }
  }
  // Joints made here do not hinder each other: they are listed only now.
  if (!joints.empty())
    vertex->graph->NoteEntered(vertex);
  vertex->workEdges.insert(vertex->workEdges.end(), joints.begin(), joints.end());
}

// The terminal's edges to the variant's slots at every contact next to it that is open
// to the signal; ready(contact) runs before a contact's slots are read.
template <class tMarkOf, class tReady, class tMade>
void RouteJoinTerminal(WorkGraph& graph, const cRouteVariant* own, WorkVertex* start, cRouterVertex* terminal,
                       tMarkOf markOf, tReady ready, tMade made)
{
  if (terminal == nullptr)
    return;
  for (cRouterEdge* link : terminal->edges) {
    cRouterVertex* contact = link->OtherEnd(terminal);
    if (markOf(contact) != 2)
      continue;
    ready(contact);
    for (const auto& entry : contact->edgeMap) {
      const std::list<cRouterVertexRef>* side = RouteRefsAt(entry.second, contact);
      if (side == nullptr)
        continue;
      // Only this variant's own slots: another route's work vertices belong to its graph.
      for (const cRouterVertexRef& ref : *side)
        if (ref.variant == own)
          made(AddWorkEdge(graph, start, ref.vertex, nullptr));
    }
  }
}

// Dijkstra with the router-edge lengths; expand(vertex) runs before a vertex's edges are
// read, so a graph may grow as the search reaches it.
template <class tExpand>
bool RouteShortestPath(WorkGraph& graph, WorkVertex* start, WorkVertex* target, tExpand expand)
{
  const double none = std::numeric_limits<double>::max();
  for (WorkEdge* edge : graph.edges)
    if (edge->routerEdge)
      edge->routerEdge->visitMark = 0;
  for (WorkVertex* vertex : graph.vertices) {
    vertex->predecessor = nullptr;
    vertex->distance = none;
  }
  // Equal distances leave in the order they came in; the map only finds a vertex's entry.
  typedef std::multimap<double, WorkVertex*> tRouteQueue;
  tRouteQueue queue;
  std::unordered_map<const WorkVertex*, tRouteQueue::iterator> entries;
  start->distance = 0;
  entries[start] = queue.emplace(0.0, start);
  while (!queue.empty()) {
    WorkVertex* vertex = queue.begin()->second;
    queue.erase(queue.begin());
    entries.erase(vertex);
    if (vertex == target)
      return false;
    expand(vertex);
    for (WorkEdge* edge : vertex->edges) {
      cRouterEdge* routerEdge = edge->routerEdge;
      if (routerEdge) {
        if (routerEdge->visitMark)
          continue;
        routerEdge->visitMark = 1;
      }
      WorkVertex* other = edge->OtherEnd(vertex);
      const double d = vertex->distance + (routerEdge ? routerEdge->length : 0);
      if (!(other->distance > d))
        continue;
      if (other->distance != none) {
        const auto found = entries.find(other);
        if (found != entries.end()) {
          queue.erase(found->second);
          entries.erase(found);
        }
      }
      other->distance = d;
      other->predecessor = edge;
      entries[other] = queue.emplace(d, other);
    }
  }
  return true;
}

void RouteMarkTree(WorkGraph& graph, const std::vector<WorkEdge*>& tree)
{
  for (WorkVertex* vertex : graph.vertices)
    vertex->visit = 0;
  for (WorkEdge* edge : graph.edges)
    edge->onPath = 0;
  for (WorkEdge* edge : tree) {
    edge->onPath = 1;
    edge->vertex1->visit = 1;
    edge->vertex2->visit = 1;
  }
}

// Searches from the first terminal to each further one; the paths found so far join the
// first terminal by shortcuts of no cost, so later searches may leave from anywhere on
// the tree. False when a terminal cannot be reached.
template <class tSearch, class tAdded>
bool RouteGrowTree(WorkGraph& graph, std::vector<WorkEdge*>& tree, tSearch search, tAdded added)
{
  const QList<WorkVertex*> terminals = graph.terminals;
  WorkVertex* start = terminals[0];
  for (int i = 1; i < terminals.size(); ++i) {
    if (search(start, terminals[i]))
      return false;
    for (WorkVertex* at = terminals[i]; at->predecessor;) {
      WorkEdge* edge = at->predecessor;
      tree.push_back(edge);
      at = edge->OtherEnd(at);
      if (at->predecessor)
        added(AddWorkEdge(graph, start, at, nullptr));
    }
  }
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------
// Router graph

void ClearRouterGraph(cAutoVoronoiMain& job)
{
  job.routerGraph.Clear();
  // Pointers into the graph just deleted must not survive it.
  for (cRouterLayer* layer : job.layers)
    for (cConnectivityVertex* vertex : layer->connectivity.vertices)
      vertex->routerVertex = nullptr;
  for (cRouterSignal* signal : job.routerSignals)
    for (cSignalPart* part : signal->parts)
      part->terminalRouterVertex = nullptr;
}

void BuildRouterGraph(cAutoVoronoiMain& job)
{
  cRouterGraph& graph = job.routerGraph;
  ClearRouterGraph(job);

  for (cRouterLayer* layer : job.layers) {
    cLayerConnectivity& connectivity = layer->connectivity;
    for (cConnectivityVertex* vertex : connectivity.vertices)
      if (vertex->reached && (vertex->isContact || vertex->edges.size() > 2))
        vertex->routerVertex = graph.AddRouterVertex(vertex, nullptr);
    for (cConnectivityEdge* edge : connectivity.edges)
      edge->component = 0;
    int32_t number = 0;
    for (cConnectivityEdge* edge : connectivity.edges) {
      if (!edge->active || edge->component != 0)
        continue;
      QList<cConnectivityEdge*> chain;
      QList<cRouterVertex*> ends;
      CollectComponent(job, edge, ++number, chain, ends);
      if (ends.size() != 2)
        continue;
      cRouterEdge* routerEdge = graph.AddRouterEdge(ends[0], ends[1]);
      routerEdge->chain.assign(chain.begin(), chain.end());
    }
  }

  for (cRouterSignal* signal : job.routerSignals) {
    if (RouteSignalExcluded(signal))
      continue;
    for (cSignalPart* part : signal->parts) {
      cRouterVertex* terminal = graph.AddRouterVertex(nullptr, part);
      part->terminalRouterVertex = terminal;
      const auto join = [&](const cContactPoint* point) {
        if (point == nullptr || point->vertex == nullptr || point->vertex->routerVertex == nullptr)
          return;
        cRouterVertex* at = point->vertex->routerVertex;
        for (const cRouterEdge* edge : terminal->edges)
          if (edge->vertex1 == at || edge->vertex2 == at)
            return;
        graph.AddRouterEdge(terminal, at);
      };
      for (const cThroughContact* through : part->throughContacts)
        for (const cContactPoint* point : through->points)
          join(point);
      for (const cSmdContact* smd : part->smdContacts)
        join(smd->point);
    }
  }

  for (cRouterEdge* edge : graph.Edges()) {
    edge->length = 0;
    edge->minCapacity = kRouteUnlimited;
    edge->minFreeWidth = kRouteUnlimited;
    for (const cConnectivityEdge* link : edge->chain) {
      double length = std::hypot(double(link->x2) - link->x1, double(link->y2) - link->y1);
      if (link->vertex1->isContact || link->vertex2->isContact)
        length /= 2;
      edge->length += length;
      edge->minCapacity = std::min(edge->minCapacity, link->Capacity);
      edge->minFreeWidth = std::min(edge->minFreeWidth, link->freeWidth);
    }
  }

  const int64_t spot = int64_t(job.wireClearance) + 2 * int64_t(job.padClearance) + 2 * int64_t(job.wireWidth);
  for (cRouterVertex* vertex : graph.Vertices()) {
    OrderRouterEdgesByAngle(vertex);
    vertex->capacity = kRouteUnlimited;
    const cConnectivityVertex* at = vertex->connectivityVertex;
    // Where the obstacles leave no room for two wires side by side, one route passes.
    if (at != nullptr && !at->isContact && SpotBlocked(*at, int32_t(std::min<int64_t>(spot, kRouteUnlimited))))
      vertex->capacity = 1;
  }
  // The spot test kept the outlines of large obstacles.
  for (cRouterLayer* layer : job.layers)
    layer->obstacleOutlines.clear();
}

// ---------------------------------------------------------------------------------
// Marks and search

void MarkRouterGraphForVariant(cAutoVoronoiMain& job, const cRouteVariant& variant)
{
  job.routerGraph.ResetMarks();
  for (const WorkVertex* vertex : variant.workGraph.vertices)
    if (vertex->routerVertex)
      vertex->routerVertex->usabilityMark = 1;
  for (const WorkEdge* edge : variant.workGraph.edges) {
    if (!edge->routerEdge)
      continue;
    edge->routerEdge->visitMark = 1;
    edge->routerEdge->vertex1->usabilityMark = 1;
    edge->routerEdge->vertex2->usabilityMark = 1;
  }
  RouteApplyTerminalMarks(job, variant.signal);
}

void MarkRouterGraphForSignal(cAutoVoronoiMain& job, const cRouterSignal& signal)
{
  for (cRouterVertex* vertex : job.routerGraph.Vertices())
    vertex->usabilityMark = int64_t(vertex->workEdges.size()) < vertex->capacity ? 1 : 0;
  RouteApplyTerminalMarks(job, &signal);
  for (cRouterEdge* edge : job.routerGraph.Edges())
    edge->visitMark = edge->CanTakeRoute() && edge->vertex1->usabilityMark != 0 && edge->vertex2->usabilityMark != 0;
}

void MarkReachable(WorkGraph& graph, WorkVertex* start)
{
  Q_UNUSED(graph);
  std::vector<WorkVertex*> queue{start};
  start->visit = 1;
  for (size_t i = 0; i < queue.size(); ++i) {
    WorkVertex* vertex = queue[i];
    for (WorkEdge* edge : vertex->edges) {
      edge->onPath = 1;
      WorkVertex* other = edge->OtherEnd(vertex);
      if (other->visit == 0) {
        other->visit = 1;
        queue.push_back(other);
      }
    }
  }
}

void ResetWorkGraphMarks(WorkGraph& graph)
{
  for (WorkVertex* vertex : graph.vertices)
    vertex->visit = 0;
  for (WorkEdge* edge : graph.edges)
    edge->onPath = 0;
  for (WorkVertex* terminal : graph.terminals)
    if (terminal->visit == 0)
      MarkReachable(graph, terminal);
}

bool FindShortestPath(WorkGraph& graph, WorkVertex* start, WorkVertex* target)
{
  return RouteShortestPath(graph, start, target, [](WorkVertex*) {});
}

bool CrossesExistingRoute(const cRouterVertex& vertex, const std::vector<const WorkVertex*>& order,
                          const WorkVertex* a, const WorkVertex* b)
{
  for (const WorkEdge* edge : vertex.workEdges) {
    const WorkVertex* r = edge->vertex1;
    const WorkVertex* s = edge->vertex2;
    int marks[4] = {0, 0, 0, 0};
    size_t count = 0;
    for (const WorkVertex* entry : order) {
      if (entry == a || entry == b) {
        if (count < 4)
          marks[count] = 0;
        ++count;
      }
      if (entry == r || entry == s) {
        if (count < 4)
          marks[count] = 1;
        ++count;
      }
    }
    if (count != 4)
      continue;
    const bool pairs = marks[0] == marks[1] && marks[2] == marks[3];
    const bool nested = marks[0] == marks[3] && marks[1] == marks[2];
    if (!pairs && !nested)
      return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------
// Work graphs

cRouteVariant* NewVariant(cRouterSignal& signal)
{
  auto* variant = new cRouteVariant(&signal);
  signal.variants.append(variant);
  return variant;
}

WorkVertex* AddWorkVertex(WorkGraph& graph, cRouterVertex* routerVertex)
{
  auto* vertex = new WorkVertex(&graph, routerVertex);
  graph.vertices.append(vertex);
  return vertex;
}

WorkEdge* AddWorkEdge(WorkGraph& graph, WorkVertex* a, WorkVertex* b, cRouterEdge* routerEdge)
{
  auto* edge = new WorkEdge(&graph, routerEdge, a, b);
  a->edges.append(edge);
  b->edges.append(edge);
  graph.edges.append(edge);
  return edge;
}

bool WiresFit(const cAutoVoronoiMain& job, const cRouteVariant& variant, const cRouterEdge& edge, int k)
{
  const RouteClassRules rules(job);
  const int own = RouteClassOf(&variant);
  if (edge.VRef1().empty())
    return int64_t(edge.minFreeWidth) >= rules.Width(own) + 2 * rules.PadClearance(own);
  std::vector<int> classes;
  if (k == 0)
    classes.push_back(own);
  int position = 0;
  for (const cRouterVertexRef& ref : edge.VRef1()) {
    classes.push_back(RouteClassOf(ref.variant));
    if (++position == k)
      classes.push_back(own);
  }
  int64_t needed = rules.PadClearance(classes.front()) + rules.PadClearance(classes.back());
  for (size_t i = 0; i < classes.size(); ++i) {
    needed += rules.Width(classes[i]);
    if (i + 1 < classes.size())
      needed += rules.WireClearance(classes[i], classes[i + 1]);
  }
  return int64_t(edge.minFreeWidth) >= needed;
}

void CreateWorkGraph(cAutoVoronoiMain& job, WorkGraph& graph, cRouteVariant& variant)
{
  for (cRouterEdge* edge : job.routerGraph.Edges())
    if (edge->visitMark && edge->VRef1().size() == edge->VRef2().size())
      RouteSlotEdge(job, graph, variant, edge, true, [](int, WorkEdge*) {});
  for (cRouterVertex* vertex : job.routerGraph.Vertices())
    if (vertex->usabilityMark != 0)
      RouteJoinAtVertex(graph, &variant, vertex, [](WorkEdge*) {});
  for (cSignalPart* part : variant.signal->parts) {
    WorkVertex* start = AddWorkVertex(graph, part->terminalRouterVertex);
    graph.terminals.append(start);
    RouteJoinTerminal(
        graph, &variant, start, part->terminalRouterVertex,
        [](const cRouterVertex* contact) { return contact->usabilityMark; }, [](cRouterVertex*) {},
        [](WorkEdge*) {});
  }
}

bool TerminalsConnected(WorkGraph& graph)
{
  for (WorkVertex* vertex : graph.vertices)
    vertex->visit = 0;
  if (!graph.terminals.isEmpty())
    MarkReachable(graph, graph.terminals.first());
  for (const WorkVertex* terminal : graph.terminals)
    if (terminal->visit != 1)
      return false;
  return true;
}

void MarkPath(WorkGraph& graph, WorkVertex* first, WorkVertex* second)
{
  for (WorkVertex* vertex : graph.vertices)
    vertex->visit = 0;
  for (WorkEdge* edge : graph.edges)
    edge->onPath = 0;
  WorkVertex* at = second;
  while (at->predecessor) {
    at->visit = 1;
    at->predecessor->onPath = 1;
    at = at->predecessor->OtherEnd(at);
  }
  first->visit = 1;
}

namespace {

// The variants of the routed signals once, not a search through every signal per reference.
std::unordered_set<const void*> RouteKnownVariants(const cAutoVoronoiMain& job)
{
  std::unordered_set<const void*> known;
  for (const cRouterSignal* signal : job.routerSignals) {
    if (signal->signal != nullptr && signal->signal->keep != 0)
      continue;
    for (const cRouteVariant* variant : signal->variants)
      known.insert(variant);
  }
  return known;
}

bool RouteEdgeConsistent(const cRouterEdge& edge, const std::unordered_set<const void*>& known)
{
  if (edge.VRef1().size() != edge.VRef2().size())
    return false;
  for (const cRouterVertexRef& ref : edge.VRef1())
    if (known.count(ref.variant) == 0)
      return false;
  return true;
}

// The router check's report of one edge; false when there was nothing to report.
bool RouteReportEdge(const cRouterEdge& edge, const std::unordered_set<const void*>& known)
{
  bool reported = false;
  if (edge.VRef1().size() != edge.VRef2().size()) {
    std::printf("CheckRouter: Edge->VRef1().size() != Edge->VRef2().size()\n");
    std::printf("Edge->VRef1().size() = %d Edge->VRef2().size() = %d\n", int(edge.VRef1().size()),
                int(edge.VRef2().size()));
    std::fflush(stdout);
    edge.DebugPrint();
    reported = true;
  }
  for (const cRouterVertexRef& ref : edge.VRef1())
    if (known.count(ref.variant) == 0) {
      std::printf("variant not found = %p\n", static_cast<const void*>(ref.variant));
      reported = true;
    }
  return reported;
}

// CheckRouter after a signal routed by the local search: only the edges it changed and
// those found wrong before can have anything to report.
void RouteCheckTouched(cAutoVoronoiMain& job, const std::vector<cRouterEdge*>& touched)
{
  std::map<int32_t, cRouterEdge*>& suspects = job.routerGraph.Suspects();
  const std::unordered_set<const void*> known = RouteKnownVariants(job);
  for (cRouterEdge* edge : touched)
    if (!RouteEdgeConsistent(*edge, known))
      suspects.emplace(edge->order, edge);
  for (auto it = suspects.begin(); it != suspects.end();)
    it = RouteReportEdge(*it->second, known) ? std::next(it) : suspects.erase(it);
  std::fflush(stdout);
}

} // namespace

void CheckRouter(const cAutoVoronoiMain& job)
{
  const std::unordered_set<const void*> known = RouteKnownVariants(job);
  for (const cRouterEdge* edge : job.routerGraph.Edges())
    RouteReportEdge(*edge, known);
  std::fflush(stdout);
}

// ---------------------------------------------------------------------------------
// Routing one signal

void ReleaseVariant(cRouterGraph& graph, const cRouteVariant* variant, bool all)
{
  const WorkGraph* own = &variant->workGraph;
  for (cRouterVertex* vertex : graph.Vertices()) {
    auto& edges = vertex->workEdges;
    edges.erase(std::remove_if(edges.begin(), edges.end(),
                               [&](const WorkEdge* e) { return e->graph == own && (all || e->onPath == 0); }),
                edges.end());
  }
  for (cRouterEdge* edge : graph.Edges())
    for (std::list<cRouterVertexRef>* side : {&edge->VRef1(), &edge->VRef2()})
      side->remove_if(
          [&](const cRouterVertexRef& ref) { return ref.variant == variant && (all || ref.vertex->visit == 0); });
}

void ResetRouterGraph(cRouterGraph& graph)
{
  for (cRouterVertex* vertex : graph.Vertices())
    vertex->workEdges.clear();
  for (cRouterEdge* edge : graph.Edges()) {
    edge->VRef1().clear();
    edge->VRef2().clear();
  }
  graph.ForgetEntered();
}

void CompactWorkGraph(WorkGraph& graph)
{
  graph.edges.removeAll(nullptr);
  graph.vertices.removeAll(nullptr);
  graph.terminals.removeAll(nullptr);
  for (WorkVertex* vertex : graph.vertices)
    vertex->edges.removeAll(nullptr);
}

void PruneWorkGraph(WorkGraph& graph)
{
  QList<WorkEdge*> edges;
  for (WorkEdge* edge : graph.edges) {
    if (edge->onPath)
      edges.append(edge);
    else
      RouteDeleteWorkEdge(edge);
  }
  graph.edges.swap(edges);
  QList<WorkVertex*> terminals;
  for (WorkVertex* terminal : graph.terminals)
    if (terminal->visit)
      terminals.append(terminal);
  graph.terminals.swap(terminals);
  QList<WorkVertex*> vertices;
  for (WorkVertex* vertex : graph.vertices) {
    if (vertex->visit)
      vertices.append(vertex);
    else
      delete vertex;
  }
  graph.vertices.swap(vertices);
  CompactWorkGraph(graph);
}

int RemoveWorkEdge(QList<WorkEdge*>& list, WorkEdge* edge)
{
  if (!list.removeOne(edge))
    return 0;
  RouteDeleteWorkEdge(edge);
  return 1;
}

namespace {

// Work graph item keys: the place an item takes in the lists of the graph built over the
// whole router graph at once (slots by router edge, joints by router vertex, terminals and
// their edges by part, shortcuts last), so a graph grown in another order can be put
// back into that order.
uint64_t RouteItemKey(uint64_t phase, uint64_t major, uint64_t minor) { return phase << 56 | major << 24 | minor; }

// One signal's work graph grown as its search reaches router vertices. A router vertex is
// expanded (the slots of all its router edges, then its joints) before any of its work
// vertices is searched from, so each work vertex lists the same edges in the same order
// as in the graph built over the whole router graph: the searches take the same steps.
// Marks are read as they were before the search added anything, and everything the
// search adds to the router graph lies in the edges and vertices it touched.
class cRouteLocalSearch
{
public:
  cRouteLocalSearch(cAutoVoronoiMain& job, cRouteVariant& variant)
      : m_job(job), m_variant(variant), m_graph(variant.workGraph), m_stamp(job.routerGraph.NextSearchStamp())
  {
    // The run's terminal marks, as the marking of the whole graph gives them.
    RouteForEachTerminalMark(job, variant.signal, [&](cRouterVertex* vertex, int mark) {
      vertex->terminalStamp = m_stamp;
      vertex->terminalMark = mark;
    });
  }

  // The usability the marking for the signal gives the vertex.
  int Mark(cRouterVertex* vertex)
  {
    if (vertex->markStamp != m_stamp) {
      vertex->markStamp = m_stamp;
      if (vertex->terminalStamp == m_stamp)
        vertex->searchMark = vertex->terminalMark;
      else
        vertex->searchMark = int64_t(vertex->workEdges.size()) < vertex->capacity ? 1 : 0;
    }
    return vertex->searchMark;
  }

  // Terminal work vertices with their edges, in part order; false when one has none (it
  // cannot be joined to the others).
  bool AddTerminals()
  {
    bool joinable = true;
    int index = 0;
    for (cSignalPart* part : m_variant.signal->parts) {
      WorkVertex* start = AddWorkVertex(m_graph, part->terminalRouterVertex);
      m_vertexKeys.push_back(RouteItemKey(1, uint64_t(index), 0));
      if (part->terminalRouterVertex)
        part->terminalRouterVertex->ownStamp = m_stamp;
      m_graph.terminals.append(start);
      uint64_t made = 0;
      RouteJoinTerminal(
          m_graph, &m_variant, start, part->terminalRouterVertex, [&](cRouterVertex* contact) { return Mark(contact); },
          [&](cRouterVertex* contact) { Expand(contact); },
          [&](WorkEdge*) { m_edgeKeys.push_back(RouteItemKey(2, uint64_t(index), made++)); });
      joinable = joinable && !start->edges.isEmpty();
      ++index;
    }
    return joinable;
  }

  // False when the target surely cannot be joined to the start: a flood from the target
  // over all the work graph could ever use (usable router edges whatever their slots'
  // widths, joints anywhere, the signal's own terminals) runs out without meeting the
  // start. It gives up after a bounded number of router vertices, leaving it to the
  // search; an enclosed terminal thus fails without a search through the board.
  bool MayJoin(const WorkVertex* start, const WorkVertex* target)
  {
    cRouterVertex* from = target->routerVertex;
    const cRouterVertex* to = start->routerVertex;
    if (from == nullptr || to == nullptr)
      return true;
    const uint32_t seen = m_job.routerGraph.NextSearchStamp();
    const size_t budget = std::max<size_t>(16, m_job.routerGraph.Vertices().size() / 64);
    std::vector<cRouterVertex*> queue{from};
    from->reachStamp = seen;
    for (size_t i = 0; i < queue.size(); ++i) {
      if (i >= budget)
        return true;
      cRouterVertex* vertex = queue[i];
      for (cRouterEdge* edge : vertex->edges) {
        cRouterVertex* other = edge->OtherEnd(vertex);
        if (other->reachStamp == seen || !MayPass(vertex, edge, other))
          continue;
        if (other == to)
          return true;
        other->reachStamp = seen;
        queue.push_back(other);
      }
    }
    return false;
  }

  bool Search(WorkVertex* start, WorkVertex* target)
  {
    return RouteShortestPath(m_graph, start, target, [&](WorkVertex* vertex) {
      if (vertex->routerVertex)
        Expand(vertex->routerVertex);
    });
  }

  void NoteShortcut() { m_edgeKeys.push_back(RouteItemKey(3, m_shortcuts++, 0)); }
  // The router edges whose references the search changed.
  const std::vector<cRouterEdge*>& Touched() const { return m_slotted; }

  // ReleaseVariant on what the search touched, the only places holding the variant.
  void Release(bool all)
  {
    const WorkGraph* own = &m_graph;
    for (cRouterVertex* vertex : m_jointVertices) {
      auto& edges = vertex->workEdges;
      edges.erase(std::remove_if(edges.begin(), edges.end(),
                                 [&](const WorkEdge* e) { return e->graph == own && (all || e->onPath == 0); }),
                  edges.end());
    }
    for (cRouterEdge* edge : m_slotted)
      for (std::list<cRouterVertexRef>* side : {&edge->VRef1(), &edge->VRef2()})
        side->remove_if([&](const cRouterVertexRef& ref) {
          return ref.variant == &m_variant && (all || ref.vertex->visit == 0);
        });
  }

  // PruneWorkGraph, the kept items then put into the order of the whole-graph build.
  void Prune()
  {
    KELVO_ASSERT(m_vertexKeys.size() == size_t(m_graph.vertices.size()));
    KELVO_ASSERT(m_edgeKeys.size() == size_t(m_graph.edges.size()));
    std::vector<std::pair<uint64_t, WorkEdge*>> edges;
    for (int i = 0; i < m_graph.edges.size(); ++i) {
      WorkEdge* edge = m_graph.edges[i];
      if (edge->onPath)
        edges.emplace_back(m_edgeKeys[size_t(i)], edge);
      else
        RouteDeleteWorkEdge(edge);
    }
    std::vector<std::pair<uint64_t, WorkVertex*>> vertices;
    for (int i = 0; i < m_graph.vertices.size(); ++i) {
      WorkVertex* vertex = m_graph.vertices[i];
      if (vertex->visit)
        vertices.emplace_back(m_vertexKeys[size_t(i)], vertex);
    }
    QList<WorkVertex*> terminals;
    for (WorkVertex* terminal : m_graph.terminals)
      if (terminal->visit)
        terminals.append(terminal);
    m_graph.terminals.swap(terminals);
    for (WorkVertex* vertex : m_graph.vertices)
      if (!vertex->visit)
        delete vertex;
    std::sort(edges.begin(), edges.end());
    std::sort(vertices.begin(), vertices.end());
    m_graph.edges.clear();
    m_edgeKeys.clear();
    for (const auto& entry : edges) {
      m_graph.edges.append(entry.second);
      m_edgeKeys.push_back(entry.first);
    }
    m_graph.vertices.clear();
    m_vertexKeys.clear();
    for (const auto& entry : vertices) {
      m_graph.vertices.append(entry.second);
      m_vertexKeys.push_back(entry.first);
    }
    CompactWorkGraph(m_graph);
  }

private:
  // The slots of every router edge at the vertex, then its joints.
  void Expand(cRouterVertex* vertex)
  {
    if (vertex->jointStamp == m_stamp)
      return;
    vertex->jointStamp = m_stamp;
    if (Mark(vertex) == 0)
      return;
    for (cRouterEdge* edge : vertex->edges)
      Slot(edge);
    for (const auto& entry : vertex->edgeMap)
      Slot(entry.second);
    uint64_t made = 0;
    RouteJoinAtVertex(m_graph, &m_variant, vertex, [&](WorkEdge*) {
      m_edgeKeys.push_back(RouteItemKey(1, uint64_t(vertex->order), made++));
    });
    m_jointVertices.push_back(vertex);
  }

  // Whether the edge gets slots, judged before it has any of this search's.
  bool Usable(cRouterEdge* edge)
  {
    if (edge->searchStamp == m_stamp)
      return edge->searchSlotted != 0;
    // The marking for the signal: room for one more route and both ends usable.
    return edge->CanTakeRoute() && Mark(edge->vertex1) != 0 && Mark(edge->vertex2) != 0 &&
           edge->VRef1().size() == edge->VRef2().size();
  }

  bool OwnTerminal(const cRouterVertex* vertex) const { return vertex->terminal != nullptr && vertex->ownStamp == m_stamp; }

  // A terminal joins the slots at its open contacts; a route passes any usable edge.
  bool MayPass(cRouterVertex* vertex, cRouterEdge* edge, cRouterVertex* other)
  {
    if (OwnTerminal(vertex))
      return Mark(other) == 2;
    if (OwnTerminal(other))
      return Mark(vertex) == 2;
    return Usable(edge);
  }

  void Slot(cRouterEdge* edge)
  {
    if (edge->searchStamp == m_stamp)
      return;
    const bool usable = Usable(edge);
    edge->searchStamp = m_stamp;
    edge->searchSlotted = 0;
    if (!usable)
      return;
    edge->searchSlotted = 1;
    // Unrelaxed, as every router edge of the graph is when a search starts.
    edge->visitMark = 0;
    m_slotted.push_back(edge);
    RouteSlotEdge(m_job, m_graph, m_variant, edge, false, [&](int k, WorkEdge*) {
      const uint64_t order = uint64_t(edge->order);
      m_vertexKeys.push_back(RouteItemKey(0, order, 2 * uint64_t(k)));
      m_vertexKeys.push_back(RouteItemKey(0, order, 2 * uint64_t(k) + 1));
      m_edgeKeys.push_back(RouteItemKey(0, order, uint64_t(k)));
    });
  }

  cAutoVoronoiMain& m_job;
  cRouteVariant& m_variant;
  WorkGraph& m_graph;
  const uint32_t m_stamp;
  // Parallel to the graph's vertex and edge lists.
  std::vector<uint64_t> m_vertexKeys;
  std::vector<uint64_t> m_edgeKeys;
  uint64_t m_shortcuts = 0;
  std::vector<cRouterEdge*> m_slotted;
  std::vector<cRouterVertex*> m_jointVertices;
};

cRouteVariant* RouteWithdraw(cRouterSignal& signal, cRouteVariant* variant)
{
  signal.variants.removeOne(variant);
  delete variant;
  return nullptr;
}

void RouteMeasure(cRouteVariant* variant)
{
  variant->length = 0;
  for (const WorkEdge* edge : variant->workGraph.edges)
    if (edge->routerEdge)
      variant->length += edge->routerEdge->length;
}

// A signal of two or more parts without an earlier variant, its work graph grown as the
// searches go.
cRouteVariant* RouteSignalLocally(cAutoVoronoiMain& job, cRouterSignal& signal, bool release)
{
  cRouteVariant* variant = NewVariant(signal);
  WorkGraph& graph = variant->workGraph;
  cRouteLocalSearch search(job, *variant);
  const auto withdraw = [&]() {
    search.Release(true);
    return RouteWithdraw(signal, variant);
  };
  if (!search.AddTerminals())
    return withdraw();
  const QList<WorkVertex*> terminals = graph.terminals;
  const auto fails = [&](WorkVertex* from, WorkVertex* to) { return !search.MayJoin(from, to) || search.Search(from, to); };
  if (terminals.size() == 2) {
    if (fails(terminals[0], terminals[1]))
      return withdraw();
    MarkPath(graph, terminals[0], terminals[1]);
  } else {
    std::vector<WorkEdge*> tree;
    if (!RouteGrowTree(
            graph, tree, fails,
            [&](WorkEdge*) { search.NoteShortcut(); }))
      return withdraw();
    RouteMarkTree(graph, tree);
  }
  search.Release(false);
  search.Prune();
  RouteMeasure(variant);
  if (release)
    job.routerGraph.ResetEntered();
  RouteCheckTouched(job, search.Touched());
  return variant;
}

cRouteVariant* RouteSignalOverWholeGraph(cAutoVoronoiMain& job, cRouterSignal& signal, bool release,
                                         cRouteVariant* earlier)
{
  cRouteVariant* variant = NewVariant(signal);
  WorkGraph& graph = variant->workGraph;
  if (earlier)
    MarkRouterGraphForVariant(job, *earlier);
  else
    MarkRouterGraphForSignal(job, signal);
  CreateWorkGraph(job, graph, *variant);
  ResetWorkGraphMarks(graph);
  ReleaseVariant(job.routerGraph, variant, false);
  PruneWorkGraph(graph);

  const auto withdraw = [&]() -> cRouteVariant* {
    ReleaseVariant(job.routerGraph, variant, true);
    return RouteWithdraw(signal, variant);
  };
  if (!TerminalsConnected(graph))
    return withdraw();
  const QList<WorkVertex*> terminals = graph.terminals;
  if (terminals.size() == 2) {
    if (FindShortestPath(graph, terminals[0], terminals[1]))
      return withdraw();
    MarkPath(graph, terminals[0], terminals[1]);
    ReleaseVariant(job.routerGraph, variant, false);
    PruneWorkGraph(graph);
  } else if (terminals.size() > 2) {
    std::vector<WorkEdge*> tree;
    if (!RouteGrowTree(
            graph, tree, [&](WorkVertex* from, WorkVertex* to) { return FindShortestPath(graph, from, to); },
            [](WorkEdge*) {}))
      return withdraw();
    RouteMarkTree(graph, tree);
    ReleaseVariant(job.routerGraph, variant, false);
    PruneWorkGraph(graph);
  }
  RouteMeasure(variant);
  if (release)
    ResetRouterGraph(job.routerGraph);
  CheckRouter(job);
  return variant;
}

} // namespace

cRouteVariant* RouteSignal(cAutoVoronoiMain& job, cRouterSignal& signal, bool release, cRouteVariant* earlier)
{
  // One part keeps all it reaches, and an earlier variant's graph bounds the search: both
  // need the whole graph. Two or more parts need only what their searches reach.
  if (job.searchWholeRouterGraph || earlier != nullptr || signal.parts.size() < 2)
    return RouteSignalOverWholeGraph(job, signal, release, earlier);
  return RouteSignalLocally(job, signal, release);
}
