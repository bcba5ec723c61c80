/*
 * Checks that a graph lists each added record where callers look for it, and that resetting marks
 * or clearing touches what it should. Each test builds its own graph on the stack, adds vertices
 * first because edges take their pointers, then compares the lists by address. The tests delete
 * nothing themselves, since the records belong to the graph.
 */
#include "autorouter/arrgraph.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int CountOf(const std::vector<cRouterEdge*>& edges, const cRouterEdge* edge)
{
  // Compares addresses, so a parallel edge between the same two vertices does not count as a
  // match.
  return int(std::count(edges.begin(), edges.end(), edge));
}

} // namespace

TEST(ArRouterGraph, EdgesAreNeverMergedAndListedAtBothEnds)
{
  cRouterGraph graph;
  cRouterVertex* a = graph.AddRouterVertex(nullptr, nullptr);
  cRouterVertex* b = graph.AddRouterVertex(nullptr, nullptr);
  cRouterVertex* c = graph.AddRouterVertex(nullptr, nullptr);
  cRouterEdge* first = graph.AddRouterEdge(a, b);
  cRouterEdge* second = graph.AddRouterEdge(a, b);
  // Here a is the second end, so its list must gain edges that arrive from either side.
  cRouterEdge* other = graph.AddRouterEdge(c, a);
  ASSERT_NE(first, second);
  EXPECT_EQ(a->edges, (std::vector<cRouterEdge*>{first, second, other})) << "in the order they were added";
  EXPECT_EQ(b->edges, (std::vector<cRouterEdge*>{first, second}));
  EXPECT_EQ(CountOf(c->edges, other), 1);
  // The graph holds three edges, although the vertex lists hold 3 + 2 + 1 = 6 entries, two per
  // edge.
  EXPECT_EQ(graph.Edges().size(), 3u);
  EXPECT_EQ(second->vertex1, a);
  EXPECT_EQ(second->vertex2, b);
  EXPECT_EQ(a->graph, &graph);
  EXPECT_FALSE(a->IsVia());
  EXPECT_TRUE(a->edgeMap.empty());
  EXPECT_EQ(a->capacity, 0);
}

TEST(ArRouterGraph, MarksResetSeparately)
{
  cRouterGraph graph;
  cRouterVertex* a = graph.AddRouterVertex(nullptr, nullptr);
  cRouterVertex* b = graph.AddRouterVertex(nullptr, nullptr);
  cRouterEdge* edge = graph.AddRouterEdge(a, b);
  a->usabilityMark = 3;
  // A negative mark shows that the reset also clears values below zero.
  b->usabilityMark = -1;
  edge->visitMark = 7;
  graph.ResetEdgeMarks();
  EXPECT_EQ(edge->visitMark, 0);
  EXPECT_EQ(a->usabilityMark, 3) << "the edge reset leaves the vertices";
  // The edge reset has just zeroed this mark; it needs a nonzero value again to show that the
  // vertex reset leaves it alone.
  edge->visitMark = 7;
  graph.ResetVertexMarks();
  EXPECT_EQ(a->usabilityMark, 0);
  EXPECT_EQ(b->usabilityMark, 0);
  EXPECT_EQ(edge->visitMark, 7) << "the vertex reset leaves the edges";
  a->usabilityMark = 1;
  graph.ResetMarks();
  // With marks 1 and 7 before the call, a missed reset would give 1, 7 or 8.
  EXPECT_EQ(a->usabilityMark + edge->visitMark, 0);
}

TEST(ArRouterGraph, ClearedGraphStaysUsable)
{
  cBGARouterGraph graph;
  graph.Clear();
  EXPECT_TRUE(graph.Vertices().empty());
  for (int round = 0; round < 2; ++round) {
    cRouterVertex* a = graph.AddRouterVertex(nullptr, nullptr);
    cViaRouterVertex* via = graph.AddViaVertex(nullptr, 4, 5, 120000, -3000);
    graph.AddRouterEdge(a, via);
    graph.AddRouterEdge(via, a);
    graph.Clear();
    // The second call meets a graph that is already empty.
    graph.Clear();
    EXPECT_TRUE(graph.Vertices().empty());
    EXPECT_TRUE(graph.Edges().empty());
  }
  cRouterVertex* again = graph.AddRouterVertex(nullptr, nullptr);
  EXPECT_EQ(graph.Vertices().size(), 1u);
  EXPECT_EQ(graph.Vertices().front(), again);
}

TEST(ArRouterGraph, ViaVertexHasItsOwnPosition)
{
  cBGARouterGraph graph;
  cRouterGraph& plain = graph;
  cViaRouterVertex* via = graph.AddViaVertex(nullptr, 2, 9, 254000, -127000);
  EXPECT_TRUE(via->IsVia());
  EXPECT_EQ(via->connectivityVertex, nullptr);
  EXPECT_EQ(via->terminal, nullptr);
  EXPECT_EQ(via->x, 254000);
  EXPECT_EQ(via->y, -127000);
  EXPECT_EQ(via->row, 2);
  EXPECT_EQ(via->column, 9);
  // Stops the test on a wrong count, because front() on an empty vector is undefined.
  ASSERT_EQ(plain.Vertices().size(), 1u);
  EXPECT_TRUE(plain.Vertices().front()->IsVia()) << "the graph sees it through the vertex type";
  EXPECT_NE(dynamic_cast<cBGARouterGraph*>(&plain), nullptr);
  cRouterGraph other;
  EXPECT_EQ(dynamic_cast<cBGARouterGraph*>(&other), nullptr) << "the BGA operations are skipped on other graphs";
}

TEST(ArSGraph, RecordsAreListedWhereTheyBelong)
{
  cSGraph graph;
  cSVertex* v = graph.AddVertex(nullptr);
  cSTerminal* t1 = graph.AddTerminal(nullptr);
  cSTerminal* t2 = graph.AddTerminal(nullptr);
  cSEdge* e = graph.AddEdge(t1, v);
  cSEdge* f = graph.AddEdge(v, t2);
  EXPECT_EQ(graph.plainVertices, std::vector<cSVertex*>{v});
  EXPECT_EQ(graph.terminals, (std::vector<cSTerminal*>{t1, t2}));
  // Terminals share this list with plain vertices, so v comes first only because it was added
  // first.
  EXPECT_EQ(graph.allVertices, (std::vector<cSVertex*>{v, t1, t2})) << "creation order";
  EXPECT_EQ(v->edges, (std::vector<cSEdge*>{e, f}));
  EXPECT_EQ(t1->edges, std::vector<cSEdge*>{e});
  EXPECT_EQ(t1->active, 0);
  EXPECT_EQ(e->variableCount, 0);
  EXPECT_EQ(e->usedVariable, 0);
  EXPECT_EQ(e->graph, &graph);

  // The graph's end frees what replaced arrays and edges leave behind; the leak check
  // of the test run sees an array that was not freed.
  ASSERT_TRUE(e->SetVariableCount(3));
  // Marks the last of three entries, so that contents carried over into the larger array would
  // show.
  e->variables[2] = 41;
  ASSERT_TRUE(e->SetVariableCount(5));
  EXPECT_EQ(e->variableCount, 5);
  EXPECT_EQ(e->variables[2], 0) << "a fresh array";
  ASSERT_TRUE(e->SetVariableCount(0));
  EXPECT_EQ(e->variables, nullptr);
  // Leaves f with an array when the graph ends, while e no longer has one.
  ASSERT_TRUE(f->SetVariableCount(2));
}
