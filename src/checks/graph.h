// A generic directed graph keyed by any hashable value, with a weight on every vertex
// and edge and a data pointer on every edge. Walks follow edges in both directions; the
// direction is kept only so that copies and extracts reproduce the edges as they were.
// The connectivity graph of a signal is one instance, the layer graph of a single point
// another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// 64-bit FNV-1a over the bytes of a small key (a pointer or a layer number).
template <class tKey>
struct tFnv1aHash {
  std::size_t operator()(const tKey& key) const
  {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&key);
    uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < sizeof(tKey); ++i) {
      hash ^= bytes[i];
      hash *= 1099511628211ull;
    }
    return std::size_t(hash);
  }
};

template <class tKey, class tData, class tWeight, class tKeyHash = std::hash<tKey>>
class cGraph
{
public:
  // What edge queries hand out: copies of the ends' keys and the weight, and the edge's
  // data pointer (which may be null).
  struct tEdgeRecord {
    tKey from{};
    tKey to{};
    tWeight weight{};
    tData data{};
  };

  struct cGraphVertex;
  struct cEdge {
    cGraphVertex* from = nullptr;
    cGraphVertex* to = nullptr;
    tWeight weight{};
    tEdgeRecord record;
    tData data{};
  };
  using tEdgeSet = std::unordered_set<cEdge*, tFnv1aHash<cEdge*>>;
  struct cGraphVertex {
    tKey key{};
    tWeight weight{};
    tEdgeSet incoming;
    tEdgeSet outgoing;
    tEdgeSet incident;
  };

  using tKeyTest = std::function<bool(const tKey&)>;
  using tPath = std::vector<tKey>;

  // Bits of the cache-valid flags; every change of vertices or edges clears them all.
  enum : uint32_t { kComponentsValid = 1u };

  cGraph() = default;
  cGraph(const cGraph& other) { CopyGraph(other); }
  cGraph& operator=(const cGraph& other)
  {
    if (this != &other) {
      Clear();
      CopyGraph(other);
    }
    return *this;
  }
  virtual ~cGraph() { Clear(); }

  // Creates the vertex, or gives an existing one the new weight.
  void AddVertex(const tKey& key, tWeight weight)
  {
    Invalidate();
    auto found = m_vertices.find(key);
    if (found != m_vertices.end()) {
      found->second.weight = weight;
      return;
    }
    cGraphVertex& vertex = m_vertices[key];
    vertex.key = key;
    vertex.weight = weight;
  }

  // Joins two existing vertices. When they are joined already, in either direction, only
  // the weight changes and the edge keeps its data.
  void AddEdge(const tKey& fromKey, const tKey& toKey, tWeight weight, tData data)
  {
    if (cEdge* edge = FindEdgeInternal(fromKey, toKey, false)) {
      edge->weight = weight;
      edge->record.weight = weight;
      Invalidate();
      return;
    }
    cGraphVertex* from = Vertex(fromKey);
    cGraphVertex* to = Vertex(toKey);
    if (!from || !to)
      return;
    Invalidate();
    cEdge* edge = new cEdge;
    edge->from = from;
    edge->to = to;
    edge->weight = weight;
    edge->data = data;
    edge->record = tEdgeRecord{fromKey, toKey, weight, data};
    m_edges.insert(edge);
    from->outgoing.insert(edge);
    from->incident.insert(edge);
    to->incoming.insert(edge);
    to->incident.insert(edge);
  }

  bool FindEdge(const tKey& fromKey, const tKey& toKey, tEdgeRecord& record, bool directedOnly = false) const
  {
    const cEdge* edge = FindEdgeInternal(fromKey, toKey, directedOnly);
    if (!edge)
      return false;
    record = edge->record;
    return true;
  }

  // Deletes the edge between the two vertices in whichever direction it runs; its data
  // is the caller's.
  void RemoveEdge(const tKey& keyA, const tKey& keyB, bool dropIsolatedEnds = false)
  {
    cEdge* edge = FindEdgeInternal(keyA, keyB, false);
    if (!edge)
      return;
    cGraphVertex* from = edge->from;
    cGraphVertex* to = edge->to;
    DeleteEdge(edge);
    if (dropIsolatedEnds) {
      const tKey fromKey = from->key;
      const tKey toKey = to->key;
      if (from->incident.empty())
        m_vertices.erase(fromKey);
      if (!(toKey == fromKey) && m_vertices.count(toKey) && to->incident.empty())
        m_vertices.erase(toKey);
    }
  }

  void RemoveVertex(const tKey& key, bool onlyIfIsolated = false)
  {
    cGraphVertex* vertex = Vertex(key);
    if (!vertex || (onlyIfIsolated && !vertex->incident.empty()))
      return;
    Invalidate();
    while (!vertex->incident.empty())
      DeleteEdge(*vertex->incident.begin());
    m_vertices.erase(key);
  }

