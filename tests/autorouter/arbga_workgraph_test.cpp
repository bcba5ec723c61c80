/*
 * Builds a small pad field, runs the work-graph phase on it and checks which edges each signal is
 * left with and which of them are enabled. The fixture does all the earlier steps in its
 * constructor: signals, pads, connections, via layers, router graph, then the allowed layers. A
 * test may then alter the job before it calls BuildBgaWorkGraphs, and afterwards reads the result
 * through the first variant of the signal under test. Connectivity is judged by a breadth-first
 * search over enabled edges, so an edge may be present in the graph and still not count.
 */
#include "ar_bga_fixture.h"

#include "autorouter/arbga_lanes.h"
#include "autorouter/arbga_workgraph.h"
#include "autorouter/arvoronoi_route.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Row first, column second. The same type holds pad positions and grid positions, so {1, 2} as a
// pad is {3, 5} as a grid position.
typedef std::pair<int32_t, int32_t> tWgPos;

// A 5 x 5 field (an 11 x 11 grid, pad (r, c) at grid (2r + 1, 2c + 1)) on layer 0 of two
// layers with a plain via type; the pads named for the signal under test are its own,
// every other pad has a signal of its own.
struct tWorkGraphField {
  explicit tWorkGraphField(const std::vector<tWgPos>& ownPads)
  {
    f.job.viaTypes.append(new cBgaViaType(0x10, 10.0, 0));
    own = f.AddSignal();
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 5; ++c) {
        bool mine = false;
        for (const tWgPos& p : ownPads)
          mine = mine || (p.first == r && p.second == c);
        cRouterSignal* signal = mine ? own : f.AddSignal();
        // The column gives x and the row gives y: pad (1, 2) lies at x = 2 mm, y = 1 mm.
        f.AddPad(c * kBgaMillimetre, r * kBgaMillimetre, 0, signal);
      }
    // These are EXPECT checks because gtest's ASSERT macros return from the function and cannot be
    // used in a constructor. A failed setup step is recorded and the test body still runs.
    EXPECT_TRUE(f.Connect());
    FillViaTypeLayers(f.job, *f.job.viaTypes.front());
    EXPECT_TRUE(BuildBgaRouterGraph(f.job, f.AllSignals(), f.exits));
    // Every signal may use both layers by default; a test that wants a restriction overwrites
    // bgaLayers before building the work graphs.
    for (cRouterSignal* signal : f.job.routerSignals)
      signal->bgaLayers = {f.job.layers[0], f.job.layers[1]};
  }
  // Needs a finished BuildBgaWorkGraphs: before it, or after a stopped run, the variant list is
  // empty and front() has nothing to return.
  WorkGraph& Work() { return own->variants.front()->workGraph; }
  // The work edge over the layer-0 grid edge between the two grid positions.
  WorkEdge* Over(tWgPos a, tWgPos b)
  {
    for (WorkEdge* edge : Work().edges) {
      // Edges with no router edge, or whose chain is not exactly one piece, are passed over. A
      // null result therefore means no single-piece edge, not that the two positions are
      // unconnected.
      if (edge->routerEdge == nullptr || edge->routerEdge->chain.size() != 1)
        continue;
      const cConnectivityEdge* piece = edge->routerEdge->chain.front();
      // Both layers use the same index pairs, so the graph's address is what tells layer 0 from
      // layer 1.
      if (piece->graph != &f.Grid(0))
        continue;
      const tWgPos p{piece->vertex1->index1, piece->vertex1->index2};
      const tWgPos q{piece->vertex2->index1, piece->vertex2->index2};
      if ((p == a && q == b) || (p == b && q == a))
        return edge;
    }
    return nullptr;
  }
  std::vector<WorkVertex*> PadTerminals()
  {
    // The order follows own->parts, and parts without a terminal are left out, so the caller
    // should check the size before indexing.
    std::vector<WorkVertex*> found;
    for (const cSignalPart* part : own->parts)
      if (part->escapeFlag == 0 && part->terminalWorkVertex != nullptr)
        found.push_back(part->terminalWorkVertex);
    return found;
  }
  WorkVertex* EscapeTerminal()
  {
    for (const cSignalPart* part : own->parts)
      if (part->escapeFlag != 0)
        return part->terminalWorkVertex;
    return nullptr;
  }

  tBgaFieldJob f{2};
  cRouterSignal* own = nullptr;
};

// Whether the enabled edges join the two vertices.
bool JoinedByEnabledEdges(const WorkVertex* from, const WorkVertex* to)
{
  // A vertex enters this set when it is queued, not when it is visited, so it is queued once and
  // the search ends even on a graph with loops.
  std::set<const WorkVertex*> seen{from};
  std::deque<const WorkVertex*> queue{from};
  while (!queue.empty()) {
    const WorkVertex* at = queue.front();
    queue.pop_front();
    if (at == to)
      return true;
    for (const WorkEdge* edge : at->edges)
      if (edge != nullptr && edge->enabled != 0 && seen.insert(edge->OtherEnd(at)).second)
        queue.push_back(edge->OtherEnd(at));
  }
  return false;
}

