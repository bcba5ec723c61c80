#include "checks/connectivitygraph.h"

#include <algorithm>
#include <limits>
#include <queue>

#include "geometry/primitiv.h"
#include "model/o_any.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <algorithm>

struct cConnectivityGraph::cEdge {
  tVertexPosition from;
  tVertexPosition to;
  // The wires drawn between the two ends; empty for the layer step of a via or pad.
  std::vector<oAny*> wires;
  // How many vias and pads at the point step through this edge between two layers.
  int layerSteps = 0;
};

namespace ConnectivityGraphDetail {

bool IsSignalLayer(int layer)
{
  return layer >= 1 && layer <= 16;
}

// The object the graph keeps an entry for: a contact reference stands for its contact.
const oAny* EntryObject(const oAny* object)
{
  return object && object->ToContactRef() ? object->GetReferencedContact() : object;
}

bool IsGraphKind(const oAny* object)
{
  return object && (object->ToWire() || object->ToVia() || object->ToContact() || object->ToContactRef());
}

} // namespace ConnectivityGraphDetail

std::size_t tVertexPositionHash::operator()(const tVertexPosition& position) const
{
  const uint64_t x = uint64_t(int64_t(position.x));
  const uint64_t y = uint64_t(int64_t(position.y));
  return std::size_t(x ^ ((y ^ uint64_t(position.layer)) << 1));
}

cConnectivityGraph::cConnectivityGraph() = default;

cConnectivityGraph::~cConnectivityGraph() = default;

bool cConnectivityGraph::Holds(const oAny* object) const
{
  const oAny* key = ConnectivityGraphDetail::EntryObject(object);
  return key && m_entries.count(key) != 0;
}

void cConnectivityGraph::Reset()
{
  m_vertices.clear();
  m_edges.clear();
  m_standing.clear();
  m_entries.clear();
}

void cConnectivityGraph::AddObject(const oAny* object)
{
  using namespace ConnectivityGraphDetail;
  const oAny* key = EntryObject(object);
  if (!key)
    return;
  // One entry per object, so that a second add cannot leave a stale first one behind.
  RemoveObject(key);
  if (const oWire* wire = key->ToWire()) {
    if (IsSignalLayer(wire->layer))
      AddWire(wire, wire->x1, wire->y1, wire->x2, wire->y2, wire->layer);
  } else if (const oVia* via = key->ToVia()) {
    const cViaSpan span = via->GetSpan();
    int32_t x, y;
    via->GetCenter(x, y);
    AddStanding(via, x, y, (span & 0x0F) + 1, (span >> 4) + 1);
  } else if (key->ToContact()) {
    int32_t x, y;
    key->GetCenter(x, y);
    // A pad goes through every signal layer; an SMD lies on its own.
    if (key->ToSmd())
      AddStanding(key, x, y, key->GetLayer(), key->GetLayer());
    else
      AddStanding(key, x, y, 1, 16);
  }
}

void cConnectivityGraph::AddWire(const oAny* wire, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer)
{
  const tVertexPosition a{x1, y1, uint8_t(layer)};
  const tVertexPosition b{x2, y2, uint8_t(layer)};
  EnsureVertex(a);
  EnsureVertex(b);
  cEdge* edge = FindEdge(a, b);
  if (!edge)
    edge = NewEdge(a, b);
  edge->wires.push_back(const_cast<oAny*>(wire));
  cEntry& entry = m_entries[wire];
  entry.wire = true;
  entry.positions = {a, b};
}

void cConnectivityGraph::AddStanding(const oAny* object, int32_t x, int32_t y, int first, int last)
{
  first = std::max(first, 1);
  last = std::min(last, 16);
  if (first > last)
    return;
  cEntry& entry = m_entries[object];
  entry.wire = false;
  for (int layer = first; layer <= last; ++layer) {
    const tVertexPosition key{x, y, uint8_t(layer)};
    EnsureVertex(key);
    m_standing[key].push_back(const_cast<oAny*>(object));
    if (layer > first) {
      const tVertexPosition below{x, y, uint8_t(layer - 1)};
      cEdge* step = FindEdge(key, below);
      if (!step)
        step = NewEdge(key, below);
      ++step->layerSteps;
    }
    entry.positions.push_back(key);
  }
}