  // The records of the edges at the vertex; null when it is missing or has none.
  std::unique_ptr<std::vector<tEdgeRecord>> GetIncidentEdges(const tKey& key) const
  {
    const cGraphVertex* vertex = Vertex(key);
    if (!vertex || vertex->incident.empty())
      return nullptr;
    auto list = std::make_unique<std::vector<tEdgeRecord>>();
    for (const cEdge* edge : vertex->incident)
      list->push_back(edge->record);
    return list;
  }

  std::vector<tEdgeRecord> GetAllEdges() const
  {
    std::vector<tEdgeRecord> list;
    list.reserve(m_edges.size());
    for (const cEdge* edge : m_edges)
      list.push_back(edge->record);
    return list;
  }

  std::vector<tKey> GetAllPositions() const
  {
    std::vector<tKey> list;
    list.reserve(m_vertices.size());
    for (const auto& entry : m_vertices)
      list.push_back(entry.first);
    return list;
  }

  // The vertex at the other end of every edge at the vertex; a neighbour joined by two
  // edges comes twice.
  static std::vector<cGraphVertex*> GetNeighbours(const cGraphVertex& vertex)
  {
    std::vector<cGraphVertex*> list;
    list.reserve(vertex.incident.size());
    for (const cEdge* edge : vertex.incident)
      list.push_back(edge->from == &vertex ? edge->to : edge->from);
    return list;
  }

  bool HasVertex(const tKey& key) const { return m_vertices.count(key) != 0; }
  const cGraphVertex* FindVertex(const tKey& key) const { return Vertex(key); }
  tWeight GetVertexWeight(const tKey& key) const
  {
    const cGraphVertex* vertex = Vertex(key);
    return vertex ? vertex->weight : tWeight{};
  }
  std::size_t VertexCount() const { return m_vertices.size(); }
  std::size_t EdgeCount() const { return m_edges.size(); }

  // The part of the graph reachable from the start; a vertex that passes the stop test is
  // taken in, but the walk goes no further through it.
  std::unique_ptr<cGraph> ExtractSubgraph(const tKey& startKey, const tKeyTest& stopTest) const
  {
    auto result = std::make_unique<cGraph>();
    const cGraphVertex* start = Vertex(startKey);
    if (!start)
      return result;
    result->AddVertex(start->key, start->weight);
    std::vector<const cGraphVertex*> stack;
    if (!stopTest || !stopTest(start->key))
      stack.push_back(start);
    std::unordered_set<const cEdge*, tFnv1aHash<const cEdge*>> handled;
    Walk(*result, stack, handled, stopTest, nullptr);
    return result;
  }

  // Every simple path from the start to the target that the search settles on (the last
  // vertex passing the test that it meets), each from the start to the target. Both the
  // search and the assembly of the paths keep their own stacks: a long track of short
  // wires is thousands of vertices deep and must not exhaust the thread's stack.
  std::vector<tPath> FindAllPaths(const tKey& startKey, const tKeyTest& targetTest) const
  {
    std::vector<tPath> paths;
    const cGraphVertex* start = Vertex(startKey);
    if (!start)
      return paths;

    using tVertexSet = std::unordered_set<const cGraphVertex*, tFnv1aHash<const cGraphVertex*>>;
    std::unordered_map<const cGraphVertex*, std::vector<const cGraphVertex*>, tFnv1aHash<const cGraphVertex*>>
      predecessors;
    tVertexSet visited;
    const cGraphVertex* target = nullptr;

    struct tSearchFrame {
      const cGraphVertex* vertex;
      std::vector<cGraphVertex*> neighbours;
      std::size_t next;
    };
    std::vector<tSearchFrame> search;
    auto enter = [&](const cGraphVertex* vertex) {
      visited.insert(vertex);
      if (targetTest && targetTest(vertex->key)) {
        target = vertex;
        return;
      }
      search.push_back(tSearchFrame{vertex, GetNeighbours(*vertex), 0});
    };
    enter(start);
    while (!search.empty()) {
      tSearchFrame& frame = search.back();
      if (frame.next == frame.neighbours.size()) {
        search.pop_back();
        continue;
      }
      const cGraphVertex* neighbour = frame.neighbours[frame.next++];
      predecessors[neighbour].push_back(frame.vertex);
      if (!visited.count(neighbour))
        enter(neighbour);  // may reallocate the stack: the frame is not used after this
    }
    if (!target)
      return paths;

    // The path grows from the target towards the start; each frame remembers which
    // predecessor of its vertex comes next.
    std::vector<const cGraphVertex*> path{target};
    tVertexSet onPath{target};
    std::vector<std::size_t> nextPredecessor{0};
    static const std::vector<const cGraphVertex*> kNone;
    while (!nextPredecessor.empty()) {
      const cGraphVertex* first = path.back();
      auto found = predecessors.find(first);
      const std::vector<const cGraphVertex*>& before = found == predecessors.end() ? kNone : found->second;
      std::size_t& next = nextPredecessor.back();
      if (next == before.size()) {
        nextPredecessor.pop_back();
        onPath.erase(first);
        path.pop_back();
        continue;
      }
      const cGraphVertex* predecessor = before[next++];
      if (onPath.count(predecessor))
        continue;
      if (predecessor == start) {
        tPath keys;
        keys.reserve(path.size() + 1);
        keys.push_back(start->key);
        for (auto it = path.rbegin(); it != path.rend(); ++it)
          keys.push_back((*it)->key);
        paths.push_back(std::move(keys));
        continue;
      }
      path.push_back(predecessor);
      onPath.insert(predecessor);
      nextPredecessor.push_back(0);
    }
    return paths;
  }

