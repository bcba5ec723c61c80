#include "ar_bga_fixture.h"

#include "autorouter/arbga_conflicts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

// Wires and vias placed by hand on two layers, each router edge in a work edge of the
// variant of the signal it is made for.
struct tConflictBench {
  tConflictBench()
{ UseHandDrawnEscapeRules(rules); }
  cRouterSignal* Signal()
  {
    cRouterSignal* signal = f.AddSignal();
    signal->variants.append(new cRouteVariant(signal));
    return signal;
  }
  cRouterVertex* RV(int layer, int32_t x, int32_t y)
  {
    cConnectivityVertex* at = AddConnectivityVertex(f.Grid(layer), x, y);
    at->routerVertex = f.job.routerGraph.AddRouterVertex(at, nullptr);
    return at->routerVertex;
  }
  WorkEdge* Work(cRouterSignal* signal, cRouterEdge* edge)
  {
    WorkGraph& graph = signal->variants.front()->workGraph;
    WorkEdge* work = AddWorkEdge(graph, AddWorkVertex(graph, edge->vertex1), AddWorkVertex(graph, edge->vertex2), edge);
    if (edge != nullptr)
      work->routerEdges.push_back(edge);
    return work;
  }
  WorkEdge* Wire(cRouterSignal* signal, int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    cRouterVertex* a = RV(layer, x1, y1);
    cRouterVertex* b = RV(layer, x2, y2);
    cRouterEdge* edge = f.job.routerGraph.AddRouterEdge(a, b);
    edge->chain.push_back(AddConnectivityEdge(f.Grid(layer), x1, y1, x2, y2, a->connectivityVertex,
                                              b->connectivityVertex));
    return Work(signal, edge);
  }
  // A via with one landing per (layer, x, y); the work edge stands for its first.
  WorkEdge* Via(cRouterSignal* signal, const std::vector<std::vector<int32_t>>& landings)
  {
    types.emplace_back(new cBgaViaType(0x10, 10.0, 0));
    cViaRouterVertex* via = f.job.routerGraph.AddViaVertex(types.back().get(), 0, 0, landings[0][1], landings[0][2]);
    for (const std::vector<int32_t>& l : landings)
      f.job.routerGraph.AddRouterEdge(via, RV(l[0], l[1], l[2]))->viaEdge = 1;
    return Work(signal, via->edges.front());
  }
  // A work edge that stands for no router edge, as the temporary cluster links do.
  WorkEdge* Link(cRouterSignal* signal, WorkEdge* from, WorkEdge* to)
  {
    WorkGraph& graph = signal->variants.front()->workGraph;
    return AddWorkEdge(graph, from->vertex1, to->vertex2, nullptr);
  }
  int32_t ViaDiameter() const { return rules.GetViaDiameter(1, rules.GetMinDrill(0), 0, false); }

  tBgaFieldJob f{2};
  cDesignRules& rules = f.rules;
  std::vector<std::unique_ptr<cBgaViaType>> types;
};

struct BgaConflicts : public ::testing::Test, public tConflictBench {};

namespace {

bool ConflictSameBox(const tVorBox& a, const tVorBox& b)
{
  return a.min_corner().x() == b.min_corner().x() && a.min_corner().y() == b.min_corner().y() &&
         a.max_corner().x() == b.max_corner().x() && a.max_corner().y() == b.max_corner().y();
}

tVorBox ConflictBoxOf(double x1, double y1, double x2, double y2) { return tVorBox(tVorPoint(x1, y1), tVorPoint(x2, y2)); }

size_t ConflictCount(const WorkEdge* in, const WorkEdge* edge)
{
  return size_t(std::count(in->conflicts.begin(), in->conflicts.end(), edge));
}

} // namespace

TEST(BgaConflictBoxes, PointAndCorridorBoxesUseIntegerHalvesAndTenths)
{
  // Half plus a tenth, both rounded down: 105 -> 52 + 10.
  EXPECT_TRUE(ConflictSameBox(PointBox(100, 200, 105, 5), ConflictBoxOf(33, 133, 167, 267)));
  EXPECT_TRUE(ConflictSameBox(PointBox(0, 0, 0, 0), ConflictBoxOf(0, 0, 0, 0)));
  struct tCase {
    int32_t x1, y1, x2, y2, width, margin;
    tVorBox expected;
  } cases[] = {
      {0, 0, 1000, 0, 100, 200, ConflictBoxOf(0, -260, 1000, 260)},
      {0, 0, 0, -1000, 105, 0, ConflictBoxOf(-62, -1000, 62, 0)},
      // Length 500, d = 250: the corners stand 150 and 200 off the ends.
      {0, 0, 300, 400, 0, 250, ConflictBoxOf(-200, -150, 500, 550)},
      {7, 8, 7, 8, 0, 10, ConflictBoxOf(-3, -2, 17, 18)},
  };
  for (const tCase& c : cases) {
    cConnectivityVertex a(nullptr, c.x1, c.y1), b(nullptr, c.x2, c.y2);
    cConnectivityEdge edge;
    edge.vertex1 = &a;
    edge.vertex2 = &b;
    const tVorBox box = CorridorBox(edge, c.width, c.margin);
    EXPECT_TRUE(ConflictSameBox(box, c.expected)) << c.x2 << "," << c.y2 << ": " << box.min_corner().x() << ","
                                          << box.min_corner().y() << " " << box.max_corner().x() << ","
                                          << box.max_corner().y();
  }
}

