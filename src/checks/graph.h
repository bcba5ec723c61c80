// A generic directed graph keyed by any hashable value, with a weight on every vertex
// and edge and a data pointer on every edge. Walks follow edges in both directions; the
// direction is kept only so that copies and extracts reproduce the edges as they were.
// The connectivity graph of a signal is one instance, the layer graph of a single point
// another.
#pragma once

#include <algorithm>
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

// Objects of one graph handed out from chunks of sixteen: the addresses stay put while
// the graph lives, and a graph of a few dozen vertices costs a few allocations instead
// of one per vertex and edge. Freed objects are reset and used again.
template <class T>
class tGraphPool
{
public:
  T* New()
  {
    if (!m_free.empty()) {
      T* object = m_free.back();
      m_free.pop_back();
      return object;
    }
    if (m_chunks.empty() || m_used == kChunk) {
      m_chunks.push_back(std::make_unique<T[]>(kChunk));
      m_used = 0;
    }
    return &m_chunks.back()[m_used++];
  }
  void Delete(T* object)
  {
    *object = T();
    m_free.push_back(object);
  }
  void Clear()
  {
    m_chunks.clear();
    m_free.clear();
    m_used = 0;
  }

private:
  // A pad or a through via brings sixteen vertices and fifteen layer steps, and they
  // make most of a board's graphs: chunks of their size leave next to nothing unused,
  // where chunks that doubled left up to half of the last one empty in every signal.
  static constexpr std::size_t kChunk = 16;
  std::vector<std::unique_ptr<T[]>> m_chunks;
  std::vector<T*> m_free;
  std::size_t m_used = 0;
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
    tData data{};
    tWeight weight{};
    uint32_t index = 0;  // place in the graph's edge list

