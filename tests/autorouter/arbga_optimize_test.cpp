/*
 * Checks how the escape routes of BGA signals are pruned, priced and shortened, on small graphs
 * written as text such as "a-b:100". A test builds a signal with the bench, draws its edges, marks
 * some of them as chosen and then runs a single step or the whole optimisation on the job. The
 * outcome is read back from the graph as chosen edge names, route cost or the distances left on
 * the vertices.
 */
#include "ar_escape_bench.h"

#include "autorouter/arbga_optimize.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace {

// Edge names are compared in order, and the expected lists are in byte order: upper case sorts
// first, so "V-w" stands before "s-V".
typedef std::vector<std::string> tNames;

// Records the conflict on both edges, so it is found from whichever one is looked at.
void Conflict(WorkEdge* a, WorkEdge* b)
{
  a->conflicts.push_back(b);
  b->conflicts.push_back(a);
}

} // namespace

struct BgaRouteOptimisation : public ::testing::Test, public tEscapeBench {
  BgaRouteOptimisation()
  {
    // The half pitches differ so that a test can tell which one prices a via: a factor of 10 costs
    // 500 with the larger, 400 with the smaller.
    f.job.halfPitchX = 40;
    f.job.halfPitchY = 50;
  }
  cBgaViaType plainVia{0x10, 10.0, 0};
  cBgaViaType microVia{0x10, 30.0, 1};
};

TEST_F(BgaRouteOptimisation, PruningDropsWhatNoTerminalReaches)
{
  tEscapeSignal& s = Signal(2);
  // The path t0-a-t1, a cycle hanging on it and a cycle apart.
  Edges(s, "t0-a a-t1 a-e e-g g-a b-c c-d d-b");
  // Both cycles are chosen as well. The one through "a" stays because it touches the path: pruning
  // goes by reach from a terminal and does not open loops.
  Choose(s, "t0-a a-t1 a-e e-g g-a b-c c-d d-b");
  PruneUnreachedEdges(f.job, SignalList());
  EXPECT_EQ(Chosen(s), (tNames{"a-e", "a-t1", "e-g", "g-a", "t0-a"}));
}

TEST_F(BgaRouteOptimisation, RouteCostIsWireLengthAndViasAtTheLargerHalfPitch)
{
  tEscapeSignal& s = Signal(2);
  Via(s, "V", &plainVia);
  Via(s, "M", &microVia);
  Edges(s, "t0-a a-b:120 b-V V-c c-d:30 d-M M-e e-t1");
  struct tCase {
    const char* name;
    std::string chosen;
    double cost;
  };
  const std::vector<tCase> cases = {
      {"nothing", "", 0},
      {"one wire", "a-b", 120},
      {"wires and a plain via", "a-b b-V V-c c-d", 120 + 30 + 50 * 10.0},
      {"a micro via counts once for both its edges", "d-M M-e", 50 * 30.0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each choice replaces the one before; otherwise the micro via case would add the 650 of the
    // case above it to its own 1500.
    Choose(s, c.chosen);
    EXPECT_DOUBLE_EQ(BgaRouteCost(f.job, *s.signal), c.cost);
  }
}

TEST_F(BgaRouteOptimisation, EqualDistancesGoByTheVerticesPlaces)
{
  tEscapeSignal& s = Signal(2);
  // "late" is made after "early", but its edges come first.
  Plain(s, "early");
  Plain(s, "late");
  Edges(s, "t0-late:5 late-t1:5 t0-early:5 early-t1:5");
  for (WorkEdge* edge : s.graph->edges)
    edge->onPath = 1;
  // The second run starts from the labels the first one left on the vertices and must still give
  // the same path and distance.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(ShortestWorkPath(f.job, *s.graph, s.V("t0"), s.V("t1")), 0);
    EXPECT_EQ(s.V("t1")->predecessor, s.E("early", "t1"));
    EXPECT_DOUBLE_EQ(s.V("t1")->distance, 10);
  }
  // Without usable edges the target is out of reach.
  for (WorkEdge* edge : s.graph->edges)
    edge->onPath = 0;
  EXPECT_EQ(ShortestWorkPath(f.job, *s.graph, s.V("t0"), s.V("t1")), 1);
}

