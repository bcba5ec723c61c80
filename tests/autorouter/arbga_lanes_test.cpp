/*
 * Checks how the edges open to a signal are narrowed to lanes from its pads to the border. The
 * line markers set the active flag on grid edges, AddLaneEdges collects the work graph's edges for
 * the marked ones, and AddViaSiteEdges adds the edges of via positions. The lane functions combine
 * these for one border, while MarkEscapeLanes and MarkClusterLanes choose the borders for a single
 * pad or a group. The marks live in the grids and are shared, so they must be reset or read before
 * the next marking. The last cases cover pad clusters, the removal of dead ends and the marks
 * around terminals on graphs of their own.
 */
#include "ar_bga_fixture.h"

#include "autorouter/arbga_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

typedef std::pair<int32_t, int32_t> tLanePos;
typedef std::pair<tLanePos, tLanePos> tLaneEdge;

tLaneEdge BgaLaneEdgeOf(const cConnectivityEdge* e)
{
  tLanePos a{e->vertex1->index1, e->vertex1->index2};
  tLanePos b{e->vertex2->index1, e->vertex2->index2};
  // The smaller position goes first, so an edge compares equal whichever way round it was created.
  return a < b ? tLaneEdge{a, b} : tLaneEdge{b, a};
}

std::set<tLaneEdge> BgaMarkedEdges(const cLayerConnectivity& grid)
{
  std::set<tLaneEdge> marked;
  for (const cConnectivityEdge* e : grid.edges)
    if (e->active != 0)
      marked.insert(BgaLaneEdgeOf(e));
  return marked;
}

// The via positions among the collected edges.
std::set<tLanePos> BgaViaSitesOf(const tBgaEdgeList& edges)
{
  std::set<tLanePos> sites;
  for (const WorkEdge* e : edges)
    for (const WorkVertex* end : {e->vertex1, e->vertex2})
      if (end->routerVertex != nullptr && end->routerVertex->IsVia()) {
        const auto* via = static_cast<const cViaRouterVertex*>(end->routerVertex);
        sites.insert({via->row, via->column});
      }
  return sites;
}

} // namespace

// A 5 x 5 field (an 11 x 11 grid) of one signal per pad on layer 0 of two layers, with a
// plain via type between them, no wire between pads, and a work graph over everything.
struct BgaLanes : public ::testing::Test {
  BgaLanes()
  {
    // Must be set before Connect. A distance of a full pitch leaves no room between pads, so the
    // job ends up with wireFits 0.
    f.rules.mdWirePad = kBgaMillimetre;
    padSignals = f.AddField(5, 5, kBgaMillimetre);
    f.job.viaTypes.append(new cBgaViaType(0x10, 10.0, 0));
    EXPECT_TRUE(f.Connect());
    FillViaTypeLayers(f.job, *f.job.viaTypes.front());
    QList<cRouterSignal*> all;
    for (cRouterSignal* s : padSignals)
      all.append(s);
    EXPECT_TRUE(BuildBgaRouterGraph(f.job, all, f.exits));
    f.CoverRouterGraph(work);
    // Pad 12 is the centre of the 5 x 5 field, at grid position (5, 5).
    signal = padSignals[12];
    signal->bgaLayers = {f.job.layers[0], f.job.layers[1]};
  }
  cLayerConnectivity& G() { return f.Grid(0); }
  cLayerConnectivity& H() { return f.Grid(1); }

  tBgaFieldJob f{2};
  std::vector<cRouterSignal*> padSignals;
  cRouterSignal* signal = nullptr;
  WorkGraph work;
};

