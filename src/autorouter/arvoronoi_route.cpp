#include "autorouter/arvoronoi_route.h"

#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_skeleton.h"
#include "checks/designrules.h"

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
// routed only (the last signal in list order decides a shared neighbour).
void RouteApplyTerminalMarks(cAutoVoronoiMain& job, const cRouterSignal* routed)
{
  for (const cRouterSignal* signal : job.routerSignals) {
    if (RouteSignalExcluded(signal))
      continue;
    for (const cSignalPart* part : signal->parts) {
      cRouterVertex* terminal = part->terminalRouterVertex;
      if (terminal == nullptr)
        continue;
      terminal->usabilityMark = 0;
      for (const cRouterEdge* edge : terminal->edges)
        edge->OtherEnd(terminal)->usabilityMark = signal == routed ? 2 : 0;
    }
  }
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
  cRouteVariant* const own = &variant;
  for (cRouterEdge* edge : job.routerGraph.Edges()) {
    if (!edge->visitMark || edge->VRef1().size() != edge->VRef2().size())
      continue;
    cRouterVertex* a = edge->vertex1;
    cRouterVertex* b = edge->vertex2;
    std::list<cRouterVertexRef> n1, n2;
    const auto slot = [&](int k) {
      WorkVertex* atA = AddWorkVertex(graph, a);
      WorkVertex* atB = AddWorkVertex(graph, b);
      WorkEdge* through = AddWorkEdge(graph, atA, atB, edge);
      atA->ownEdge = through;
      atB->ownEdge = through;
      if (WiresFit(job, variant, *edge, k)) {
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

  for (cRouterVertex* vertex : job.routerGraph.Vertices()) {
    if (vertex->usabilityMark == 0)
      continue;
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
        if (!CrossesExistingRoute(*vertex, order, x, y))
          joints.push_back(AddWorkEdge(graph, x, y, nullptr));
      }
    }
    // Joints made here do not hinder each other: they are listed only now.
    vertex->workEdges.insert(vertex->workEdges.end(), joints.begin(), joints.end());
  }

  for (cSignalPart* part : variant.signal->parts) {
    cRouterVertex* terminal = part->terminalRouterVertex;
    WorkVertex* start = AddWorkVertex(graph, terminal);
    graph.terminals.append(start);
    if (terminal == nullptr)
      continue;
    for (cRouterEdge* link : terminal->edges) {
      cRouterVertex* contact = link->OtherEnd(terminal);
      if (contact->usabilityMark != 2)
        continue;
      for (const auto& entry : contact->edgeMap) {
        const std::list<cRouterVertexRef>* side = RouteRefsAt(entry.second, contact);
        if (side == nullptr)
          continue;
        // Only this variant's own slots: another route's work vertices belong to its graph.
        for (const cRouterVertexRef& ref : *side)
          if (ref.variant == own)
            AddWorkEdge(graph, start, ref.vertex, nullptr);
      }
    }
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

void CheckRouter(const cAutoVoronoiMain& job)
{
  // The variants of the routed signals once, not a search through every signal per reference.
  std::unordered_set<const void*> known;
  for (const cRouterSignal* signal : job.routerSignals) {
    if (signal->signal != nullptr && signal->signal->keep != 0)
      continue;
    for (const cRouteVariant* variant : signal->variants)
      known.insert(variant);
  }
  for (const cRouterEdge* edge : job.routerGraph.Edges()) {
    if (edge->VRef1().size() != edge->VRef2().size()) {
      std::printf("CheckRouter: Edge->VRef1().size() != Edge->VRef2().size()\n");
      std::printf("Edge->VRef1().size() = %d Edge->VRef2().size() = %d\n", int(edge->VRef1().size()),
                  int(edge->VRef2().size()));
      std::fflush(stdout);
      edge->DebugPrint();
    }
    for (const cRouterVertexRef& ref : edge->VRef1())
      if (known.count(ref.variant) == 0)
        std::printf("variant not found = %p\n", static_cast<const void*>(ref.variant));
  }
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

cRouteVariant* RouteSignal(cAutoVoronoiMain& job, cRouterSignal& signal, bool release, cRouteVariant* earlier)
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
    signal.variants.removeOne(variant);
    delete variant;
    return nullptr;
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
    WorkVertex* start = terminals[0];
    std::vector<WorkEdge*> tree;
    for (int i = 1; i < terminals.size(); ++i) {
      if (FindShortestPath(graph, start, terminals[i]))
        return withdraw();
      // Shortcuts of no cost let later searches leave from anywhere on the tree.
      for (WorkVertex* at = terminals[i]; at->predecessor;) {
        WorkEdge* edge = at->predecessor;
        tree.push_back(edge);
        at = edge->OtherEnd(at);
        if (at->predecessor)
          AddWorkEdge(graph, start, at, nullptr);
      }
    }
    for (WorkVertex* vertex : graph.vertices)
      vertex->visit = 0;
    for (WorkEdge* edge : graph.edges)
      edge->onPath = 0;
    for (WorkEdge* edge : tree) {
      edge->onPath = 1;
      edge->vertex1->visit = 1;
      edge->vertex2->visit = 1;
    }
    ReleaseVariant(job.routerGraph, variant, false);
    PruneWorkGraph(graph);
  }

  variant->length = 0;
  for (const WorkEdge* edge : graph.edges)
    if (edge->routerEdge)
      variant->length += edge->routerEdge->length;
  if (release)
    ResetRouterGraph(job.routerGraph);
  CheckRouter(job);
  return variant;
}
