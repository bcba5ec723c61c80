/*
 * Collects the wires of one layer and finds the closed rings they form. The collector's Visit
 * gathers wires during a walk, BuildGraph then turns their end points into vertices and the wires
 * into edges, and GetContours joins the rings from FindCycles with the two-point rings found
 * through GetComponents. Points match only when their coordinates are exactly equal. Components
 * and cycles are cached inside the graph, and adding vertices or edges discards both caches.
 */
#include "geometry/decomposer.h"

#include "model/o_any.h"
#include "model/o_wire.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace WireGraphDetail {

// Both halves pass through quint32, so a negative y cannot spread its sign bits into the x half:
// (-1, 2) gives 0xFFFFFFFF00000002.
quint64 PointKey(tPoint p)
{
  return (quint64(quint32(p.x)) << 32) | quint32(p.y);
}

bool PointLess(const tPoint& a, const tPoint& b)
{
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

} // namespace WireGraphDetail

using namespace WireGraphDetail;

// Only the starting place changes, the direction stays: (5,0), (0,3), (2,2) becomes (0,3), (2,2),
// (5,0). Cycles can then be compared as plain lists.
cRing NormalizeRing(const cRing& ring)
{
  if (ring.isEmpty())
    return ring;
  const int start = int(std::min_element(ring.begin(), ring.end(), PointLess) - ring.begin());
  cRing result;
  result.reserve(ring.size());
  for (int i = 0; i < ring.size(); ++i)
    result.append(ring[(start + i) % ring.size()]);
  return result;
}

cRing ReversedRing(const cRing& ring)
{
  cRing reversed(ring);
  std::reverse(reversed.begin(), reversed.end());
  return NormalizeRing(reversed);
}

void cWireGraph::Changed()
{
  m_componentsValid = false;
  m_cyclesValid = false;
}

cWireGraph::cVertex* cWireGraph::AddVertex(tPoint point, int32_t value)
{
  // Needed even when only a value changes, because the components hold copies of the vertex
  // values.
  Changed();
  if (cVertex* vertex = FindVertex(point)) {
    vertex->value = value;
    return vertex;
  }
  // Vertices are held by pointer, so the addresses kept in edges and in m_vertexAt survive growth
  // of the vector. The index must equal the position, since the cycle search uses it to address
  // its path flags.
  m_vertices.push_back(std::make_unique<cVertex>());
  cVertex* vertex = m_vertices.back().get();
  vertex->point = point;
  vertex->value = value;
  vertex->index = int(m_vertices.size()) - 1;
  m_vertexAt.insert(PointKey(point), vertex);
  return vertex;
}

cWireGraph::cEdge* cWireGraph::AddEdge(tPoint p1, tPoint p2, int32_t value, std::shared_ptr<cWireList> wires)
{
  // An existing edge keeps its own wire list; the `wires` argument is then ignored. BuildGraph
  // therefore appends to the found edge itself.
  if (cEdge* edge = FindEdge(p1, p2)) {
    Changed();
    edge->value = value;
    return edge;
  }
  cVertex* from = FindVertex(p1);
  cVertex* to = FindVertex(p2);
  if (!from || !to || from == to)
    return nullptr;
  Changed();
  m_edges.push_back(std::make_unique<cEdge>());
  cEdge* edge = m_edges.back().get();
  edge->from = from;
  edge->to = to;
  edge->value = value;
  edge->p1 = p1;
  edge->p2 = p2;
  edge->wires = std::move(wires);
  // Each end lists the edge twice: by direction for FindEdge, and in `edges` for the walks that
  // ignore direction.
  from->leaving.push_back(edge);
  from->edges.push_back(edge);
  to->arriving.push_back(edge);
  to->edges.push_back(edge);
  return edge;
}

cWireGraph::cVertex* cWireGraph::FindVertex(tPoint point) const
{
  return m_vertexAt.value(PointKey(point), nullptr);
}

cWireGraph::cEdge* cWireGraph::FindEdge(tPoint p1, tPoint p2, bool leavingOnly) const
{
  const cVertex* from = FindVertex(p1);
  const cVertex* to = FindVertex(p2);
  if (!from || !to)
    return nullptr;
  for (cEdge* edge : from->leaving)
    if (edge->to == to)
      return edge;
  if (!leavingOnly)
    for (cEdge* edge : from->arriving)
      if (edge->from == to)
        return edge;
  return nullptr;
}

const std::vector<std::unique_ptr<cWireGraph>>& cWireGraph::GetComponents(const cStopTest& stop)
{
  if (m_componentsValid)
    return m_components;
  m_components.clear();
  std::unordered_set<const cVertex*> visited;
  std::unordered_set<const cEdge*> seen;
  for (const auto& start : m_vertices) {
    if (visited.count(start.get()))
      continue;
    auto component = std::make_unique<cWireGraph>();
    component->AddVertex(start->point, start->value);
    std::deque<cVertex*> queue{start.get()};
    while (!queue.empty()) {
      cVertex* vertex = queue.front();
      queue.pop_front();
      // A vertex is flagged when taken from the queue, so it may be queued more than once; `seen`
      // keeps its edges from being copied again.
      visited.insert(vertex);
      for (cEdge* edge : vertex->edges) {
        if (seen.count(edge))
          continue;
        cVertex* other = edge->Other(vertex);
        // The far vertex must exist in the component before AddEdge, which refuses unknown points.
        // The copied edge shares the wire list with the original.
        component->AddVertex(other->point, other->value);
        component->AddEdge(edge->from->point, edge->to->point, edge->value, edge->wires);
        seen.insert(edge);
        // A stopping vertex still joins with the edge that reached it, but the walk does not go
        // past it. Staying unvisited, it can later start a component of its own.
        if (!stop || !stop(*other))
          queue.push_back(other);
      }
    }
    m_components.push_back(std::move(component));
  }
  m_componentsValid = true;
  return m_components;
}