TEST_F(BgaLanes, MarkGridEdgeMarksOnlyAnExistingEdge)
{
  ResetGridMarks(f.job);
  struct tCase {
    tLanePos a, b;
    bool marked;
  } cases[] = {
      {{4, 4}, {4, 5}, true},   {{4, 4}, {5, 5}, true},
      {{5, 4}, {4, 5}, true},   {{0, 1}, {0, 2}, false}, // along the ring
      {{4, 4}, {6, 6}, false},                           // no neighbours
      {{-1, 0}, {0, 0}, false}, {{10, 10}, {11, 11}, false},
  };
  size_t expected = 0;
  for (const tCase& c : cases) {
    EXPECT_EQ(MarkGridEdge(G(), c.a.first, c.a.second, c.b.first, c.b.second), c.marked)
        << c.a.first << "," << c.a.second;
    expected += c.marked;
  }
  EXPECT_EQ(BgaMarkedEdges(G()).size(), expected);
  // The marks go to the grid that is passed in, and the other layer stays untouched.
  EXPECT_TRUE(BgaMarkedEdges(H()).empty());
}

TEST_F(BgaLanes, LineMarkersRunFromTheBorderOrToTheEnd)
{
  // The range excludes its end: from 0 to 3 in column 4 gives the three edges between rows 0-1,
  // 1-2 and 2-3.
  const auto column = [](int32_t j, int32_t from, int32_t to) {
    std::set<tLaneEdge> s;
    for (int32_t k = from; k < to; ++k)
      s.insert({{k, j}, {k + 1, j}});
    return s;
  };
  const auto row = [](int32_t i, int32_t from, int32_t to) {
    std::set<tLaneEdge> s;
    for (int32_t k = from; k < to; ++k)
      s.insert({{i, k}, {i, k + 1}});
    return s;
  };
  // Marks add up until they are reset, so each marker starts from a clean grid.
  ResetGridMarks(f.job);
  // The row is what changes along a "row line": it runs down column 4 from the border to row 3.
  // The column line below runs along row 6 in the same way, and the variants "to end" go on to
  // index 10.
  MarkRowLine(G(), 3, 4);
  EXPECT_EQ(BgaMarkedEdges(G()), column(4, 0, 3));
  ResetGridMarks(f.job);
  MarkColumnLine(G(), 6, 5);
  EXPECT_EQ(BgaMarkedEdges(G()), row(6, 0, 5));
  ResetGridMarks(f.job);
  MarkRowLineToEnd(G(), 7, 2);
  EXPECT_EQ(BgaMarkedEdges(G()), column(2, 7, 10));
  ResetGridMarks(f.job);
  MarkColumnLineToEnd(G(), 2, 8);
  EXPECT_EQ(BgaMarkedEdges(G()), row(2, 8, 10));
}

TEST_F(BgaLanes, EachLaneMarksThePadFreeLinesOfItsOwnGridOnlyWhereTheSignalMayUseIt)
{
  // The pad at (5, 5): its lines on either side run to the border it escapes to.
  struct tCase {
    eBgaLane lane;
    bool alongColumns;
    int32_t from, to;
  } cases[] = {{blTop, true, 0, 4}, {blBottom, true, 6, 10}, {blLeft, false, 0, 4}, {blRight, false, 6, 10}};
  for (const tCase& c : cases) {
    tBgaEdgeList with, without;
    MarkLane(f.job, c.lane, *signal, work, G(), 5, 5, with);
    // Copied before the second call, because MarkLane starts again from cleared marks and these
    // would be lost.
    const std::set<tLaneEdge> used = BgaMarkedEdges(G());
    // With the pad's own layer taken away, the marks that remain do not depend on it. The
    // difference of the two sets is therefore the lines this layer contributes.
    signal->bgaLayers = {f.job.layers[1]};
    MarkLane(f.job, c.lane, *signal, work, G(), 5, 5, without);
    const std::set<tLaneEdge> unused = BgaMarkedEdges(G());
    signal->bgaLayers = {f.job.layers[0], f.job.layers[1]};
    std::set<tLaneEdge> lines;
    // The lines next to the pad's column or row, 4 and 6, hold no pads. For the top lane that is
    // rows 0 to 4 in columns 4 and 6, eight edges in all.
    for (int32_t side : {4, 6})
      for (int32_t k = c.from; k < c.to; ++k)
        lines.insert(c.alongColumns ? tLaneEdge{{k, side}, {k + 1, side}}
                                    : tLaneEdge{{side, k}, {side, k + 1}});
    std::set<tLaneEdge> difference;
    std::set_difference(used.begin(), used.end(), unused.begin(), unused.end(),
                        std::inserter(difference, difference.begin()));
    EXPECT_EQ(difference, lines) << c.lane;
    EXPECT_GT(with.size(), without.size()) << c.lane;
  }
}