  // The connected components as graphs of their own. They belong to this graph's cache
  // and live until the next change of the graph or its end.
  std::vector<const cGraph*> GetConnectedComponents() const
  {
    if (!(m_cacheValid & kComponentsValid)) {
      m_components.clear();
      std::unordered_set<const cGraphVertex*, tFnv1aHash<const cGraphVertex*>> held;
      std::unordered_set<const cEdge*, tFnv1aHash<const cEdge*>> handled;
      for (const auto& entry : m_vertices) {
        const cGraphVertex* vertex = &entry.second;
        if (held.count(vertex))
          continue;
        auto component = std::make_unique<cGraph>();
        component->AddVertex(vertex->key, vertex->weight);
        std::vector<const cGraphVertex*> stack{vertex};
        Walk(*component, stack, handled, tKeyTest(), &held);
        m_components.push_back(std::move(component));
      }
      m_cacheValid |= kComponentsValid;
    }
    std::vector<const cGraph*> list;
    list.reserve(m_components.size());
    for (const auto& component : m_components)
      list.push_back(component.get());
    return list;
  }

  uint32_t CacheFlags() const { return m_cacheValid; }

protected:
  // Empties the graph of vertices and edges (edge data is not the graph's to delete).
  void Clear()
  {
    Invalidate();
    for (cEdge* edge : m_edges)
      delete edge;
    m_edges.clear();
    m_vertices.clear();
  }

  // Copies the vertices and edges of another graph; the edges keep their data pointers.
  void CopyGraph(const cGraph& other)
  {
    Invalidate();
    for (const auto& entry : other.m_vertices)
      AddVertex(entry.first, entry.second.weight);
    for (const cEdge* edge : other.m_edges)
      AddEdge(edge->from->key, edge->to->key, edge->weight, edge->data);
  }

  cGraphVertex* Vertex(const tKey& key)
  {
    auto found = m_vertices.find(key);
    return found == m_vertices.end() ? nullptr : &found->second;
  }
  const cGraphVertex* Vertex(const tKey& key) const
  {
    auto found = m_vertices.find(key);
    return found == m_vertices.end() ? nullptr : &found->second;
  }

  cEdge* FindEdgeInternal(const tKey& fromKey, const tKey& toKey, bool directedOnly) const
  {
    const cGraphVertex* from = Vertex(fromKey);
    const cGraphVertex* to = Vertex(toKey);
    if (!from || !to)
      return nullptr;
    for (cEdge* edge : from->outgoing)
      if (edge->to == to)
        return edge;
    if (!directedOnly)
      for (cEdge* edge : from->incoming)
        if (edge->from == to)
          return edge;
    return nullptr;
  }

  void DeleteEdge(cEdge* edge)
  {
    Invalidate();
    edge->from->outgoing.erase(edge);
    edge->from->incident.erase(edge);
    edge->to->incoming.erase(edge);
    edge->to->incident.erase(edge);
    m_edges.erase(edge);
    delete edge;
  }

  void Invalidate() const
  {
    m_cacheValid = 0;
    m_components.clear();
  }

private:
  // The walk shared by extraction and components: pops the vertex last pushed, copies
  // each of its edges not handled before into the result and pushes the far end unless
  // the stop test holds for it.
  void Walk(cGraph& result, std::vector<const cGraphVertex*>& stack,
            std::unordered_set<const cEdge*, tFnv1aHash<const cEdge*>>& handled, const tKeyTest& stopTest,
            std::unordered_set<const cGraphVertex*, tFnv1aHash<const cGraphVertex*>>* held) const
  {
    while (!stack.empty()) {
      const cGraphVertex* vertex = stack.back();
      stack.pop_back();
      if (held)
        held->insert(vertex);
      for (const cEdge* edge : vertex->incident) {
        if (!handled.insert(edge).second)
          continue;
        const cGraphVertex* other = edge->from == vertex ? edge->to : edge->from;
        result.AddVertex(other->key, other->weight);
        result.AddEdge(edge->from->key, edge->to->key, edge->weight, edge->data);
        if (!stopTest || !stopTest(other->key))
          stack.push_back(other);
      }
    }
  }

  std::unordered_map<tKey, cGraphVertex, tKeyHash> m_vertices;
  tEdgeSet m_edges;
  mutable uint32_t m_cacheValid = 0;
  mutable std::vector<std::unique_ptr<cGraph>> m_components;
};