bool AtTerminal(const WorkEdge* edge, const WorkGraph& graph)
{
  return graph.terminals.contains(edge->vertex1) || graph.terminals.contains(edge->vertex2);
}

} // namespace

TEST(BgaWorkGraphs, OnePadKeepsOnlyItsLaneAndTheEdgesAtItsTerminals)
{
  // Pad (1, 2) at grid (3, 5) escapes up, between grid columns 4 and 6.
  tWorkGraphField t({{1, 2}});
  ASSERT_TRUE(BuildBgaWorkGraphs(t.f.job, t.f.job.routerSignals));
  const WorkGraph& work = t.Work();
  // One terminal for the pad and one for the escape.
  ASSERT_EQ(work.terminals.size(), 2);
  ASSERT_FALSE(work.edges.isEmpty());
  EXPECT_TRUE(JoinedByEnabledEdges(t.PadTerminals().at(0), t.EscapeTerminal()));
  for (const WorkEdge* edge : work.edges) {
    EXPECT_EQ(edge->routerEdges, std::vector<cRouterEdge*>{edge->routerEdge});
    if (AtTerminal(edge, work) || edge->routerEdge->chain.empty())
      continue;
    for (const cConnectivityEdge* piece : edge->routerEdge->chain)
      for (const cConnectivityVertex* end : {piece->vertex1, piece->vertex2}) {
        // The lane of the pad at (3, 5) runs from row 3 towards row 0 and is one grid column wide
        // on either side, hence columns 4 to 6.
        EXPECT_LE(end->index1, 3) << end->index1 << "," << end->index2;
        EXPECT_GE(end->index2, 4) << end->index1 << "," << end->index2;
        EXPECT_LE(end->index2, 6) << end->index1 << "," << end->index2;
      }
  }
  // Every other signal got its own variant as well.
  for (const cRouterSignal* signal : t.f.job.routerSignals)
    EXPECT_EQ(signal->variants.size(), 1);
}

TEST(BgaWorkGraphs, NeighbouringPadsFormOneClusterJoinedHalfway)
{
  // Grid (3, 3) and (3, 5), halfway (3, 4).
  tWorkGraphField t({{1, 1}, {1, 2}});
  ASSERT_TRUE(BuildBgaWorkGraphs(t.f.job, t.f.job.routerSignals));
  ASSERT_EQ(t.Work().terminals.size(), 3);
  // The link between the pads is two edges that meet at (3, 4); both must be enabled, or the
  // cluster would be open in the middle.
  for (const auto& piece : {std::make_pair(tWgPos{3, 3}, tWgPos{3, 4}), std::make_pair(tWgPos{3, 5}, tWgPos{3, 4})}) {
    const WorkEdge* edge = t.Over(piece.first, piece.second);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->enabled, 1);
  }
  const std::vector<WorkVertex*> pads = t.PadTerminals();
  ASSERT_EQ(pads.size(), 2u);
  EXPECT_TRUE(JoinedByEnabledEdges(pads[0], pads[1]));
  EXPECT_TRUE(JoinedByEnabledEdges(pads[0], t.EscapeTerminal()));
  for (const WorkEdge* edge : t.Work().edges)
    EXPECT_NE(edge->routerEdge, nullptr) << "the temporary links are gone";
  EXPECT_TRUE(t.f.job.padClusters.empty());
}

TEST(BgaWorkGraphs, DistantPadsKeepTheShortestPathBetweenThem)
{
  tWorkGraphField t({{1, 1}, {3, 3}});
  ASSERT_TRUE(BuildBgaWorkGraphs(t.f.job, t.f.job.routerSignals));
  const std::vector<WorkVertex*> pads = t.PadTerminals();
  ASSERT_EQ(pads.size(), 2u);
  EXPECT_TRUE(JoinedByEnabledEdges(pads[0], pads[1]));
  EXPECT_TRUE(JoinedByEnabledEdges(pads[0], t.EscapeTerminal()));
  EXPECT_TRUE(JoinedByEnabledEdges(pads[1], t.EscapeTerminal()));
  // Every edge of the shortest path between the pads, over the whole graph, is enabled.
  ASSERT_FALSE(FindShortestPath(t.Work(), pads[0], pads[1]));
  // The walk goes backwards from pads[1] along the predecessor edges. It also ends at a vertex
  // without one, so the count checked afterwards shows that it really covered a path.
  int steps = 0;
  for (const WorkVertex* at = pads[1]; at != pads[0] && at->predecessor != nullptr;
       at = at->predecessor->OtherEnd(at), ++steps)
    EXPECT_EQ(at->predecessor->enabled, 1) << steps;
  EXPECT_GT(steps, 2);
  int disabled = 0;
  for (const WorkEdge* edge : t.Work().edges)
    disabled += edge->enabled == 0 ? 1 : 0;
  EXPECT_GT(disabled, 0) << "the rest stays in the graph, disabled";
}