TEST_F(BgaLanes, APadInTheFirstRingEscapingUpGetsNoLinesAndNoViaSitesOnTheWay)
{
  tBgaEdgeList output;
  MarkLaneTop(f.job, *signal, work, G(), 1, 5, output);
  // Row 1 is already the first ring of pads, so the pad-free lines above it have no length. The
  // two diagonals lead back into the field to (2, 4) and (2, 6).
  EXPECT_EQ(BgaMarkedEdges(G()), std::set<tLaneEdge>({{{1, 5}, {2, 4}}, {{1, 5}, {2, 6}}}))
      << "only the diagonals back from the pad";
  EXPECT_EQ(BgaViaSitesOf(output), std::set<tLanePos>({{2, 4}, {2, 6}})) << "only those beside the pad";
}

TEST_F(BgaLanes, APadInTheSecondRingGetsAViaSiteInRowTwoOnlyWithTopMarginOne)
{
  // The expected sites hold for the case where no wire fits between pads, so this is checked
  // first.
  ASSERT_EQ(f.job.wireFits, 0);
  struct tCase {
    int32_t margin;
    std::set<tLanePos> sites;
  } cases[] = {{1, {{2, 4}, {2, 6}}}, {3, {}}, {0, {}}};
  for (const tCase& c : cases) {
    f.job.viaMarginTop = c.margin;
    tBgaEdgeList output;
    // The pad stands in row 3, so the positions on its way out are in row 2. They are taken when
    // the top margin is exactly 1, while 0 and 3 give none.
    MarkLaneTop(f.job, *signal, work, G(), 3, 5, output);
    EXPECT_EQ(BgaViaSitesOf(output), c.sites) << c.margin;
  }
}

TEST_F(BgaLanes, ASecondRingPadMarksTheOtherGridsOnlyWhenNoWireFits)
{
  // The second ring seen from each border of the 11 x 11 grid, and the lines its lane
  // draws on the other grid: two pad-free lines from that border (micro vias off).
  struct tCase {
    eBgaLane lane;
    tLanePos pad;
    bool alongColumns;
    int32_t from, to;
  } cases[] = {
      {blTop, {3, 5}, true, 0, 2},
      {blLeft, {5, 3}, false, 0, 2},
      {blRight, {5, 7}, false, 8, 10},
      {blBottom, {7, 5}, true, 8, 10},
  };
  for (const tCase& c : cases) {
    for (const uint8_t fits : {uint8_t(0), uint8_t(1)}) {
      // Set directly on the job after the grids were built, so that only the choice made by the
      // lane function changes.
      f.job.wireFits = fits;
      tBgaEdgeList output;
      MarkLane(f.job, c.lane, *signal, work, G(), c.pad.first, c.pad.second, output);
      // For the top lane and no fitting wire these are rows 0 to 2 in columns 4 and 6, four edges
      // on the other layer. When a wire fits, the set stays empty.
      std::set<tLaneEdge> expected;
      if (fits == 0)
        for (int32_t side : {4, 6})
          for (int32_t k = c.from; k < c.to; ++k)
            expected.insert(c.alongColumns ? tLaneEdge{{k, side}, {k + 1, side}}
                                           : tLaneEdge{{side, k}, {side, k + 1}});
      EXPECT_EQ(BgaMarkedEdges(H()), expected) << c.lane << " " << int(fits);
    }
  }
}

