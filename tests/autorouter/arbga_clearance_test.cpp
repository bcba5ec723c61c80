/*
 * Checks the autorouter's clearance tests from the bottom up: points against obstacles, then
 * points and segments against each other, then whole wires, vias and work edges. Most expectations
 * come in pairs, one exactly at the reach, which still counts as too close, and one a single unit
 * beyond it. The bench places vertices, segments, wires and vias by hand in one shared job whose
 * rules give round numbers. The last test instead lets the fixture connect a small ball field and
 * build its router graph, then asks the same questions of edges found there.
 */
#include "ar_bga_fixture.h"

#include "autorouter/arbga_clearance.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Grid pieces and router pieces placed by hand on two layers, with rule values that
// make every reach easy to work out.
struct tBgaClearanceBench {
  // Half a wire is 50 and half a via 100. Between centre lines this makes the reach 50 + 200 + 50
  // = 300 for two wires, 50 + 400 + 100 = 550 for wire and via, and 100 + 500 + 100 = 700 for two
  // vias. From a centre to the edge of a pad it is 350 for a wire and 1100 for a via. The values
  // differ, so a test that picks the wrong rule shows up.
  tBgaClearanceBench()
  {
    rules.msWidth = 100;
    rules.mdWireWire = 200;
    rules.mdWirePad = 300;
    rules.mdWireVia = 400;
    rules.mdPadVia = 1000;
    rules.mdViaVia = 500;
    // Vias of diameter 200 on every layer.
    rules.msDrill = 100;
    // Minimum and maximum are equal, which leaves one possible diameter: 100 + 2 * 50 = 200.
    rules.rlMinViaOuter = rules.rlMaxViaOuter = 50;
    rules.rlMinViaInner = rules.rlMaxViaInner = 50;
    job.designRules = &rules;
  }
  cConnectivityVertex* Point(int layer, int32_t x, int32_t y)
  {
    return AddConnectivityVertex(f.Grid(layer), x, y);
  }
  // The edge goes into the graph of a, so both points must lie on the same layer. Passing one
  // point twice gives a segment of length 0.
  cConnectivityEdge* Segment(cConnectivityVertex* a, cConnectivityVertex* b)
  {
    return AddConnectivityEdge(*a->graph, a->x, a->y, b->x, b->y, a, b);
  }
  // Links the grid point and its router vertex in both directions. A second call for the same
  // point would replace the first link, so the helpers below call it on fresh points.
  cRouterVertex* RV(cConnectivityVertex* at)
  {
    at->routerVertex = job.routerGraph.AddRouterVertex(at, nullptr);
    return at->routerVertex;
  }
  // A wire router edge over one grid segment between new points.
  cRouterEdge* Wire(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    cConnectivityVertex* a = Point(layer, x1, y1);
    cConnectivityVertex* b = Point(layer, x2, y2);
    cRouterEdge* edge = job.routerGraph.AddRouterEdge(RV(a), RV(b));
    // The chain ties the router edge to the grid segment it runs along.
    edge->chain.push_back(Segment(a, b));
    return edge;
  }
  // A via landing on new points of the layers given, all at (x, y).
  cViaRouterVertex* Via(const std::vector<int>& layers, int32_t x, int32_t y, bool micro = false)
  {
    // The via vertex gets only a raw pointer to its type, so the bench keeps the type alive.
    // Holding it by unique_ptr leaves its address unchanged when the vector grows.
    types.emplace_back(new cBgaViaType(0x10, micro ? 30.0 : 10.0, micro ? 1 : 0));
    cViaRouterVertex* via = job.routerGraph.AddViaVertex(types.back().get(), 0, 0, x, y);
    // Each landing edge starts at the via and ends at the grid point. An empty layer list gives a
    // via without edges, on which edges.front() must not be called.
    for (int layer : layers) {
      cRouterEdge* edge = job.routerGraph.AddRouterEdge(via, RV(Point(layer, x, y)));
      edge->viaEdge = 1;
    }
    return via;
  }
  int32_t PlainViaDiameter() const { return rules.GetViaDiameter(1, rules.GetMinDrill(0), 0, false); }

