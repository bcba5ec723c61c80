/*
 * Builds and frees the router's graphs. Each graph owns the vertices and edges its Add methods
 * make, while vertices merely list the edges that meet them. Edges and vertices passed to
 * NoteEntered are listed once per epoch, so that ResetEntered can empty just those before
 * ForgetEntered starts the next epoch.
 */
#include "autorouter/arrgraph.h"

#include "autorouter/arvoronoi_wires.h"

#include <new>

cRouterEdge::~cRouterEdge()
{
  for (cWirePath* path : wirePaths)
    delete path;
}

cRouterGraph::~cRouterGraph() { Clear(); }

cRouterVertex* cRouterGraph::AddRouterVertex(cConnectivityVertex* connectivityVertex, cSignalPart* terminal)
{
  return Adopt(new cRouterVertex(this, connectivityVertex, terminal));
}

cRouterVertex* cRouterGraph::Adopt(cRouterVertex* vertex)
{
  // The order is the vertex's index in m_vertices, so it is taken before the push.
  vertex->order = int32_t(m_vertices.size());
  m_vertices.push_back(vertex);
  return vertex;
}

cRouterEdge* cRouterGraph::AddRouterEdge(cRouterVertex* vertex1, cRouterVertex* vertex2)
{
  auto* edge = new cRouterEdge(vertex1, vertex2);
  edge->order = int32_t(m_edges.size());
  vertex1->edges.push_back(edge);
  vertex2->edges.push_back(edge);
  m_edges.push_back(edge);
  return edge;
}

void cRouterGraph::NoteEntered(cRouterEdge* edge)
{
  // The epoch stamp marks an edge already listed, so repeated calls add it once.
  if (edge->enteredEpoch == m_enteredEpoch)
    return;
  edge->enteredEpoch = m_enteredEpoch;
  m_enteredEdges.push_back(edge);
}

void cRouterGraph::NoteEntered(cRouterVertex* vertex)
{
  if (vertex->enteredEpoch == m_enteredEpoch)
    return;
  vertex->enteredEpoch = m_enteredEpoch;
  m_enteredVertices.push_back(vertex);
}

void cRouterGraph::ResetEntered()
{
  // Only noted vertices and edges are emptied; work lists filled without NoteEntered would keep
  // their entries.
  for (cRouterVertex* vertex : m_enteredVertices)
    vertex->workEdges.clear();
  for (cRouterEdge* edge : m_enteredEdges) {
    edge->VRef1().clear();
    edge->VRef2().clear();
  }
  ForgetEntered();
}

void cRouterGraph::ForgetEntered()
{
  m_enteredEdges.clear();
  m_enteredVertices.clear();
  m_suspects.clear();
  // Outdates every stamp at once, with no walk over the graph.
  ++m_enteredEpoch;
}

void cRouterGraph::Clear()
{
  // The noted lists point to objects deleted below.
  ForgetEntered();
  // Vertices first: a vertex only drops its own lists, never the edges it lists.
  for (cRouterVertex* vertex : m_vertices)
    delete vertex;
  m_vertices.clear();
  for (cRouterEdge* edge : m_edges)
    delete edge;
  m_edges.clear();
}

void cRouterGraph::ResetEdgeMarks()
{
  for (cRouterEdge* edge : m_edges)
    edge->visitMark = 0;
}

void cRouterGraph::ResetVertexMarks()
{
  for (cRouterVertex* vertex : m_vertices)
    vertex->usabilityMark = 0;
}

cViaRouterVertex* cBGARouterGraph::AddViaVertex(cBgaViaType* viaType, int32_t row, int32_t column, int32_t x,
                                                 int32_t y)
{
  auto* vertex = new cViaRouterVertex(this, viaType, row, column, x, y);
  Adopt(vertex);
  return vertex;
}

bool cSEdge::SetVariableCount(int32_t count)
{
  // Old values are dropped, not carried over. A count of 0 or less leaves no array and succeeds; a
  // failed allocation leaves a null array with count 0 and returns false.
  delete[] variables;
  variables = nullptr;
  variableCount = 0;
  if (count <= 0)
    return true;
  // The empty parentheses set the new values to 0.
  variables = new (std::nothrow) int32_t[size_t(count)]();
  if (!variables)
    return false;
  variableCount = count;
  return true;
}

cSGraph::~cSGraph()
{
  // allVertices lists the same objects again, so deletion goes through the two separate lists
  // only.
  for (cSVertex* vertex : plainVertices)
    delete vertex;
  for (cSTerminal* terminal : terminals)
    delete terminal;
  for (cSEdge* edge : edges)
    delete edge;
}

cSVertex* cSGraph::AddVertex(WorkVertex* workVertex)
{
  auto* vertex = new cSVertex(this, workVertex);
  plainVertices.push_back(vertex);
  allVertices.push_back(vertex);
  return vertex;
}

cSTerminal* cSGraph::AddTerminal(WorkVertex* workVertex)
{
  auto* terminal = new cSTerminal(this, workVertex);
  terminals.push_back(terminal);
  allVertices.push_back(terminal);
  return terminal;
}

cSEdge* cSGraph::AddEdge(cSVertex* a, cSVertex* b)
{
  auto* edge = new cSEdge(this, a, b);
  a->edges.push_back(edge);
  b->edges.push_back(edge);
  edges.push_back(edge);
  return edge;
}
