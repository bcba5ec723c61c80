// The graph the two graph routers search: vertices where a route may turn, change
// layer or end, edges for the free passages between them; and the small graph of the
// escape router's satisfiability phase.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

class cBgaViaType;
class cConnectivityVertex;
class cSignalPart;
class WorkEdge;
class WorkVertex;
class cRouterGraph;
class cRouterVertex;

class cConnectivityEdge;
class cRouteVariant;
class cWirePath;

// A route passing a router edge at one of its ends, and where its wire path ends there.
struct cRouterVertexRef {
  cRouteVariant* variant;
  WorkVertex* vertex;
  int32_t x, y;
  // Set once a wire path has written x and y.
  uint8_t placed = 0;
};

class cRouterEdge
{
public:
  cRouterEdge(cRouterVertex* vertex1, cRouterVertex* vertex2) : vertex1(vertex1), vertex2(vertex2) {}
  // Frees its wire paths.
  ~cRouterEdge();
  cRouterEdge(const cRouterEdge&) = delete;
  cRouterEdge& operator=(const cRouterEdge&) = delete;

  std::list<cRouterVertexRef>& VRef1() { return m_vRef1; }
  std::list<cRouterVertexRef>& VRef2() { return m_vRef2; }
  const std::list<cRouterVertexRef>& VRef1() const { return m_vRef1; }
  const std::list<cRouterVertexRef>& VRef2() const { return m_vRef2; }
  cRouterVertex* OtherEnd(const cRouterVertex* end) const { return end == vertex1 ? vertex2 : vertex1; }
  // Another route fits while fewer than the narrowest corridor's capacity pass.
  bool CanTakeRoute() const { return static_cast<int64_t>(m_vRef1.size()) < minCapacity; }
  // To standard output, in board units and millimetres.
  void DebugPrint() const;

  cRouterVertex* vertex1;
  cRouterVertex* vertex2;
  int32_t visitMark = 0;
  // From vertex1 to vertex2; not owned.
  std::vector<cConnectivityEdge*> chain;
  // Owned.
  std::vector<cWirePath*> wirePaths;
  double length = 0;
  int32_t minCapacity = INT32_MAX;
  int32_t minFreeWidth = INT32_MAX;
  // Only the escape router's via edges.
  uint8_t viaEdge = 0;
  // Place in the graph's edge list: the list only grows, so creation order is list order.
  int32_t order = 0;
  // One signal's local search: set to the search's stamp once the edge was judged, and
  // whether it then got slots. Stamps of other searches mean "not seen yet".
  uint32_t searchStamp = 0;
  uint8_t searchSlotted = 0;
  // Noted by the graph while it is its entered epoch (see cRouterGraph::NoteEntered).
  uint32_t enteredEpoch = 0;

private:
  std::list<cRouterVertexRef> m_vRef1;
  std::list<cRouterVertexRef> m_vRef2;
};

class cRouterVertex
{
public:
  cRouterVertex(cRouterGraph* graph, cConnectivityVertex* connectivityVertex, cSignalPart* terminal)
      : graph(graph), connectivityVertex(connectivityVertex), terminal(terminal)
  {
  }
  virtual ~cRouterVertex() = default;
  cRouterVertex(const cRouterVertex&) = delete;
  cRouterVertex& operator=(const cRouterVertex&) = delete;

  virtual bool IsVia() const { return false; }

  cRouterGraph* graph;
  // Null for via and terminal vertices: their position is their own.
  cConnectivityVertex* connectivityVertex;
  // Not owned: the graph deletes the edges.
  std::vector<cRouterEdge*> edges;
  // By direction angle.
  std::multimap<double, cRouterEdge*> edgeMap;
  std::vector<WorkEdge*> workEdges;
  // Not 0 where the signal being routed may pass.
  int32_t usabilityMark = 0;
  cSignalPart* terminal;
  int32_t capacity = 0;
  // Place in the graph's vertex list (see cRouterEdge::order).
  int32_t order = 0;
  // One signal's local search, each valid while its stamp is the search's: the terminal
  // mark the run's signals give the vertex, the usability taken before the search added
  // anything here, and whether the vertex's joints are made.
  uint32_t terminalStamp = 0;
  int32_t terminalMark = 0;
  uint32_t markStamp = 0;
  int32_t searchMark = 0;
  uint32_t jointStamp = 0;
  // The search's own terminal; met by the search's reach test.
  uint32_t ownStamp = 0;
  uint32_t reachStamp = 0;
  uint32_t enteredEpoch = 0;
};