  // Must stay ahead of job and rules: members are initialised in declaration order, and both
  // references bind to parts of f.
  tBgaFieldJob f{2};
  cAutoBGAMain& job = f.job;
  cDesignRules& rules = f.rules;
  std::vector<std::unique_ptr<cBgaViaType>> types;
};

struct BgaClearance : public ::testing::Test, public tBgaClearanceBench {};

TEST_F(BgaClearance, PointHitsWithinClearancePlusHalfTheDiameter)
{
  cRouterSignal* own = f.AddSignal();
  cRouterSignal* other = f.AddSignal();
  // The near side of the obstacle is 1000 from the tested point (0, 0). A diameter of 200 with
  // clearance 900 reaches 100 + 900 = 1000 and hits; diameter 199 halves to 99 and reaches only
  // 999.
  f.AddObstacle(0, 1000, -500, 2000, 500, own);
  const cRouterLayer& layer = *job.layers[0];
  struct tCase {
    int32_t diameter, clearance;
    const cRouterSignal* signal;
    bool any, hits;
  } cases[] = {
      {200, 900, other, false, true},  // exactly at c + d/2
      {200, 899, other, false, false}, // one short
      {201, 900, other, false, true},  // the half of an odd diameter is truncated
      {199, 900, other, false, false},
      {200, 900, own, false, false}, // the signal's own obstacle does not count
      {200, 900, own, true, true},   // unless any obstacle counts
      {200, 900, nullptr, false, true},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(PointHitsObstacle(layer, c.signal, 0, 0, c.diameter, c.clearance, c.any), c.hits)
        << c.diameter << " " << c.clearance;
  // Its near side is 2000 away, just what clearance 2000 with diameter 0 reaches. The closer
  // obstacle belongs to own and is passed over, so the hit can only come from this one.
  f.AddObstacle(0, -3000, -500, -2000, 500);
  EXPECT_TRUE(PointHitsObstacle(layer, own, 0, 0, 0, 2000, false)) << "an obstacle without owner";
}

TEST_F(BgaClearance, AnObstacleWithoutPointsIsSkipped)
{
  tVorPolygon empty;
  cRouterLayer& layer = *job.layers[0];
  // The box covers the tested point, so a search of the index finds the entry, and counting any
  // obstacle rules out the owner as a reason to skip it. What remains is the polygon without
  // points, which must give no hit.
  layer.obstacleIndex.insert(tVorIndexEntry(tVorBox(tVorPoint(-10, -10), tVorPoint(10, 10)), &empty));
  EXPECT_FALSE(PointHitsObstacle(layer, nullptr, 0, 0, 100, 100, true));
}

TEST_F(BgaClearance, ViaLandingsTestEveryObstacleWiresOnlyForeignOnes)
{
  // The wire runs up the y axis from (0, 0); a pad stands to its right from x onwards.
  const int32_t viaReach = 1000 + PlainViaDiameter() / 2;
  // A wire reaches 300 + 50 = 350 and a via 1000 + 100 = 1100. The via rows use the signal's own
  // pad to show that ownership does not excuse a via, while a wire may even touch its own pad.
  // Micro vias are not blocked in either row, whoever owns the pad they stand in.
  const int32_t wireReach = 300 + 50;
  struct tCase {
    const char* name;
    bool ownPad;
    int32_t x;
    int kind; // 0 wire, 1 via, 2 micro via
    bool blocked;
  } cases[] = {
      {"via beside its own pad", true, viaReach, 1, true},
      {"via just clear of its own pad", true, viaReach + 1, 1, false},
      {"wire touching its own pad", true, 0, 0, false},
      {"wire at reach of another signal's pad", false, wireReach, 0, true},
      {"wire just clear of another signal's pad", false, wireReach + 1, 0, false},
      {"micro via in its own pad", true, 0, 2, false},
      {"micro via in another signal's pad", false, -100, 2, false},
  };
  for (const tCase& c : cases) {
    // A fresh bench per case keeps the pads of earlier cases out of the obstacle index.
    tBgaClearanceBench t;
    cRouterSignal* signal = t.f.AddSignal();
    cRouterSignal* stranger = t.f.AddSignal();
    // The pad runs from y -500 to 5500, past both ends of the wire, so the distance is c.x along
    // its whole length.
    t.f.AddObstacle(0, c.x, -500, c.x + 1000, 5500, c.ownPad ? signal : stranger);
    cRouterEdge* wire = t.Wire(0, 0, 0, 0, 5000);
    // Wire and via are both placed each time, but only the one chosen by kind is tested, and only
    // against obstacles.
    cViaRouterVertex* via = t.Via({0, 1}, 0, 0, c.kind == 2);
    const cRouterEdge& edge = c.kind == 0 ? *wire : *via->edges.front();
    EXPECT_EQ(EdgeHitsObstacle(t.job, signal, edge), c.blocked) << c.name;
  }
}

TEST_F(BgaClearance, MicroViaEdgesAreThoseEndingAtAMicroVia)
{
  cViaRouterVertex* plain = Via({0, 1}, 0, 0);
  cViaRouterVertex* micro = Via({0, 1}, 0, 0, true);
  cRouterEdge* wire = Wire(0, 0, 0, 100, 0);
  EXPECT_FALSE(IsMicroViaEdge(*plain->edges.front()));
  EXPECT_TRUE(IsMicroViaEdge(*micro->edges.front()));
  EXPECT_FALSE(IsMicroViaEdge(*wire));
  // Via() puts the via first in its edges. This edge, held outside the graph, has it second, so
  // both ends must be looked at.
  cRouterEdge reversed(micro->edges.front()->vertex2, micro);
  EXPECT_TRUE(IsMicroViaEdge(reversed));
}

TEST_F(BgaClearance, PrimitiveDistancesCompareWithAtMost)
{
  cConnectivityVertex* origin = Point(0, 0, 0);
  cConnectivityVertex* onOther = Point(1, 0, 0);
  cConnectivityVertex* end = Point(0, 1000, 0);
  cConnectivityEdge* segment = Segment(origin, end);
  // Start and end are the same point, so this segment has no direction to measure against.
  cConnectivityEdge* dot = Segment(origin, origin);
  // Points: default widths 100 and clearance 200 reach 300.
  EXPECT_TRUE(PointsTooClose(job, *origin, nullptr, *Point(0, 300, 0), nullptr, 0, 0, 0));
  EXPECT_FALSE(PointsTooClose(job, *origin, nullptr, *Point(0, 301, 0), nullptr, 0, 0, 0));
  // Explicit values replace the defaults: 200 / 2 + 200 / 2 + 200 = 400.
  EXPECT_TRUE(PointsTooClose(job, *origin, nullptr, *Point(0, 0, 400), nullptr, 200, 200, 200));
  EXPECT_FALSE(PointsTooClose(job, *origin, nullptr, *onOther, nullptr, 0, 0, 0)) << "other layer";
  EXPECT_FALSE(PointsTooClose(job, *origin, nullptr, *origin, nullptr, 0, 0, 0)) << "the same point";
  // Point and segment: a flat-ended band of half width 50, reached within 200 + 50.
  struct tCase {
    int32_t x, y;
    bool close;
  } cases[] = {{1250, 0, true},   {1251, 0, false},  {-250, 0, true},   {500, 300, true},
               {500, 301, false}, {1200, 150, true}, {1200, 300, false}};
  // The point (1200, 150) lies 200 past the end and 150 - 50 = 100 beside the band, about 224 away
  // and within 250. At (1200, 300) the offsets are 200 and 250, about 320, which is clear.
  for (const tCase& c : cases)
    EXPECT_EQ(PointTooCloseToSegment(job, *Point(0, c.x, c.y), nullptr, *segment, nullptr, 0, 0), c.close)
        << c.x << "," << c.y;
  EXPECT_FALSE(PointTooCloseToSegment(job, *onOther, nullptr, *segment, nullptr, 0, 0));
  EXPECT_FALSE(PointTooCloseToSegment(job, *end, nullptr, *dot, nullptr, 0, 0)) << "a segment of length 0";
  // Segments: a band of 200 + 50 against one of 50.
  const auto parallel = [&](int layer, int32_t y) {
    return Segment(Point(layer, 0, y), Point(layer, 1000, y));
  };
  // The gap of 300 is used up exactly by 50 + 200 + 50.
  EXPECT_TRUE(SegmentsTooClose(job, *segment, nullptr, *parallel(0, 300), nullptr));
  EXPECT_FALSE(SegmentsTooClose(job, *segment, nullptr, *parallel(0, 301), nullptr));
  EXPECT_FALSE(SegmentsTooClose(job, *segment, nullptr, *parallel(1, 0), nullptr));
  // The two are only 10 apart, yet a segment of length 0 is expected to report no conflict.
  EXPECT_FALSE(SegmentsTooClose(job, *dot, nullptr, *parallel(0, 10), nullptr));
}

TEST_F(BgaClearance, WorkEdgesOfOneSignalMeetOnlyThroughVias)
{
  cRouterSignal* a = f.AddSignal();
  cRouterSignal* b = f.AddSignal();
  WorkGraph graphA, graphB;
  const auto work = [](WorkGraph& graph, cRouterEdge* edge) {
    WorkVertex* v1 = AddWorkVertex(graph, edge->vertex1);
    WorkVertex* v2 = AddWorkVertex(graph, edge->vertex2);
    WorkEdge* w = AddWorkEdge(graph, v1, v2, edge);
    // Records which router edge the work edge stands for, in the way the router's own work graphs
    // list theirs.
    w->routerEdges.push_back(edge);
    return w;
  };
  WorkEdge* wire1 = work(graphA, Wire(0, 0, 0, 1000, 0));
  WorkEdge* wire2 = work(graphA, Wire(0, 0, 100, 1000, 100));
  // Has the same coordinates as wire2, so the signal alone decides between conflict and none.
  WorkEdge* foreignWire = work(graphB, Wire(0, 0, 100, 1000, 100));
  WorkEdge* via1 = work(graphA, Via({0, 1}, 5000, 0)->edges.front());
  // Stands 100 from via1, far inside the reach of 700, whereas farVia is 45000 away.
  WorkEdge* via2 = work(graphA, Via({0, 1}, 5100, 0)->edges.front());
  WorkEdge* farVia = work(graphA, Via({0, 1}, 50000, 0)->edges.front());
  EXPECT_FALSE(WorkEdgesConflict(job, a, *wire1, a, *wire1)) << "itself";
  // A via is at distance 0 from itself, so without the check for identity it would conflict with
  // itself.
  EXPECT_FALSE(WorkEdgesConflict(job, a, *via1, a, *via1)) << "itself";
  EXPECT_FALSE(WorkEdgesConflict(job, a, *wire1, a, *wire2)) << "wires of one signal";
  EXPECT_TRUE(WorkEdgesConflict(job, a, *wire1, b, *foreignWire));
  EXPECT_TRUE(WorkEdgesConflict(job, a, *via1, a, *via2)) << "vias of one signal";
  EXPECT_FALSE(WorkEdgesConflict(job, a, *via1, a, *farVia));
}

TEST_F(BgaClearance, ViaConflictsMeasureFromEveryLanding)
{
  cRouterSignal* a = f.AddSignal();
  cRouterSignal* b = f.AddSignal();
  const int32_t d = PlainViaDiameter();
  ASSERT_EQ(d, 200);
  // Vias: d/2 + 500 + d/2 apart at most, on a layer both land on.
  struct tCase {
    std::vector<int> layersU;
    int32_t gap;
    bool conflict;
  } cases[] = {{{0, 1}, 0, true}, {{0, 1}, 1, false}, {{1}, 0, true}, {{1}, 1, false}, {{}, 0, false}};
  for (const tCase& c : cases) {
    tBgaClearanceBench t;
    cViaRouterVertex* v = t.Via({0}, 0, 0);
    cViaRouterVertex* u = t.Via(c.layersU, d / 2 + 500 + d / 2 + c.gap, 0);
    // The first via lands on layer 0 only. This second landing gives the pair a common layer 1,
    // and their first edges then lie on different layers, so the edge check below must look at the
    // other landings too.
    if (c.layersU == std::vector<int>{1})
      t.job.routerGraph.AddRouterEdge(v, t.RV(t.Point(1, 0, 0)))->viaEdge = 1;
    EXPECT_EQ(ViaViaConflict(t.job, *v, a, *u, b), c.conflict) << c.gap;
    // A via without landings shares no layer with the other one and has no edge to hand to
    // RouterEdgesConflict.
    if (!u->edges.empty()) {
      EXPECT_EQ(RouterEdgesConflict(t.job, *v->edges.front(), a, *u->edges.front(), b), c.conflict) << c.gap;
    }
  }
  // Via and wire: the wire's band of half width 50 within 400 + d/2 of a landing.
  const int32_t reach = 50 + 400 + d / 2;
  cViaRouterVertex* via = Via({0, 1}, 500, 0);
  EXPECT_TRUE(ViaWireConflict(job, *via, a, *Wire(0, 0, reach, 1000, reach), b));
  EXPECT_FALSE(ViaWireConflict(job, *via, a, *Wire(0, 0, reach + 1, 1000, reach + 1), b));
  EXPECT_FALSE(ViaWireConflict(job, *via, a, *Wire(1, 0, 1000, 1000, 1000), b));
  // Lies on layer 1, while the via edge passed below is the one made for layer 0. The conflict is
  // found only if the whole via is considered.
  cRouterEdge* near = Wire(1, 0, reach, 1000, reach);
  EXPECT_TRUE(ViaWireConflict(job, *via, a, *near, b)) << "the landing on the wire's layer";
  EXPECT_TRUE(RouterEdgesConflict(job, *near, b, *via->edges.front(), a)) << "either order";
  EXPECT_TRUE(RouterEdgesConflict(job, *via->edges.front(), a, *near, b));
}

TEST_F(BgaClearance, WireConflictsTestEndsBandsAndCrossings)
{
  cRouterSignal* a = f.AddSignal();
  cRouterSignal* b = f.AddSignal();
  cRouterEdge* base = Wire(0, 0, 0, 1000, 0);
  struct tCase {
    const char* name;
    int layer;
    int32_t x1, y1, x2, y2;
    bool conflict;
  } cases[] = {
      {"parallel at reach", 0, 0, 300, 1000, 300, true},
      {"parallel beyond reach", 0, 0, 301, 1000, 301, false},
      {"crossing", 0, 500, -2000, 500, 2000, true},
      {"end to end at reach", 0, 1300, 0, 3000, 0, true},
      {"end to end beyond reach", 0, 1301, 0, 3000, 0, false},
      {"on the other layer", 1, 0, 0, 1000, 0, false},
  };
  for (const tCase& c : cases) {
    // In the crossing case the wire's ends are 2000 off the base line and the base's ends are 500
    // from the wire, all beyond 300, so only a test for intersection can find it. End to end, 1300
    // - 1000 = 300 is still a conflict.
    cRouterEdge* other = Wire(c.layer, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(WireWireConflict(job, *base, a, *other, b), c.conflict) << c.name;
    // The general check has to give the same answer as the wire check for two wires.
    EXPECT_EQ(RouterEdgesConflict(job, *base, a, *other, b), c.conflict) << c.name;
  }
}

// A 3 x 3 field at 1 mm whose pads are squares of 0.5 mm owned by their signals, two
// layers with a plain via type between them; wires of 0.2 mm keep 0.1 mm from pads,
// vias of 0.4 mm keep the pad-via clearance.
TEST(BgaClearanceOnAField, SignalsMayTouchTheirOwnPadsAndNoOtherObstacle)
{
  struct tCase {
    int32_t padVia;
    bool viaBlocked;
  } cases[] = {{32000, false}, {60000, true}};
  for (const tCase& c : cases) {
    tBgaFieldJob f(2);
    f.rules.msWidth = 64000;
    f.rules.mdWirePad = 32000;
    f.rules.mdPadVia = c.padVia;
    f.rules.msDrill = 64000;
    f.rules.rlMinViaOuter = f.rules.rlMaxViaOuter = 32000;
    f.rules.rlMinViaInner = f.rules.rlMaxViaInner = 32000;
    std::vector<cRouterSignal*> padSignals = f.AddField(3, 3, kBgaMillimetre);
    // The obstacles are added by hand with the pad's signal as owner, since ownership is what this
    // test is about. A side of 160000 units is 0.5 mm.
    for (const BgaPadRecord* pad : f.job.bgaPads)
      f.AddObstacle(0, pad->x - 80000, pad->y - 80000, pad->x + 80000, pad->y + 80000, pad->signal);
    f.job.viaTypes.append(new cBgaViaType(0x10, 10.0, 0));
    f.job.viaMarginLeft = f.job.viaMarginTop = 1;
    ASSERT_TRUE(f.Connect());
    FillViaTypeLayers(f.job, *f.job.viaTypes.front());
    // Via sites anywhere inside the ring for this test.
    for (cConnectivityVertex* site : f.job.layerPairs.front()->viaGrid.vertices)
      site->flags = 1;
    // Index 4 is the middle of the nine pads. The corner signal is left out of the graph and
    // serves below only as the one asking about an edge.
    ASSERT_TRUE(BuildBgaRouterGraph(f.job, {padSignals[4]}, f.exits));
    cRouterSignal* centre = padSignals[4];
    cRouterSignal* corner = padSignals[0];
    const auto wire = [&](int32_t i1, int32_t j1, int32_t i2, int32_t j2) {
      const cRouterVertex* a = f.At(0, i1, j1)->routerVertex;
      const cRouterVertex* b = f.At(0, i2, j2)->routerVertex;
      for (const cRouterEdge* e : a->edges)
        if (e->OtherEnd(a) == b)
          return e;
      // The cast keeps both returns of the lambda at one type; a plain nullptr would make the
      // deduced types differ.
      return static_cast<const cRouterEdge*>(nullptr);
    };
    // From the centre pad out between two pads: 0.25 mm from either, reached within 0.064 mm.
    const cRouterEdge* out = wire(3, 3, 3, 4);
    // Beyond the wire's end the next pad begins 80000 units away, while the wire reaches 32000 +
    // 32000 = 64000. For the centre signal its own pad does not count; for the corner signal the
    // wire starts inside a foreign pad.
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(EdgeHitsObstacle(f.job, centre, *out));
    EXPECT_TRUE(EdgeHitsObstacle(f.job, corner, *out)) << "through another signal's pad";
    // The via between four pads stands 0.35 mm from their corners.
    const cRouterVertex* via = nullptr;
    // IsVia must come first, because row and column exist only in cViaRouterVertex and the cast is
    // not checked.
    for (const cRouterVertex* v : f.job.routerGraph.Vertices())
      if (v->IsVia() && static_cast<const cViaRouterVertex*>(v)->row == 4 &&
          static_cast<const cViaRouterVertex*>(v)->column == 4)
        via = v;
    ASSERT_NE(via, nullptr);
    // The via is about 113137 units from the nearest pad corners (80000 in both directions) and
    // its radius is 64000. A clearance of 32000 reaches 96000 and passes; 60000 reaches 124000 and
    // is blocked.
    EXPECT_EQ(EdgeHitsObstacle(f.job, centre, *via->edges.front()), c.viaBlocked) << c.padVia;
  }
}