TEST_F(BgaRouteOptimisation, TwoTerminalSignalsTakeTheirShortestPath)
{
  struct tCase {
    const char* name;
    std::string edges;
    std::string start;
    // An edge of another signal that is chosen and conflicts with "t0-s".
    bool blocked;
    tNames expected;
    // The activity text after the last pass.
    int passes;
  };
  const std::vector<tCase> cases = {
      {"a shorter path replaces the long one",
       "t0-a a-b:100 b-t1 t0-s s-t1:10",
       "t0-a a-b b-t1",
       false,
       {"s-t1", "t0-s"},
       2},
      {"the shortest path already chosen ends the phase",
       "t0-a a-b:100 b-t1 t0-s s-t1:10",
       "t0-s s-t1",
       false,
       {"s-t1", "t0-s"},
       1},
      {"a conflicting path is not taken",
       "t0-a a-b:100 b-t1 t0-s s-t1:10",
       "t0-a a-b b-t1",
       true,
       {"a-b", "b-t1", "t0-a"},
       1},
      {"a disabled edge is never taken",
       "t0-a a-b:100 b-t1 t0-s s-t1:10 ",
       "t0-a a-b b-t1",
       false,
       {"a-b", "b-t1", "t0-a"},
       1},
      {"an unreachable terminal keeps the solution", "t0-a a-b:100", "t0-a a-b", false, {"a-b", "t0-a"}, 1},
      // The way through the via is shorter but dearer: taken anyway, and no improvement.
      {"a shorter path with a via is taken",
       "t0-a a-b:100 b-t1 t0-s s-V V-w w-t1",
       "t0-a a-b b-t1",
       false,
       {"V-w", "s-V", "t0-s", "w-t1"},
       1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    escapeSignals.clear();
    f.NewRun();
    tEscapeSignal& s = Signal(2);
    // The via has to exist before the edges are drawn, as names not yet known become ordinary
    // vertices.
    if (c.edges.find("V") != std::string::npos)
      Via(s, "V", &plainVia);
    Edges(s, c.edges);
    Choose(s, c.start);
    // A trailing blank marks the case whose short way is disabled.
    if (c.edges.back() == ' ')
      s.E("s", "t1")->enabled = 0;
    if (c.blocked) {
      // The other signal has only this one path, so it cannot move away and free "t0-s".
      tEscapeSignal& other = Signal(2);
      Edges(other, "t0-x x-t1");
      Choose(other, "t0-x x-t1");
      Conflict(s.E("t0", "s"), other.E("t0", "x"));
    }
    const double before = BgaRouteCost(f.job, *s.signal);
    EXPECT_TRUE(OptimizeBgaRoutes(f.job, SignalList()));
    EXPECT_EQ(Chosen(s), c.expected);
    // The text shows the last pass that ran. With 2, the first pass lowered the cost from 100 to
    // 10 and the second found no gain; with 1, the first pass already brought none.
    EXPECT_EQ(f.job.ActivityText(), QStringLiteral("Optimization step:  %1").arg(c.passes));
    if (c.passes == 1 && c.edges.find("V") != std::string::npos) {
      EXPECT_GT(BgaRouteCost(f.job, *s.signal), before);
    }
  }
}

TEST_F(BgaRouteOptimisation, ThreeOrMoreTerminalsRebuildTheirTree)
{
  tEscapeSignal& s = Signal(3);
  // Each terminal has one way into the field; a hub joins all three cheaply, detours
  // join them dearly.
  Edges(s, "t0-a t1-b t2-c a-h:10 b-h:10 c-h:10 a-x:100 x-b:100 b-y:100 y-c:100");
  Choose(s, "t0-a a-x x-b t1-b b-y y-c t2-c");
  // The rebuild is called directly here, so its edges must be marked usable first.
  MarkUsableEdges(f.job, *s.signal);
  EXPECT_TRUE(RebuildSteinerTree(f.job, *s.signal));
  EXPECT_EQ(Chosen(s), (tNames{"a-h", "b-h", "c-h", "t0-a", "t1-b", "t2-c"}));
  // Edges without a length cost nothing: the three hub edges make 30, where the detours made 400.
  EXPECT_DOUBLE_EQ(BgaRouteCost(f.job, *s.signal), 30);
  // The temporary shortcuts of the trials are gone again.
  EXPECT_EQ(s.graph->edges.size(), int(s.edges.size()));
  // Once cheapest, a rebuild finds nothing better.
  EXPECT_FALSE(RebuildSteinerTree(f.job, *s.signal));
  EXPECT_EQ(Chosen(s).size(), 6u);
}

TEST_F(BgaRouteOptimisation, ATreeWithAnUnreachableTerminalKeepsTheSolution)
{
  tEscapeSignal& s = Signal(3);
  // No edge leads to t2. The way over "h" costs 2 instead of 100, so the old route stays because
  // of the missing terminal and not for want of a cheaper path.
  Edges(s, "t0-a a-b:100 b-t1 a-h:1 h-b:1 c-d");
  Choose(s, "t0-a a-b b-t1");
  for (WorkEdge* edge : s.graph->edges)
    edge->onPath = 1;
  EXPECT_FALSE(RebuildSteinerTree(f.job, *s.signal));
  EXPECT_EQ(Chosen(s), (tNames{"a-b", "b-t1", "t0-a"}));
  EXPECT_EQ(s.graph->edges.size(), int(s.edges.size()));
}

TEST_F(BgaRouteOptimisation, AStopLeavesTheChosenEdgesAsTheyAre)
{
  tEscapeSignal& s = Signal(2);
  Edges(s, "t0-a a-b:100 b-t1 t0-s s-t1:10");
  Choose(s, "t0-a a-b b-t1");
  f.job.RequestStop();
  // A route of cost 10 is there to be taken, so the unchanged choice is due to the stop, which
  // still counts as success.
  EXPECT_TRUE(OptimizeBgaRoutes(f.job, SignalList()));
  EXPECT_EQ(Chosen(s), (tNames{"a-b", "b-t1", "t0-a"}));
}