    tEdgeRecord Record() const { return tEdgeRecord{from->key, to->key, weight, data}; }
  };

  // The edges at one vertex. Most vertices have one to three, kept inside the vertex;
  // more move to the heap, whose pointer takes the place of the inner ones. An edge from
  // a vertex to itself is listed once.
  class tEdgeList
  {
  public:
    tEdgeList() = default;
    tEdgeList(const tEdgeList&) = delete;
    tEdgeList& operator=(const tEdgeList&) = delete;
    tEdgeList(tEdgeList&& other) noexcept { TakeFrom(other); }
    tEdgeList& operator=(tEdgeList&& other) noexcept
    {
      if (this != &other) {
        Release();
        TakeFrom(other);
      }
      return *this;
    }
    ~tEdgeList() { Release(); }

    cEdge* const* begin() const { return Data(); }
    cEdge* const* end() const { return Data() + m_size; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    cEdge* front() const { return Data()[0]; }
    void push_back(cEdge* edge)
    {
      if (m_size == m_capacity) {
        const uint32_t capacity = m_capacity * 2;
        const uint32_t size = m_size;
        cEdge** grown = new cEdge*[capacity];
        std::copy(begin(), end(), grown);
        Release();
        m_heap = grown;
        m_capacity = capacity;
        m_size = size;
      }
      Data()[m_size++] = edge;
    }
    void erase(const cEdge* edge)
    {
      cEdge** data = Data();
      for (uint32_t i = 0; i < m_size; ++i)
        if (data[i] == edge) {
          std::copy(data + i + 1, data + m_size, data + i);
          --m_size;
          return;
        }
    }

  private:
    static constexpr uint32_t kInline = 3;
    bool OnHeap() const { return m_capacity > kInline; }
    cEdge** Data() { return OnHeap() ? m_heap : m_inline; }
    cEdge* const* Data() const { return OnHeap() ? m_heap : m_inline; }
    void Release()
    {
      if (OnHeap())
        delete[] m_heap;
      m_capacity = kInline;
      m_size = 0;
    }
    // Leaves the other list empty, with its inner room.
    void TakeFrom(tEdgeList& other)
    {
      if (other.OnHeap())
        m_heap = other.m_heap;
      else
        std::copy(other.m_inline, other.m_inline + other.m_size, m_inline);
      m_size = other.m_size;
      m_capacity = other.m_capacity;
      other.m_size = 0;
      other.m_capacity = kInline;
    }
    union {
      cEdge* m_inline[kInline] = {};
      cEdge** m_heap;
    };
    uint32_t m_size = 0;
    uint32_t m_capacity = kInline;
  };

  // A vertex knows the edges that touch it; whether an edge comes in or goes out is
  // told by the edge's ends.
  struct cGraphVertex {
    tKey key{};
    tWeight weight{};
    tEdgeList incident;

    std::vector<cEdge*> Incoming() const
    {
      std::vector<cEdge*> list;
      for (cEdge* edge : incident)
        if (edge->to == this)
          list.push_back(edge);
      return list;
    }
    std::vector<cEdge*> Outgoing() const
    {
      std::vector<cEdge*> list;
      for (cEdge* edge : incident)
        if (edge->from == this)
          list.push_back(edge);
      return list;
    }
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
    if (cGraphVertex* existing = Vertex(key)) {
      existing->weight = weight;
      return;
    }
    cGraphVertex* vertex = m_vertexPool.New();
    vertex->key = key;
    vertex->weight = weight;
    InsertSlot(vertex);
  }

  // Joins two existing vertices. When they are joined already, in either direction, only
  // the weight changes and the edge keeps its data.
  void AddEdge(const tKey& fromKey, const tKey& toKey, tWeight weight, tData data)
  {
    if (cEdge* edge = FindEdgeInternal(fromKey, toKey, false)) {
      edge->weight = weight;
      Invalidate();
      return;
    }
    cGraphVertex* from = Vertex(fromKey);
    cGraphVertex* to = Vertex(toKey);
    if (!from || !to)
      return;
    Invalidate();
    cEdge* edge = m_edgePool.New();
    edge->from = from;
    edge->to = to;
    edge->weight = weight;
    edge->data = data;
    edge->index = uint32_t(m_edges.size());
    if (m_edges.empty())
      m_edges.reserve(16);
    m_edges.push_back(edge);
    from->incident.push_back(edge);
    if (to != from)
      to->incident.push_back(edge);
  }

  bool FindEdge(const tKey& fromKey, const tKey& toKey, tEdgeRecord& record, bool directedOnly = false) const
  {
    const cEdge* edge = FindEdgeInternal(fromKey, toKey, directedOnly);
    if (!edge)
      return false;
    record = edge->Record();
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
        DeleteVertex(from);
      if (!(toKey == fromKey) && to->incident.empty())
        DeleteVertex(to);
    }
  }

  void RemoveVertex(const tKey& key, bool onlyIfIsolated = false)
  {
    cGraphVertex* vertex = Vertex(key);
    if (!vertex || (onlyIfIsolated && !vertex->incident.empty()))
      return;
    Invalidate();
    while (!vertex->incident.empty())
      DeleteEdge(vertex->incident.front());
    DeleteVertex(vertex);
  }

  // The records of the edges at the vertex; null when it is missing or has none.
  std::unique_ptr<std::vector<tEdgeRecord>> GetIncidentEdges(const tKey& key) const
  {
    const cGraphVertex* vertex = Vertex(key);
    if (!vertex || vertex->incident.empty())
      return nullptr;
    auto list = std::make_unique<std::vector<tEdgeRecord>>();
    for (const cEdge* edge : vertex->incident)
      list->push_back(edge->Record());
    return list;
  }

  // Each edge's data, without a list of its own: a destructor calls it, and one that
  // allocates ends the program when memory is out.
  template <typename tVisit>
  void VisitEdgeData(tVisit&& visit) const
  {
    for (const cEdge* edge : m_edges)
      visit(edge->data);
  }

  std::vector<tEdgeRecord> GetAllEdges() const
  {
    std::vector<tEdgeRecord> list;
    list.reserve(m_edges.size());
    for (const cEdge* edge : m_edges)
      list.push_back(edge->Record());
    return list;
  }

  std::vector<tKey> GetAllPositions() const
  {
    std::vector<tKey> list;
    list.reserve(m_vertexCount);
    for (const cGraphVertex* vertex : m_slots)
      if (vertex)
        list.push_back(vertex->key);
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

  // Overwrites the weight of the edge between the two vertices, whichever way it runs;
  // false when they are not joined.
  bool SetEdgeWeight(const tKey& keyA, const tKey& keyB, tWeight weight)
  {
    cEdge* edge = FindEdgeInternal(keyA, keyB, false);
    if (!edge)
      return false;
    Invalidate();
    edge->weight = weight;
    return true;
  }
  void SetAllEdgeWeights(tWeight weight)
  {
    Invalidate();
    for (cEdge* edge : m_edges)
      edge->weight = weight;
  }

  bool HasVertex(const tKey& key) const { return Vertex(key) != nullptr; }
  const cGraphVertex* FindVertex(const tKey& key) const { return Vertex(key); }
  tWeight GetVertexWeight(const tKey& key) const
  {
    const cGraphVertex* vertex = Vertex(key);
    return vertex ? vertex->weight : tWeight{};
  }
  std::size_t VertexCount() const { return m_vertexCount; }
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
      for (const cGraphVertex* vertex : m_slots) {
        if (!vertex || held.count(vertex))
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
    m_edges.clear();
    m_slots.clear();
    m_vertexCount = 0;
    m_edgePool.Clear();
    m_vertexPool.Clear();
  }

  // Copies the vertices and edges of another graph; the edges keep their data pointers.
  void CopyGraph(const cGraph& other)
  {
    Invalidate();
    for (const cGraphVertex* vertex : other.m_slots)
      if (vertex)
        AddVertex(vertex->key, vertex->weight);
    for (const cEdge* edge : other.m_edges)
      AddEdge(edge->from->key, edge->to->key, edge->weight, edge->data);
  }

  cGraphVertex* Vertex(const tKey& key) const
  {
    if (m_slots.empty())
      return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = Slot(key);; slot = (slot + 1) & mask) {
      cGraphVertex* vertex = m_slots[slot];
      if (!vertex || vertex->key == key)
        return vertex;
    }
  }

  cEdge* FindEdgeInternal(const tKey& fromKey, const tKey& toKey, bool directedOnly) const
  {
    const cGraphVertex* from = Vertex(fromKey);
    const cGraphVertex* to = Vertex(toKey);
    if (!from || !to)
      return nullptr;
    for (cEdge* edge : from->incident)
      if (edge->from == from && edge->to == to)
        return edge;
    if (!directedOnly)
      for (cEdge* edge : from->incident)
        if (edge->to == from && edge->from == to)
          return edge;
    return nullptr;
  }

  void DeleteEdge(cEdge* edge)
  {
    Invalidate();
    edge->from->incident.erase(edge);
    if (edge->to != edge->from)
      edge->to->incident.erase(edge);
    cEdge* last = m_edges.back();
    m_edges[edge->index] = last;
    last->index = edge->index;
    m_edges.pop_back();
    m_edgePool.Delete(edge);
  }

  // The vertex map is an open-addressed table of pointers into the vertex pool, probed
  // linearly from a Fibonacci hash of the key and kept at most three quarters full.
  std::size_t Slot(const tKey& key) const
  {
    const uint64_t hash = uint64_t(tKeyHash()(key)) * 0x9E3779B97F4A7C15ull;
    return std::size_t(hash >> (64 - m_slotBits));
  }
  void InsertSlot(cGraphVertex* vertex)
  {
    if ((m_vertexCount + 1) * 4 > m_slots.size() * 3) {
      std::vector<cGraphVertex*> old;
      old.swap(m_slots);
      m_slotBits = old.empty() ? 5 : m_slotBits + 1;
      m_slots.assign(std::size_t(1) << m_slotBits, nullptr);
      for (cGraphVertex* moved : old)
        if (moved)
          PlaceInSlot(moved);
    }
    PlaceInSlot(vertex);
    ++m_vertexCount;
  }
  void PlaceInSlot(cGraphVertex* vertex)
  {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = Slot(vertex->key);
    while (m_slots[slot])
      slot = (slot + 1) & mask;
    m_slots[slot] = vertex;
  }
  // Takes an edgeless vertex out; the entries after it in its probe run move back so
  // that no run is broken.
  void DeleteVertex(cGraphVertex* vertex)
  {
    Invalidate();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Slot(vertex->key);
    while (m_slots[hole] != vertex)
      hole = (hole + 1) & mask;
    m_slots[hole] = nullptr;
    for (std::size_t next = (hole + 1) & mask; m_slots[next]; next = (next + 1) & mask) {
      const std::size_t home = Slot(m_slots[next]->key);
      // The entry may fill the hole unless its home lies cyclically after the hole and
      // not after the entry itself.
      const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
      if (!stays) {
        m_slots[hole] = m_slots[next];
        m_slots[next] = nullptr;
        hole = next;
      }
    }
    --m_vertexCount;
    m_vertexPool.Delete(vertex);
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

  std::vector<cGraphVertex*> m_slots;
  unsigned m_slotBits = 0;
  std::size_t m_vertexCount = 0;
  std::vector<cEdge*> m_edges;
  tGraphPool<cGraphVertex> m_vertexPool;
  tGraphPool<cEdge> m_edgePool;
  mutable uint32_t m_cacheValid = 0;
  mutable std::vector<std::unique_ptr<cGraph>> m_components;
};