TEST(BgaWorkGraphs, TwoPadsMakeTwoClustersUnlessNeighbours)
{
  struct tCase {
    // The order of the list has no effect, since the fixture adds pads row by row. Diagonal pads
    // such as (1, 1) and (2, 2) count as neighbours, and (1, 1) joins (1, 3) through (1, 2).
    std::vector<tWgPos> pads;
    size_t clusters;
  } cases[] = {{{{1, 1}, {1, 2}}, 1}, {{{1, 1}, {2, 2}}, 1}, {{{1, 1}, {3, 3}}, 2}, {{{1, 1}, {1, 2}, {1, 3}}, 1},
               {{{1, 1}, {3, 3}, {1, 2}}, 2}};
  for (const tCase& c : cases) {
    tWorkGraphField t(c.pads);
    BuildPadClusters(t.f.job, *t.own);
    EXPECT_EQ(t.f.job.padClusters.size(), c.clusters) << c.pads.size();
    size_t members = 0;
    for (const auto& cluster : t.f.job.padClusters)
      members += cluster.size();
    // The sizes must add up to the number of pads, so a dropped or doubled pad shows: the last
    // case gives 2 + 1 = 3.
    EXPECT_EQ(members, c.pads.size());
    // The clusters are held by the job, and this test calls BuildPadClusters directly, so it has
    // to release them itself.
    FreePadClusters(t.f.job);
    EXPECT_TRUE(t.f.job.padClusters.empty());
  }
}

TEST(BgaWorkGraphs, APadWithoutGridVertexGetsNoLanes)
{
  tWorkGraphField t({{1, 2}});
  // The vertices are cleared after the constructor has built the router graph, so the change
  // affects just the work-graph phase.
  for (cSignalPart* part : t.own->parts)
    if (part->escapeFlag == 0)
      for (cContactPoint* point : part->contactPoints)
        point->vertex = nullptr;
  ASSERT_TRUE(BuildBgaWorkGraphs(t.f.job, t.f.job.routerSignals));
  for (const WorkEdge* edge : t.Work().edges)
    EXPECT_TRUE(AtTerminal(edge, t.Work())) << "only the edges at the terminals";
}

TEST(BgaWorkGraphs, EdgesOffTheSignalsLayersStayOutUnlessAtAContact)
{
  tWorkGraphField t({{1, 2}});
  // On layer 0, a is the pad's contact, b is one row above it and c is beside b; h lies at b's
  // position on layer 1.
  cConnectivityVertex* a = t.f.At(0, 3, 5);
  cConnectivityVertex* b = t.f.At(0, 2, 5);
  cConnectivityVertex* c = t.f.At(0, 2, 4);
  cConnectivityVertex* h = t.f.At(1, 2, 5);
  for (const cConnectivityVertex* v : {a, b, c, h, t.f.At(1, 2, 4)})
    ASSERT_TRUE(v != nullptr && v->routerVertex != nullptr) << (v ? v->index1 : -1) << "," << (v ? v->index2 : -1) << " " << (v ? (v->graph == &t.f.Grid(0) ? 0 : 1) : -1);
  ASSERT_EQ(a->isContact, 1);
  ASSERT_EQ(b->isContact, 0);
  cRouterVertex via(nullptr, nullptr, nullptr);
  // With layer 1 alone allowed, a to b passes because a is a contact, while b to c has no contact
  // at either end and is refused.
  t.own->bgaLayers = {t.f.job.layers[1]};
  EXPECT_TRUE(SignalMayUseEdge(*t.own, a->routerVertex, b->routerVertex)) << "at the contact";
  EXPECT_FALSE(SignalMayUseEdge(*t.own, b->routerVertex, c->routerVertex));
  EXPECT_TRUE(SignalMayUseEdge(*t.own, h->routerVertex, t.f.At(1, 2, 4)->routerVertex));
  EXPECT_TRUE(SignalMayUseEdge(*t.own, &via, b->routerVertex)) << "a via or terminal vertex";

  ASSERT_TRUE(BuildBgaWorkGraphs(t.f.job, {t.own}));
  for (const WorkEdge* edge : t.Work().edges)
    for (const cConnectivityEdge* piece : edge->routerEdge->chain)
      if (piece->graph == &t.f.Grid(0)) {
        // The built graph must follow the same rule as SignalMayUseEdge: a layer-0 piece is
        // accepted here if at least one end is a contact.
        EXPECT_TRUE(piece->vertex1->isContact != 0 || piece->vertex2->isContact != 0);
      }
}

TEST(BgaWorkGraphs, AStopEndsThePhase)
{
  tWorkGraphField t({{1, 2}});
  // The stop is requested before the phase starts, so the call must return false and leave no
  // half-built variant behind.
  t.f.job.RequestStop();
  EXPECT_FALSE(BuildBgaWorkGraphs(t.f.job, t.f.job.routerSignals));
  EXPECT_TRUE(t.own->variants.isEmpty());
}