TEST(BgaLaneDirections, BySideOfTheTwoDiagonals)
{
  // On the main diagonal the side of the centre decides, and the centre is (n - 1) / 2. For 7 x 7
  // it is 3, so (1, 1) goes left and up, while (3, 3) is not below it and goes right and down. For
  // 8 x 8 it is 3.5, and (3, 3) goes left and up.
  struct tCase {
    int32_t rows, columns, i, j;
    std::vector<eBgaLane> lanes;
  } cases[] = {
      {7, 7, 1, 1, {blLeft, blTop}},
      {7, 7, 3, 3, {blRight, blBottom}},
      {7, 7, 5, 5, {blRight, blBottom}},
      {7, 7, 1, 3, {blTop}},
      {7, 7, 3, 5, {blRight}},
      {7, 7, 5, 3, {blBottom}},
      {7, 7, 5, 1, {blLeft}},
      {7, 7, 1, 5, {blTop}},
      {7, 7, 3, 1, {blLeft}},
      // Halves in doubles: 3 < 3.5.
      {8, 8, 3, 3, {blLeft, blTop}},
      // On the second diagonal of a field that is not square.
      {5, 7, 4, 1, {blRight, blTop}},
      {5, 7, 2, 4, {blLeft, blBottom}},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(BgaLaneDirections(c.rows, c.columns, c.i, c.j), c.lanes)
        << c.rows << "x" << c.columns << " " << c.i << "," << c.j;
  // No pad of a square field lies on the second diagonal.
  for (int32_t n : {5, 7, 9, 11})
    for (int32_t i = 1; i < n; i += 2)
      for (int32_t j = 1; j < n; j += 2)
        EXPECT_EQ(BgaLaneDirections(n, n, i, j).size(), i == j ? 2u : 1u) << n << " " << i << "," << j;
}

TEST_F(BgaLanes, AMainDiagonalPadEscapesBothWays)
{
  tBgaEdgeList both, left, top;
  MarkEscapeLanes(f.job, *signal, work, G(), 3, 3, both);
  MarkLaneLeft(f.job, *signal, work, G(), 3, 3, left);
  MarkLaneTop(f.job, *signal, work, G(), 3, 3, top);
  // The lists are compared element by element, so the order counts: the left lane comes first,
  // then the top one.
  tBgaEdgeList expected = left;
  expected.insert(expected.end(), top.begin(), top.end());
  EXPECT_EQ(both, expected);
  tBgaEdgeList one, up;
  MarkEscapeLanes(f.job, *signal, work, G(), 3, 7, one);
  MarkLaneTop(f.job, *signal, work, G(), 3, 7, up);
  EXPECT_EQ(one, up) << "off the diagonal: one lane";
}

TEST_F(BgaLanes, AClusterInTheTopTriangleEscapesOnlyUpFromItsTopmostPad)
{
  const auto padAt = [&](int32_t i, int32_t j) {
    // Turns a grid position back into a pad number: (3, 5) gives (3 / 2) * 5 + 5 / 2 = 7, with
    // whole-number division.
    return f.job.bgaPads[(i / 2) * 5 + j / 2]->smdContact->point;
  };
  // (1, 1) has no attached vertex: the outermost ring.
  const std::vector<cContactPoint*> cluster = {padAt(3, 5), padAt(3, 7), padAt(1, 1)};
  ASSERT_EQ(cluster[2]->vertex, nullptr);
  // The pad at (1, 1) would be the topmost, but it has no vertex and is passed over. The other two
  // share row 3, and the lane starts from the one that comes first.
  tBgaEdgeList lanes, top;
  MarkClusterLanes(f.job, *signal, cluster, work, lanes);
  MarkLaneTop(f.job, *signal, work, G(), 3, 5, top);
  EXPECT_EQ(lanes, top);

  // Both diagonals' pads: bottom, top, left, right in that order from the pads furthest out.
  const std::vector<cContactPoint*> spread = {padAt(3, 3), padAt(7, 7), padAt(5, 3)};
  tBgaEdgeList all, expected;
  MarkClusterLanes(f.job, *signal, spread, work, all);
  MarkLaneBottom(f.job, *signal, work, G(), 7, 7, expected);
  MarkLaneTop(f.job, *signal, work, G(), 3, 3, expected);
  MarkLaneLeft(f.job, *signal, work, G(), 3, 3, expected);
  MarkLaneRight(f.job, *signal, work, G(), 7, 7, expected);
  EXPECT_EQ(all, expected);
}

TEST_F(BgaLanes, ViaSitesAndLaneEdgesComeFromTheWorkGraph)
{
  tBgaEdgeList sites;
  AddViaSiteEdges(work, 4, 4, sites);
  // One edge for each of the two layers that the via joins.
  ASSERT_EQ(sites.size(), 2u);
  for (const WorkEdge* e : sites)
    EXPECT_EQ(e->routerEdge->viaEdge, 1);
  ResetGridMarks(f.job);
  // A single marked grid edge must lead to exactly one work edge, the one whose router edge was
  // made from it.
  MarkGridEdge(G(), 4, 4, 4, 5);
  tBgaEdgeList lane;
  AddLaneEdges(work, lane);
  ASSERT_EQ(lane.size(), 1u);
  EXPECT_EQ(BgaLaneEdgeOf(lane.front()->routerEdge->chain.front()), tLaneEdge({{4, 4}, {4, 5}}));
}

TEST(BgaPads, AdjacentPadsAreTheEightLatticeNeighbours)
{
  cLayerConnectivity grid(nullptr);
  const auto pad = [&](int32_t i, int32_t j) {
    auto point = std::make_unique<cContactPoint>(0, 0);
    // The vertex belongs to the grid and the contact point to the caller, so both have to live as
    // long as the cluster uses them.
    point->vertex = AddConnectivityVertex(grid, 0, 0);
    point->vertex->index1 = i;
    point->vertex->index2 = j;
    return point;
  };
  const auto a = pad(5, 5);
  // Neighbouring pads are 2 grid steps apart in a row, a column or both. The position handed back
  // is the point halfway between: (5, 5) and (7, 3) give (6, 4).
  struct tCase {
    int32_t i, j;
    bool adjacent;
    int32_t row, column;
  } cases[] = {
      {7, 7, true, 6, 6},  {7, 5, true, 6, 5},  {7, 3, true, 6, 4},  {5, 7, true, 5, 6},  {5, 3, true, 5, 4},
      {3, 7, true, 4, 6},  {3, 5, true, 4, 5},  {3, 3, true, 4, 4},  {5, 5, false, 0, 0}, {9, 5, false, 0, 0},
      {5, 9, false, 0, 0}, {6, 6, false, 0, 0}, {7, 9, false, 0, 0},
  };
  for (const tCase& c : cases) {
    const auto b = pad(c.i, c.j);
    // Set anew for each case, because a pair that is not adjacent leaves both values as they were.
    int32_t row = 0, column = 0;
    EXPECT_EQ(PadsAdjacent(*a, *b, row, column), c.adjacent) << c.i << "," << c.j;
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(c.row, c.column)) << c.i << "," << c.j;
  }
  cContactPoint loose(0, 0);
  int32_t row = 0, column = 0;
  EXPECT_FALSE(PadsAdjacent(*a, loose, row, column)) << "a pad without grid vertex";

  tBgaFieldJob f(1);
  const auto far = pad(9, 9);
  const auto near = pad(7, 5);
  std::vector<cContactPoint*> cluster = {a.get()};
  // (9, 9) is four steps away from (5, 5), so it is refused and the cluster stays as it is.
  EXPECT_FALSE(AddPadToCluster(f.job, cluster, far.get()));
  EXPECT_TRUE(AddPadToCluster(f.job, cluster, near.get()));
  // (9, 7) is a neighbour of (7, 5) but not of (5, 5), so a cluster grows from pad to pad and its
  // members need not all touch the first one.
  const auto next = pad(9, 7);
  EXPECT_TRUE(AddPadToCluster(f.job, cluster, next.get())) << "next to the pad added last";
  EXPECT_EQ(cluster, std::vector<cContactPoint*>({a.get(), near.get(), next.get()}));
}