bool cConnectivityGraph::RemoveObject(const oAny* object)
{
  const oAny* key = ConnectivityGraphDetail::EntryObject(object);
  const auto found = key ? m_entries.find(key) : m_entries.end();
  if (found == m_entries.end())
    return false;
  const cEntry entry = found->second;
  m_entries.erase(found);
  if (entry.wire) {
    const tVertexPosition& a = entry.positions[0];
    const tVertexPosition& b = entry.positions[1];
    if (cEdge* edge = FindEdge(a, b)) {
      auto& wires = edge->wires;
      const auto at = std::find(wires.begin(), wires.end(), key);
      if (at != wires.end())
        wires.erase(at);
      if (wires.empty() && edge->layerSteps == 0)
        DeleteEdge(edge);
    }
    DropIfIsolated(a);
    DropIfIsolated(b);
    return true;
  }
  for (std::size_t i = 0; i < entry.positions.size(); ++i) {
    const tVertexPosition& position = entry.positions[i];
    const auto standing = m_standing.find(position);
    if (standing != m_standing.end()) {
      auto& objects = standing->second;
      const auto at = std::find(objects.begin(), objects.end(), key);
      if (at != objects.end())
        objects.erase(at);
      if (objects.empty())
        m_standing.erase(standing);
    }
    if (i > 0)
      if (cEdge* step = FindEdge(position, entry.positions[i - 1]))
        if (--step->layerSteps <= 0 && step->wires.empty())
          DeleteEdge(step);
  }
  for (const tVertexPosition& position : entry.positions)
    DropIfIsolated(position);
  return true;
}

bool cConnectivityGraph::ObjectChanged(const oAny* object)
{
  if (!ConnectivityGraphDetail::IsGraphKind(object))
    return false;
  RemoveObject(object);
  AddObject(object);
  return true;
}

void cConnectivityGraph::CollectObjectsAt(int32_t x, int32_t y, int layer, std::vector<oAny*>& list,
                                          bool skipWires) const
{
  if (!ConnectivityGraphDetail::IsSignalLayer(layer))
    return;
  const tVertexPosition key{x, y, uint8_t(layer)};
  if (!skipWires) {
    const auto vertex = m_vertices.find(key);
    if (vertex != m_vertices.end())
      for (const cEdge* edge : vertex->second.edges)
        list.insert(list.end(), edge->wires.begin(), edge->wires.end());
  }
  const auto standing = m_standing.find(key);
  if (standing != m_standing.end())
    list.insert(list.end(), standing->second.begin(), standing->second.end());
}

cConnectivityGraph::cVertex& cConnectivityGraph::EnsureVertex(const tVertexPosition& key)
{
  return m_vertices[key];
}

cConnectivityGraph::cEdge* cConnectivityGraph::FindEdge(const tVertexPosition& a, const tVertexPosition& b) const
{
  const auto vertex = m_vertices.find(a);
  if (vertex == m_vertices.end())
    return nullptr;
  for (cEdge* edge : vertex->second.edges)
    if ((edge->from == a && edge->to == b) || (edge->from == b && edge->to == a))
      return edge;
  return nullptr;
}

cConnectivityGraph::cEdge* cConnectivityGraph::NewEdge(const tVertexPosition& a, const tVertexPosition& b)
{
  auto owned = std::make_unique<cEdge>();
  cEdge* edge = owned.get();
  edge->from = a;
  edge->to = b;
  m_edges.emplace(edge, std::move(owned));
  m_vertices[a].edges.push_back(edge);
  // A wire of zero length is one edge at its one vertex.
  if (b != a)
    m_vertices[b].edges.push_back(edge);
  return edge;
}

void cConnectivityGraph::DeleteEdge(cEdge* edge)
{
  for (const tVertexPosition& end : {edge->from, edge->to}) {
    const auto vertex = m_vertices.find(end);
    if (vertex == m_vertices.end())
      continue;
    auto& edges = vertex->second.edges;
    edges.erase(std::remove(edges.begin(), edges.end(), edge), edges.end());
  }
  m_edges.erase(edge);
}

void cConnectivityGraph::DropIfIsolated(const tVertexPosition& key)
{
  const auto vertex = m_vertices.find(key);
  if (vertex != m_vertices.end() && vertex->second.edges.empty() && m_standing.count(key) == 0)
    m_vertices.erase(vertex);
}

void cConnectivityGraph::GetConnectionKeys(const oAny* object, std::vector<tVertexPosition>& keys) const
{
  const oAny* key = ConnectivityGraphDetail::EntryObject(object);
  const auto found = key ? m_entries.find(key) : m_entries.end();
  if (found != m_entries.end())
    keys.insert(keys.end(), found->second.positions.begin(), found->second.positions.end());
}