bool cWireGraph::FindCyclesFrom(cVertex* start, int limit, std::vector<char>& onPath)
{
  // Every simple cycle is met from its earliest vertex, so paths only go on to later
  // vertices: the same cycles as from every start, without walking each long ring once
  // per vertex. The path is kept on an explicit stack: an outline of thousands of wires
  // is one path that deep.
  struct cStep {
    cVertex* vertex;
    size_t next; // the next of its edges to try
  };
  std::vector<cStep> path{{start, 0}};
  onPath[size_t(start->index)] = 1;
  while (!path.empty()) {
    // This reference is not used after the push_back below, which may move the path's storage.
    cStep& step = path.back();
    if (step.next == step.vertex->edges.size()) {
      // Clearing the flag lets other paths from the same start pass through this vertex.
      onPath[size_t(step.vertex->index)] = 0;
      path.pop_back();
      continue;
    }
    cVertex* next = step.vertex->edges[step.next++]->Other(step.vertex);
    if (next == start) {
      // A path of two vertices has merely gone back over its own edge.
      if (path.size() < 3)
        continue;
      cRing ring;
      ring.reserve(int(path.size()));
      for (const cStep& on : path)
        ring.append(on.vertex->point);
      ring = NormalizeRing(ring);
      // Each cycle is met in both directions: a triangle gives 0-1-2 and 0-2-1. Checking the
      // reversed ring keeps just one.
      if (m_cycles.contains(ring) || m_cycles.contains(ReversedRing(ring)))
        continue;
      m_cycles.append(ring);
      if (m_cycles.size() > limit) {
        // The flags are shared by all starts, so they are cleared on this early exit as well.
        for (const cStep& on : path)
          onPath[size_t(on.vertex->index)] = 0;
        return false;
      }
    } else if (next->index > start->index && !onPath[size_t(next->index)]) {
      onPath[size_t(next->index)] = 1;
      path.push_back({next, 0});
    }
  }
  return true;
}

const QVector<cRing>& cWireGraph::FindCycles(int limit)
{
  if (m_cyclesValid && m_cycleLimit == limit)
    return m_cycles;
  m_cycles.clear();
  std::vector<char> onPath(m_vertices.size(), 0);
  for (const auto& start : m_vertices) {
    // A cycle leaves its earliest vertex to two later neighbours.
    int later = 0;
    for (const cEdge* edge : start->edges)
      if (edge->Other(start.get())->index > start->index)
        ++later;
    if (later < 2)
      continue;
    if (!FindCyclesFrom(start.get(), limit, onPath)) {
      // More cycles than the limit: the search gives none at all.
      m_cycles.clear();
      break;
    }
  }
  // An empty result after exceeding the limit is cached too, so the costly search is not repeated
  // for the same limit.
  m_cycleLimit = limit;
  m_cyclesValid = true;
  return m_cycles;
}

QVector<cRing> cWireGraph::GetContours()
{
  QVector<cRing> contours = FindCycles(500);
  for (const auto& component : GetComponents()) {
    if (component->EdgeCount() != 1)
      continue;
    const cEdge* edge = component->Edges().front().get();
    // Two arcs between the same points share one edge, which the cycle search cannot close. The
    // wire count on that edge reveals them, and the ring then has just two points.
    if (!edge->wires || edge->wires->size() < 2)
      continue;
    cRing ring;
    for (const auto& vertex : component->Vertices())
      ring.append(vertex->point);
    contours.append(ring);
  }
  return contours;
}

// The transformation is not applied: BuildGraph reads the end points from the wires themselves.
bool cWiresCollector::Visit(oAny* object, const cTransformation& transformation)
{
  if (object->ToSignal() || object->ToNet() || object->ToBoard() || object->ToSheet() || object->ToSymbol() ||
      object->ToPackage())
    return true;
  if (oWire* wire = object->ToWire()) {
    const oAny* owner = wire->Parent();
    if (wire->GetLayer() == m_layer && !wire->IsAirWire() && !(owner && owner->ToPolygon()))
      m_wires.append(wire);
  }
  return false;
}

std::unique_ptr<cWireGraph> cWiresCollector::BuildGraph() const
{
  auto graph = std::make_unique<cWireGraph>();
  for (oWire* wire : m_wires) {
    const tPoint a = wire->GetEndPoint(false), b = wire->GetEndPoint(true);
    graph->AddVertex(a, 0);
    graph->AddVertex(b, 0);
    // Every edge made here owns a list, so appending needs no null test. A wire whose ends
    // coincide leaves only a vertex, as AddEdge refuses it.
    if (cWireGraph::cEdge* edge = graph->FindEdge(a, b))
      edge->wires->append(wire);
    else
      graph->AddEdge(a, b, 0, std::make_shared<cWireList>(cWireList{wire}));
  }
  return graph;
}