TEST(BgaPruning, DeadEndsGoFromTheTipInwardsAndPathsBetweenTerminalsStay)
{
  cRouterGraph graph;
  // The parts hold nothing of interest; their addresses make the two vertices terminals.
  cSignalPart part1(nullptr), part2(nullptr);
  WorkGraph work;
  const auto vertex = [&](cSignalPart* terminal) {
    return AddWorkVertex(work, graph.AddRouterVertex(nullptr, terminal));
  };
  WorkVertex* t1 = vertex(&part1);
  WorkVertex* a = vertex(nullptr);
  WorkVertex* b = vertex(nullptr);
  WorkVertex* t2 = vertex(&part2);
  const auto link = [&](WorkVertex* x, WorkVertex* y) { return AddWorkEdge(work, x, y, nullptr); };
  std::vector<WorkEdge*> path = {link(t1, a), link(a, b), link(b, t2)};
  // The end vertices have a single edge each, but terminals are not dead ends and stay.
  EXPECT_EQ(PruneDeadEnds(work), 0);

  WorkVertex* s1 = vertex(nullptr);
  WorkVertex* s2 = vertex(nullptr);
  WorkVertex* s3 = vertex(nullptr);
  std::vector<WorkEdge*> spur = {link(a, s1), link(s1, s2), link(s2, s3)};
  // A loop of its own keeps every vertex at two edges.
  WorkVertex* l1 = vertex(nullptr);
  WorkVertex* l2 = vertex(nullptr);
  WorkVertex* l3 = vertex(nullptr);
  link(l1, l2);
  link(l2, l3);
  link(l3, l1);
  // A disabled edge does not count.
  WorkVertex* d = vertex(nullptr);
  link(b, d)->enabled = 0;
  link(d, t2);
  // The count is in vertices. s3 has one edge and goes first, which leaves s2 and then s1 with
  // one; the chain stops at a, which keeps its two path edges. The fourth is d: its edge to b is
  // disabled, so one enabled edge is left.
  EXPECT_EQ(PruneDeadEnds(work), 4);
  for (const WorkVertex* v : {s1, s2, s3, d})
    EXPECT_EQ(v->active, 0);
  for (const WorkVertex* v : {t1, a, b, t2, l1, l2, l3})
    EXPECT_EQ(v->active, 1);
  for (const WorkEdge* e : spur)
    EXPECT_EQ(e->enabled, 0);
  for (const WorkEdge* e : path)
    EXPECT_EQ(e->enabled, 1);
  EXPECT_EQ(PruneDeadEnds(work), 0) << "nothing left";
}