std::unique_ptr<cConnectivityGraph::tLayerGraph> cConnectivityGraph::BuildLayerGraph(int32_t x, int32_t y) const
{
  auto layers = std::make_unique<tLayerGraph>();
  std::vector<oAny*> objects;
  for (int layer = 1; layer <= 16; ++layer)
    CollectObjectsAt(x, y, layer, objects);
  // Chains the layers from first to last, each joined to the one before.
  auto chain = [&](int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, 16);
    for (int layer = first + 1; layer <= last; ++layer) {
      layers->AddVertex(uint8_t(layer - 1), 0);
      layers->AddVertex(uint8_t(layer), 0);
      layers->AddEdge(uint8_t(layer - 1), uint8_t(layer), 0, nullptr);
    }
  };
  for (const oAny* object : objects) {
    if (const oVia* via = object->ToVia()) {
      const cViaSpan span = via->GetSpan();
      chain((span & 0x0F) + 1, (span >> 4) + 1);
    } else if (object->ToSmd()) {
      if (ConnectivityGraphDetail::IsSignalLayer(object->GetLayer()))
        layers->AddVertex(uint8_t(object->GetLayer()), 0);
    } else if (object->ToContact()) {
      chain(1, 16);
    } else if (const oWire* wire = object->ToWire()) {
      if (!wire->IsAirWire() && ConnectivityGraphDetail::IsSignalLayer(wire->layer))
        layers->AddVertex(uint8_t(wire->layer), 0);
    }
  }
  return layers;
}

bool cConnectivityGraph::NeedsLayerAirwire(const oAny* airwire) const
{
  const oWire* wire = airwire ? airwire->ToWire() : nullptr;
  if (!wire)
    return false;
  return BuildLayerGraph(wire->x1, wire->y1)->GetConnectedComponents().size() > 1;
}

int cConnectivityGraph::GetVertexCost(const tVertexPosition& key) const
{
  const auto vertex = m_vertices.find(key);
  return vertex == m_vertices.end() ? -1 : vertex->second.cost;
}

void cConnectivityGraph::SetVertexCost(const tVertexPosition& key, int cost)
{
  const auto vertex = m_vertices.find(key);
  if (vertex != m_vertices.end())
    vertex->second.cost = cost;
}

int cConnectivityGraph::GetEdgeWeight(const tVertexPosition& a, const tVertexPosition& b) const
{
  const cEdge* edge = FindEdge(a, b);
  if (!edge)
    return -1;
  if (edge->wires.empty())
    return 0;
  double shortest = -1;
  for (const oAny* object : edge->wires) {
    const double length = object->ToWire()->GetLength();
    if (shortest < 0 || length < shortest)
      shortest = length;
  }
  return int(shortest);
}

std::vector<tVertexPosition> cConnectivityGraph::FindPath(const tVertexPosition& start, const cGoalTest& goal,
                                                          const cEstimate& estimate) const
{
  std::vector<tVertexPosition> path;
  if (!m_vertices.count(start))
    return path;
  struct tState {
    uint32_t distance = std::numeric_limits<uint32_t>::max();
    bool closed = false;
    bool hasPrevious = false;
    tVertexPosition previous;
  };
  std::unordered_map<tVertexPosition, tState, tVertexPositionHash> states;
  using tEntry = std::pair<uint64_t, tVertexPosition>;
  const auto later = [](const tEntry& a, const tEntry& b) { return a.first > b.first; };
  std::priority_queue<tEntry, std::vector<tEntry>, decltype(later)> queue(later);
  states[start].distance = 0;
  queue.push({0, start});
  while (!queue.empty()) {
    const tVertexPosition q = queue.top().second;
    queue.pop();
    tState& current = states[q];
    if (current.closed)
      continue;
    current.closed = true;
    if (goal(q)) {
      for (tVertexPosition at = q;;) {
        path.push_back(at);
        const tState& state = states[at];
        if (!state.hasPrevious)
          break;
        at = state.previous;
      }
      std::reverse(path.begin(), path.end());
      return path;
    }
    const uint32_t reached = current.distance;
    const auto vertex = m_vertices.find(q);
    for (const cEdge* edge : vertex->second.edges) {
      const tVertexPosition m = edge->from == q ? edge->to : edge->from;
      tState& next = states[m];
      if (next.closed)
        continue;
      const int weight = std::max(0, GetEdgeWeight(q, m));
      const uint32_t tentative = uint32_t(std::max(0, GetVertexCost(m))) + uint32_t(weight) + reached;
      if (tentative < next.distance) {
        next.distance = tentative;
        next.previous = q;
        next.hasPrevious = true;
        queue.push({uint64_t(tentative) + estimate(m), m});
      }
    }
  }
  return path;
}

std::vector<tVertexPosition> cConnectivityGraph::FindShortestPath(const tVertexPosition& start,
                                                                  const cGoalTest& goal) const
{
  return FindPath(start, goal, [](const tVertexPosition&) { return uint32_t(0); });
}