class cViaRouterVertex : public cRouterVertex
{
public:
  cViaRouterVertex(cRouterGraph* graph, cBgaViaType* viaType, int32_t row, int32_t column, int32_t x, int32_t y)
      : cRouterVertex(graph, nullptr, nullptr), viaType(viaType), row(row), column(column), x(x), y(y)
  {
  }

  bool IsVia() const override { return true; }

  cBgaViaType* viaType;
  int32_t row;
  int32_t column;
  int32_t x;
  int32_t y;
};

class cRouterGraph
{
public:
  cRouterGraph() = default;
  virtual ~cRouterGraph();
  cRouterGraph(const cRouterGraph&) = delete;
  cRouterGraph& operator=(const cRouterGraph&) = delete;

  cRouterVertex* AddRouterVertex(cConnectivityVertex* connectivityVertex, cSignalPart* terminal);
  // Never looks for an edge that joins the two already.
  cRouterEdge* AddRouterEdge(cRouterVertex* vertex1, cRouterVertex* vertex2);
  void Clear();
  void ResetEdgeMarks();
  void ResetVertexMarks();
  void ResetMarks()
  {
    ResetVertexMarks();
    ResetEdgeMarks();
  }

  const std::list<cRouterEdge*>& Edges() const { return m_edges; }
  const std::list<cRouterVertex*>& Vertices() const { return m_vertices; }
  // A stamp no search of this graph has used yet.
  uint32_t NextSearchStamp() { return ++m_searchStamp; }

  // The places the work graph builders entered references into (route references of
  // edges, work edges of vertices) since the graph was last emptied of them. Nothing else
  // enters references, so emptying these empties the graph of them.
  void NoteEntered(cRouterEdge* edge);
  void NoteEntered(cRouterVertex* vertex);
  void ResetEntered();
  // After every reference was removed by other means.
  void ForgetEntered();
  // Router edges whose references the routing found inconsistent, by list order; they are
  // checked again after every signal routed.
  std::map<int32_t, cRouterEdge*>& Suspects() { return m_suspects; }

protected:
  cRouterVertex* Adopt(cRouterVertex* vertex);

  std::list<cRouterEdge*> m_edges;
  std::list<cRouterVertex*> m_vertices;
  uint32_t m_searchStamp = 0;
  uint32_t m_enteredEpoch = 1;
  std::vector<cRouterEdge*> m_enteredEdges;
  std::vector<cRouterVertex*> m_enteredVertices;
  std::map<int32_t, cRouterEdge*> m_suspects;
};

class cBGARouterGraph : public cRouterGraph
{
public:
  cViaRouterVertex* AddViaVertex(cBgaViaType* viaType, int32_t row, int32_t column, int32_t x, int32_t y);
};

// ---- the graph of the satisfiability phase

struct cSGraph;
struct cSEdge;

class cSVertex
{
public:
  cSVertex(cSGraph* graph, WorkVertex* workVertex) : graph(graph), workVertex(workVertex) {}
  virtual ~cSVertex() = default;
  cSVertex(const cSVertex&) = delete;
  cSVertex& operator=(const cSVertex&) = delete;

  cSGraph* graph;
  std::vector<cSEdge*> edges;
  WorkVertex* workVertex;
};

class cSTerminal : public cSVertex
{
public:
  using cSVertex::cSVertex;
  // Set for the terminals of the connection being encoded.
  uint8_t active = 0;
};

struct cSEdge {
  cSEdge(cSGraph* graph, cSVertex* a, cSVertex* b) : graph(graph), vertexA(a), vertexB(b) {}
  ~cSEdge() { delete[] variables; }
  cSEdge(const cSEdge&) = delete;
  cSEdge& operator=(const cSEdge&) = delete;

  // Replaces the solver variables by count fresh entries; false when memory runs out
  // (the edge then has none).
  bool SetVariableCount(int32_t count);

  cSGraph* graph;
  cSVertex* vertexA;
  cSVertex* vertexB;
  int32_t* variables = nullptr;
  int32_t variableCount = 0;
  int32_t usedVariable = 0;
  std::vector<WorkEdge*> workEdges;
};

struct cSGraph {
  explicit cSGraph(void* source = nullptr) : source(source) {}
  ~cSGraph();
  cSGraph(const cSGraph&) = delete;
  cSGraph& operator=(const cSGraph&) = delete;

  cSVertex* AddVertex(WorkVertex* workVertex);
  cSTerminal* AddTerminal(WorkVertex* workVertex);
  cSEdge* AddEdge(cSVertex* a, cSVertex* b);

  // The work graph item the graph was built from.
  void* source;
  std::vector<cSEdge*> edges;
  std::vector<cSVertex*> plainVertices;
  std::vector<cSTerminal*> terminals;
  // In creation order; not owned.
  std::vector<cSVertex*> allVertices;
};