TEST(BgaTerminalAreas, TheMarksReachTheTerminalsAndTheirNeighbours)
{
  tBgaFieldJob f(1);
  std::vector<cRouterSignal*> padSignals = f.AddField(3, 3, kBgaMillimetre);
  cRouterSignal* centre = padSignals[4];
  ASSERT_TRUE(f.Build({centre}));
  // Old marks have to go first, since the set is compared with all vertices that carry the value
  // 7.
  f.job.routerGraph.ResetMarks();
  SetTerminalAreaMarks(*centre, 7);
  std::set<const cRouterVertex*> marked;
  for (const cRouterVertex* v : f.job.routerGraph.Vertices())
    if (v->usabilityMark == 7)
      marked.insert(v);
  // Built from the graph itself: each terminal and the vertices at the other end of its edges.
  // Here that is the escape terminal with its 20 exits and the pad's terminal with its one grid
  // vertex, 23 in all.
  std::set<const cRouterVertex*> expected;
  for (const cSignalPart* part : centre->parts) {
    const cRouterVertex* t = part->terminalRouterVertex;
    ASSERT_NE(t, nullptr);
    expected.insert(t);
    for (const cRouterEdge* e : t->edges) {
      EXPECT_EQ(e->visitMark, 7);
      expected.insert(e->OtherEnd(t));
      for (const cRouterEdge* next : e->OtherEnd(t)->edges)
        if (next != e) {
          // The edges beyond the neighbours are marked too, as long as they lead to a grid vertex.
          // One that ends at a vertex without a grid vertex, such as another terminal, keeps 0.
          EXPECT_EQ(next->visitMark, next->OtherEnd(e->OtherEnd(t))->connectivityVertex != nullptr ? 7 : 0);
        }
    }
  }
  EXPECT_EQ(marked, expected);
  // The pad's grid vertex is marked, its neighbours only through the edges to it.
  EXPECT_EQ(f.At(0, 3, 3)->routerVertex->usabilityMark, 7);
  EXPECT_EQ(f.At(0, 2, 2)->routerVertex->usabilityMark, 0);
}