TEST_F(BgaConflicts, MaxClassClearanceIsTheLargestOverEveryClass)
{
  cRouterSignal* plain = Signal();
  cRouterSignal* other = f.AddSignal(2);
  EXPECT_EQ(MaxClassClearance(f.job, plain), 200);
  rules.GetNetClass(5)->SetClearance(0, 900);
  EXPECT_EQ(MaxClassClearance(f.job, plain), 900);
  EXPECT_EQ(MaxClassClearance(f.job, other), 200) << "class 5 holds no entry for class 2";
  f.job.designRules = nullptr;
  EXPECT_EQ(MaxClassClearance(f.job, plain), 0);
}

TEST_F(BgaConflicts, WorkEdgeBoxesOfWiresViasAndLinks)
{
  cRouterSignal* a = Signal();
  tVorBox box;
  // Ends: 50 + 10; corridor: 50 + 10 as well, so the ends stick out by 60.
  WorkEdge* wire = Wire(a, 0, 0, 0, 1000, 0);
  ASSERT_TRUE(WorkEdgeBox(f.job, a, *wire, 0, box));
  EXPECT_TRUE(ConflictSameBox(box, ConflictBoxOf(-60, -60, 1060, 60)));
  ASSERT_TRUE(WorkEdgeBox(f.job, a, *wire, 40, box));
  EXPECT_TRUE(ConflictSameBox(box, ConflictBoxOf(-100, -100, 1100, 100)));

  // The edge goes to the landing at (0, 0) on layer 0; the one on layer 1 counts too.
  const int32_t d = ViaDiameter();
  ASSERT_EQ(d, 200);
  WorkEdge* via = Via(a, {{0, 0, 0}, {1, 3000, 0}});
  ASSERT_TRUE(WorkEdgeBox(f.job, a, *via, 0, box));
  EXPECT_TRUE(ConflictSameBox(box, ConflictBoxOf(-120, -120, 3120, 120)));

  WorkEdge* link = Link(a, wire, via);
  box = ConflictBoxOf(1, 2, 3, 4);
  EXPECT_FALSE(WorkEdgeBox(f.job, a, *link, 100, box));
}

TEST_F(BgaConflicts, PairsAreFoundOnceOnBothSidesAndNeverWithThemselves)
{
  cRouterSignal* a = Signal();
  cRouterSignal* b = Signal();
  cRouterSignal* c = Signal();
  // b's wire 150 above a's: within the wire-to-wire clearance of 200.
  WorkEdge* wireA = Wire(a, 0, 0, 0, 1000, 0);
  WorkEdge* wireB = Wire(b, 0, 0, 150, 1000, 150);
  // The same place on the other layer: no conflict.
  WorkEdge* otherLayer = Wire(c, 1, 0, 0, 1000, 0);
  WorkEdge* farWire = Wire(c, 0, 0, 5000, 1000, 5000);
  // Two vias of one signal close together conflict; a link of a stands for nothing.
  WorkEdge* via1 = Via(a, {{0, 3000, 3000}, {1, 3000, 3000}});
  WorkEdge* via2 = Via(a, {{0, 3100, 3000}, {1, 3100, 3000}});
  WorkEdge* link = Link(a, wireA, via1);
  link->conflicts.push_back(wireA);
  farWire->conflicts.push_back(wireB);

  const QList<cRouterSignal*> signalList{a, b, c};
  for (int run = 0; run < 2; ++run) {
    CollectWorkEdgeConflicts(f.job, signalList);
    EXPECT_EQ(wireA->conflicts, std::vector<WorkEdge*>{wireB}) << run;
    EXPECT_EQ(wireB->conflicts, std::vector<WorkEdge*>{wireA}) << run;
    EXPECT_TRUE(otherLayer->conflicts.empty()) << run;
    EXPECT_TRUE(farWire->conflicts.empty()) << run << ": emptied first";
    EXPECT_TRUE(link->conflicts.empty()) << run << ": no router edge";
    EXPECT_EQ(via1->conflicts, std::vector<WorkEdge*>{via2}) << run;
    EXPECT_EQ(via2->conflicts, std::vector<WorkEdge*>{via1}) << run;
    for (WorkEdge* edge : {wireA, wireB, via1, via2})
      EXPECT_EQ(ConflictCount(edge, edge), 0u);
  }
  // A disabled edge is never used: it keeps no conflicts and causes none.
  wireB->enabled = 0;
  CollectWorkEdgeConflicts(f.job, signalList);
  EXPECT_TRUE(wireA->conflicts.empty());
  EXPECT_TRUE(wireB->conflicts.empty());
  EXPECT_EQ(via1->conflicts, std::vector<WorkEdge*>{via2});
}

TEST_F(BgaConflicts, AWideClassClearanceReachesFartherOnlyForItsOwnPairs)
{
  // Wires 400 apart: the base of 200 lets them be; class 3 demands 500 against class 0.
  rules.GetNetClass(3)->SetClearance(0, 500);
  cRouterSignal* wide = f.AddSignal(3);
  wide->variants.append(new cRouteVariant(wide));
  cRouterSignal* plain = Signal();
  cRouterSignal* plain2 = Signal();
  WorkEdge* wideWire = Wire(wide, 0, 0, 0, 1000, 0);
  WorkEdge* plainWire = Wire(plain, 0, 0, 400, 1000, 400);
  WorkEdge* plainWire2 = Wire(plain2, 0, 0, 800, 1000, 800);
  CollectWorkEdgeConflicts(f.job, {wide, plain, plain2});
  EXPECT_EQ(wideWire->conflicts, std::vector<WorkEdge*>{plainWire});
  EXPECT_EQ(ConflictCount(plainWire, wideWire), 1u);
  EXPECT_EQ(ConflictCount(plainWire, plainWire2), 0u);
  EXPECT_TRUE(plainWire2->conflicts.empty());
}
