/*
 * Checks the two steps that turn a ball field into something to route on: Connect lays a
 * half-pitch grid over each layer and a via grid over each layer pair, and BuildBgaRouterGraph
 * makes router vertices and edges from the parts of the grids that are usable. Balls stand at odd
 * row and column indices, the ring of index 0 and the last index holds the exits. A vertex with
 * flags 0 or an edge with Capacity 0 is closed, and the graph step leaves it out. Rules, kept
 * signals and obstacles must therefore be set before Connect, and via types need FillViaTypeLayers
 * before the graph is built. Several cases change flags by hand between the two steps to test the
 * second one alone.
 */
#include "ar_bga_fixture.h"

#include "autorouter/arbga.h"
#include "autorouter/arbga_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Mostly a grid position as row, column; the case about fields without pitch uses it for board
// coordinates x, y.
typedef std::pair<int32_t, int32_t> tGridPos;

tGridPos BgaPosOf(const cConnectivityVertex* vertex)
{
  return {vertex->index1, vertex->index2};
}

bool BgaOnRing(const cLayerConnectivity& grid, const cConnectivityVertex* v)
{
  return v->index1 == 0 || v->index2 == 0 || v->index1 == grid.rowCount - 1 ||
         v->index2 == grid.columnCount - 1;
}

// The positions of the via grid that admit the flag bit.
std::set<tGridPos> BgaViaSitesAdmitting(const cLayerPair& pair, int32_t bit)
{
  // Bit 1 of a via grid vertex admits plain vias and bit 2 micro vias, so 3 admits both and 0
  // none.
  std::set<tGridPos> sites;
  for (const cConnectivityVertex* v : pair.viaGrid.vertices)
    if ((v->flags & bit) != 0)
      sites.insert(BgaPosOf(v));
  return sites;
}

} // namespace

TEST(BgaConnectivity, AThreeByThreeFieldGivesASevenBySevenGridWithInwardRingEdges)
{
  tBgaFieldJob f(1);
  f.AddField(3, 3, kBgaMillimetre);
  ASSERT_TRUE(f.Connect());
  EXPECT_EQ(f.job.halfPitchX, kBgaMillimetre / 2);
  EXPECT_EQ(f.job.halfPitchY, kBgaMillimetre / 2);
  const cLayerConnectivity& grid = f.Grid(0);
  // Three pads in a direction take the indices 1, 3 and 5; with the points between them and the
  // ring at 0 and 6 this gives 2 * 3 + 1 = 7 lines.
  ASSERT_EQ(grid.rowCount, 7);
  ASSERT_EQ(grid.columnCount, 7);
  ASSERT_EQ(grid.vertices.size(), 49);
  // The board point of (i, j) lies half a pitch outside the field at the ring.
  const cConnectivityVertex* corner = f.At(0, 0, 0);
  EXPECT_EQ(std::make_pair(corner->x, corner->y), std::make_pair(-kBgaMillimetre / 2, -kBgaMillimetre / 2));
  // The first index runs along y and the second along x, both starting one half pitch before the
  // first pad. Index 6 gives y = (6 - 1) / 2 = 2.5 mm and index 4 gives x = (4 - 1) / 2 = 1.5 mm.
  const cConnectivityVertex* far = f.At(0, 6, 4);
  EXPECT_EQ(std::make_pair(far->x, far->y), std::make_pair(3 * kBgaMillimetre / 2, 5 * kBgaMillimetre / 2));
  int ringPoints = 0;
  for (const cConnectivityVertex* v : grid.vertices) {
    if (!BgaOnRing(grid, v))
      continue;
    // Corners have no inner neighbour in a straight line, so they are closed and get no edges.
    const bool isCorner = (v->index1 == 0 || v->index1 == 6) && (v->index2 == 0 || v->index2 == 6);
    if (isCorner) {
      EXPECT_EQ(v->flags, 0);
      EXPECT_TRUE(v->edges.isEmpty());
      continue;
    }
    ++ringPoints;
    // The single edge leads inwards. There are none along the ring, so a route cannot run round
    // the field outside the pads.
    ASSERT_EQ(v->edges.size(), 1) << v->index1 << "," << v->index2;
    const cConnectivityVertex* inner = v->edges.front()->OtherEnd(v);
    EXPECT_FALSE(BgaOnRing(grid, inner)) << v->index1 << "," << v->index2;
    // One index differs by one, so the edge is straight and not a diagonal.
    EXPECT_EQ(std::abs(inner->index1 - v->index1) + std::abs(inner->index2 - v->index2), 1);
  }
  // Five points on each of the four sides between the corners, and all of them are exits.
  EXPECT_EQ(ringPoints, 20);
  EXPECT_EQ(f.exits.size(), 20);
  // Straight along rows 1..5 (6 each) and columns 1..5, and both diagonals over 4 x 4 cells.
  EXPECT_EQ(grid.edges.size(), 5 * 6 * 2 + 4 * 4 * 2);
}

TEST(BgaConnectivity, PadsInTheOutermostRingOrWithoutARoutedSignalAreNeverAttached)
{
  tBgaFieldJob f(1);
  std::vector<cRouterSignal*> padSignals = f.AddField(4, 4, kBgaMillimetre);
  // The inner pad at (5, 5) belongs to a signal the job keeps as it is.
  f.jobSignals[10]->keep = 1;
  ASSERT_TRUE(f.Connect());
  // Pad k of the 4 x 4 field stands at row 1 + 2 * (k / 4), column 1 + 2 * (k % 4): pad 7 is in
  // row 1 and column 3 of the field, hence at (3, 7). Pads 5, 6, 9 and 10 are the ones inside the
  // outermost ring.
  struct tCase {
    int pad;
    tGridPos at;
    bool attached;
  } cases[] = {
      {0, {1, 1}, false}, {1, {1, 3}, false}, {4, {3, 1}, false}, {7, {3, 7}, false},
      {5, {3, 3}, true},  {6, {3, 5}, true},  {9, {5, 3}, true},  {10, {5, 5}, false},
  };
  for (const tCase& c : cases) {
    const BgaPadRecord* pad = f.job.bgaPads[c.pad];
    const cConnectivityVertex* v = f.At(0, c.at.first, c.at.second);
    ASSERT_NE(v, nullptr);
    // Being attached shows in several places that must agree: the contact point's vertex, the
    // vertex's own flags, its edges and the part's bgaFlag. For an unattached pad the grid point
    // is closed together with its edges, so other signals cannot pass through the pad either.
    EXPECT_EQ(pad->smdContact->point->vertex == v, c.attached) << c.pad;
    EXPECT_EQ(v->isContact != 0, c.attached) << c.pad;
    EXPECT_EQ(v->flags != 0, c.attached) << c.pad;
    for (const cConnectivityEdge* e : v->edges)
      EXPECT_EQ(e->Capacity != 0, c.attached) << c.pad;
    EXPECT_EQ(FindPartOfContactPoint(*pad->signal, pad->smdContact->point)->bgaFlag != 0, c.attached)
        << c.pad;
  }
}

TEST(BgaConnectivity, ViaSitesKeepTheirMarginsFromTheBorder)
{
  struct tCase {
    bool wireFits;
    int32_t first, last;
  } cases[] = {{true, 4, 8}, {false, 2, 10}};
  // The grid has the indices 0 to 12 and the margins are equal on both sides: 12 - 4 = 8 where a
  // wire fits between pads, 12 - 2 = 10 where none does.
  for (const tCase& c : cases) {
    tBgaFieldJob f(2);
    if (!c.wireFits)
      f.rules.mdWirePad = kBgaMillimetre;
    f.AddField(6, 6, kBgaMillimetre, 0, false);
    ASSERT_TRUE(f.Connect());
    ASSERT_EQ(f.job.layerPairs.front()->viaGrid.rowCount, 13);
    const std::set<tGridPos> sites = BgaViaSitesAdmitting(*f.job.layerPairs.front(), 1);
    ASSERT_FALSE(sites.empty());
    // The start values lie outside the indices 0 to 12, so the first site replaces all four.
    int32_t iMin = 99, iMax = -1, jMin = 99, jMax = -1;
    for (const tGridPos& p : sites) {
      iMin = std::min(iMin, p.first);
      iMax = std::max(iMax, p.first);
      jMin = std::min(jMin, p.second);
      jMax = std::max(jMax, p.second);
    }
    EXPECT_EQ(std::vector<int32_t>({iMin, iMax, jMin, jMax}),
              std::vector<int32_t>({c.first, c.last, c.first, c.last}))
        << c.wireFits;
    // Never on a pad of the pair's layers.
    EXPECT_EQ(sites.count({5, 5}), 0u);
    // An even row lies between two pads of the column, so this neighbour of the pad at (5, 5) is
    // free for a via in both cases.
    EXPECT_EQ(sites.count({4, 5}), 1u);
  }
}

TEST(BgaConnectivity, MicroViasMayStandOnEveryPadOfEveryPair)
{
  for (const bool micro : {true, false}) {
    tBgaFieldJob f(3, micro);
    f.job.microVias = micro;
    f.AddField(6, 6, kBgaMillimetre, 0, false);
    ASSERT_TRUE(f.Connect());
    for (int pad = 0; pad < 36; ++pad) {
      // Pad 14 is in row 2 and column 2 of the field, which gives the grid position (5, 5).
      const tGridPos at{1 + 2 * (pad / 6), 1 + 2 * (pad % 6)};
      const cConnectivityVertex* nearSite = BgaGridVertex(f.job.layerPairs[0]->viaGrid, at.first, at.second);
      const cConnectivityVertex* farSite = BgaGridVertex(f.job.layerPairs[1]->viaGrid, at.first, at.second);
      // Pads have odd indices, so 5 and 7 remain: the four pads 14, 15, 20 and 21.
      const bool insideMargins = at.first > 3 && at.first < 9 && at.second > 3 && at.second < 9;
      // The pads stand on layer 0, which belongs to the first pair, so a plain via is refused on
      // them there. The second pair has no pads on its layers and admits plain vias inside the
      // margins. Micro vias are admitted on both pairs and on the outermost pads as well, as the
      // margins do not hold them back here.
      EXPECT_EQ(nearSite->flags, micro ? 2 : 0) << pad;
      EXPECT_EQ(farSite->flags, micro ? 2 : (insideMargins ? 1 : 0)) << pad;
    }
  }
}

TEST(BgaConnectivity, AnExitWhoseEdgePassesWithinReachOfAnObstacleIsDropped)
{
  // The exit at (0, 2) stands at x = 0.5 mm between two pads, its edge runs from
  // y = -0.5 mm to 0; the corridor reaches 10000 + 20000 / 2 to either side.
  struct tCase {
    int32_t gap;
    bool owned;
    // The reach is 20000 to each side. A gap of 0 touches the corridor and counts as blocked,
    // -5000 overlaps it, and 1 clears it by one unit. An obstacle that belongs to a signal blocks
    // just like a free one, since the exit is not yet given to any signal.
    bool dropped;
  } cases[] = {{0, false, true}, {-5000, false, true}, {1, false, false}, {0, true, true}};
  for (const tCase& c : cases) {
    tBgaFieldJob f(1);
    f.rules.msWidth = 20000;
    f.rules.mdWireWire = 10000;
    f.AddField(3, 3, kBgaMillimetre, 0, false);
    const int32_t x = kBgaMillimetre / 2 + 20000 + c.gap;
    f.AddObstacle(0, x, -100000, x + 1000, -90000, c.owned ? f.AddSignal() : nullptr);
    ASSERT_TRUE(f.Connect());
    const cConnectivityVertex* exit = f.At(0, 0, 2);
    EXPECT_EQ(f.exits.contains(const_cast<cConnectivityVertex*>(exit)), !c.dropped) << c.gap;
    EXPECT_EQ(exit->flags, c.dropped ? 0 : 1) << c.gap;
    // The edge is closed along with the exit, and the other 19 exits remain as they were.
    EXPECT_EQ(exit->edges.front()->Capacity, c.dropped ? 0 : 1) << c.gap;
    EXPECT_EQ(f.exits.size(), c.dropped ? 19 : 20) << c.gap;
  }
}

TEST(BgaConnectivity, EdgeBlockedLooksAtOwnersAndNeverAtADegenerateEdge)
{
  tBgaFieldJob f(1);
  cRouterSignal* owner = f.AddSignal();
  cRouterSignal* other = f.AddSignal();
  f.AddObstacle(0, -100, -100, 100, 100, owner);
  f.AddObstacle(0, 6000, 1000, 6200, 1200);
  cLayerConnectivity& grid = f.Grid(0);
  cConnectivityVertex* a = AddConnectivityVertex(grid, 0, 0);
  cConnectivityVertex* b = AddConnectivityVertex(grid, 5000, 0);
  cConnectivityVertex* c = AddConnectivityVertex(grid, 9000, 0);
  // A second vertex at the same place as the first, to get an edge of length zero.
  cConnectivityVertex* same = AddConnectivityVertex(grid, 0, 0);
  cConnectivityEdge* ab = AddConnectivityEdge(grid, 0, 0, 5000, 0, a, b);
  cConnectivityEdge* bc = AddConnectivityEdge(grid, 5000, 0, 9000, 0, b, c);
  cConnectivityEdge* point = AddConnectivityEdge(grid, 0, 0, 0, 0, a, same);
  const cRouterLayer& layer = *f.job.layers[0];
  EXPECT_FALSE(EdgeBlocked(layer, owner, *ab, 100, 100)) << "only the signal's own obstacle";
  EXPECT_TRUE(EdgeBlocked(layer, other, *ab, 100, 100));
  EXPECT_TRUE(EdgeBlocked(layer, nullptr, *ab, 100, 100)) << "with no signal every obstacle blocks";
  // The reach is half the first number plus the whole second one: 50 + 899 = 949, while the
  // obstacle begins at y = 1000. With 950 the sum is exactly 1000, and touching already blocks.
  EXPECT_FALSE(EdgeBlocked(layer, nullptr, *bc, 100, 899)) << "51 short of the free obstacle beside it";
  EXPECT_TRUE(EdgeBlocked(layer, nullptr, *bc, 100, 950)) << "touches it";
  // The corridor is 50 + 5000 wide to each side, but it ends at x = 5000 and the free obstacle
  // begins at x = 6000. The obstacle around the origin is the signal's own and is passed over.
  EXPECT_FALSE(EdgeBlocked(layer, owner, *ab, 100, 5000))
      << "flat ends: the free obstacle lies beyond its end";
  // The point lies in the middle of an obstacle and the reach is huge, yet an edge without length
  // has no direction to build a corridor from and is answered with false.
  EXPECT_FALSE(EdgeBlocked(layer, nullptr, *point, 100, 100000));
}

TEST(BgaConnectivity, AFieldWithoutPitchInOneDirectionAnswersFalse)
{
  struct tCase {
    const char* name;
    // Board coordinates as x, y, not grid positions. One row or one column gives no pitch in the
    // other direction, and a pitch of 1 halves to 0 in whole numbers.
    std::vector<tGridPos> pads;
  } cases[] = {
      {"single row", {{0, 0}, {1000, 0}, {2000, 0}}},
      {"single column", {{0, 0}, {0, 1000}}},
      {"pitch of one unit", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"no pads", {}},
  };
  for (const tCase& c : cases) {
    tBgaFieldJob f(1);
    for (const tGridPos& p : c.pads)
      f.AddPad(p.first, p.second, 0, nullptr);
    EXPECT_FALSE(f.Connect()) << c.name;
    // A refused field leaves the grid empty, not partly built.
    EXPECT_TRUE(f.Grid(0).vertices.isEmpty()) << c.name;
  }
  tBgaFieldJob two(1);
  for (const tGridPos& p : std::vector<tGridPos>{{0, 0}, {2, 0}, {0, 2}, {2, 2}})
    two.AddPad(p.first, p.second, 0, nullptr);
  EXPECT_TRUE(two.Connect()) << "a pitch of two units halves to one";
  EXPECT_EQ(two.Grid(0).rowCount, 5);
}

TEST(BgaConnectivity, EachLayerIsAnnounced)
{
  tBgaFieldJob f(3);
  f.AddField(2, 2, kBgaMillimetre);
  ASSERT_TRUE(f.Connect());
  // Each layer overwrites the text of the one before, so the last of the three announcements is
  // what can be read afterwards.
  EXPECT_EQ(f.job.ActivityText(), QStringLiteral("Creating connectivity graphs. Layer 2"));
}

TEST(BgaConnectivity, AStopRequestEndsThePhase)
{
  tBgaFieldJob f(1);
  f.AddField(3, 3, kBgaMillimetre);
  // Requested before the phase begins, so Connect must notice it by itself and hand out no exits.
  f.job.RequestStop();
  EXPECT_FALSE(f.Connect());
  EXPECT_TRUE(f.exits.isEmpty());
}

// ---- router graph

TEST(BgaRouterGraph, UsableGridVerticesAndEdgesGetRouterVerticesAndEdges)
{
  tBgaFieldJob f(1);
  f.AddField(4, 4, kBgaMillimetre);
  // Without signals to escape there are no terminals, so the graph's vertices can be counted
  // against the usable grid vertices one to one.
  ASSERT_TRUE(f.Build({}));
  int usableVertices = 0, usableEdges = 0;
  for (const cConnectivityVertex* v : f.Grid(0).vertices) {
    EXPECT_EQ(v->routerVertex != nullptr, v->flags != 0);
    if (v->routerVertex != nullptr) {
      EXPECT_EQ(v->routerVertex->connectivityVertex, v);
    }
    usableVertices += v->flags != 0;
  }
  for (const cConnectivityEdge* e : f.Grid(0).edges)
    usableEdges += e->Capacity != 0 && e->vertex1->flags != 0 && e->vertex2->flags != 0;
  EXPECT_EQ(int(f.job.routerGraph.Vertices().size()), usableVertices);
  ASSERT_EQ(int(f.job.routerGraph.Edges().size()), usableEdges);
  // The outermost pads and the ring corners are out.
  EXPECT_EQ(f.At(0, 1, 1)->routerVertex, nullptr);
  EXPECT_EQ(f.At(0, 0, 0)->routerVertex, nullptr);
  for (const cRouterEdge* e : f.job.routerGraph.Edges()) {
    // At this stage a router edge stands for exactly one grid edge, in the same direction, and
    // takes its length from it.
    ASSERT_EQ(e->chain.size(), 1u);
    const cConnectivityEdge* g = e->chain.front();
    EXPECT_EQ(e->vertex1, g->vertex1->routerVertex);
    EXPECT_EQ(e->vertex2, g->vertex2->routerVertex);
    EXPECT_DOUBLE_EQ(e->length, std::hypot(double(g->x2 - g->x1), double(g->y2 - g->y1)));
  }
}

TEST(BgaRouterGraph, ViaTypesStandWhereEveryLayerAndPairAdmitsThem)
{
  tBgaFieldJob f(3);
  f.AddField(4, 4, kBgaMillimetre, 0, false);
  ASSERT_TRUE(f.Connect());
  ASSERT_TRUE(BuildBgaRouterGraph(f.job, {}, f.exits));
  // Made after the graph and not added to the job, so the sites are placed by the calls below
  // alone.
  cBgaViaType all(0x20, 10.0, 0);
  FillViaTypeLayers(f.job, all);
  cBgaViaType micro(0x20, 30.0, 1);
  FillViaTypeLayers(f.job, micro);
  // (4, 4) lies inside the margins between pads.
  cConnectivityVertex* site1 = BgaGridVertex(f.job.layerPairs[0]->viaGrid, 4, 4);
  cConnectivityVertex* site2 = BgaGridVertex(f.job.layerPairs[1]->viaGrid, 4, 4);
  struct tCase {
    int32_t flags;
    bool plain, microVia;
  } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {0, false, false}};
  for (const tCase& c : cases) {
    // Overwrites what Connect found, on both pairs, because a type that spans three layers needs
    // the consent of each pair it passes through.
    site1->flags = site2->flags = c.flags;
    EXPECT_EQ(AddBgaViaSite(f.job, 4, 4, all), c.plain) << c.flags;
    EXPECT_EQ(AddBgaViaSite(f.job, 4, 4, micro), c.microVia) << c.flags;
  }
  site1->flags = site2->flags = 1;
  // Both pairs admit the via again, but the grid vertex of the middle layer is closed, and the via
  // has to land there too.
  f.At(1, 4, 4)->flags = 0;
  EXPECT_FALSE(AddBgaViaSite(f.job, 4, 4, all)) << "one layer of the span unusable there";
  EXPECT_FALSE(AddBgaViaSite(f.job, 40, 40, all)) << "outside the grid";
}

TEST(BgaRouterGraph, ViaVerticesJoinEveryLayerOfTheirSpan)
{
  tBgaFieldJob f(3);
  f.AddField(4, 4, kBgaMillimetre, 0, false);
  f.job.viaTypes.append(new cBgaViaType(0x10, 10.0, 0));
  f.job.viaTypes.append(new cBgaViaType(0x20, 10.0, 0));
  ASSERT_TRUE(f.Connect());
  for (cBgaViaType* type : f.job.viaTypes)
    FillViaTypeLayers(f.job, *type);
  ASSERT_TRUE(BuildBgaRouterGraph(f.job, {}, f.exits));
  std::map<uint8_t, int> vias;
  for (const cRouterVertex* v : f.job.routerGraph.Vertices()) {
    // Tested first because the cast below is valid for via vertices alone.
    if (!v->IsVia())
      continue;
    const auto* via = static_cast<const cViaRouterVertex*>(v);
    ++vias[via->viaType->span];
    const cConnectivityVertex* landing = f.At(0, via->row, via->column);
    EXPECT_EQ(std::make_pair(via->x, via->y), std::make_pair(landing->x, landing->y));
    // A via has one edge for each layer it touches, in layer order: edge k leads to the grid
    // vertex of layer k at the same row and column.
    ASSERT_EQ(int(v->edges.size()), via->viaType->LastLayer() + 1);
    for (size_t k = 0; k < v->edges.size(); ++k) {
      const cRouterEdge* e = v->edges[k];
      EXPECT_EQ(e->vertex1, v);
      EXPECT_EQ(e->viaEdge, 1);
      // Half a pitch times the type's factor 10, and half of that for each edge: 0.5 mm * 10 * 0.5
      // = 2.5 mm. A change of layer uses two edges and so costs as much as 5 mm of wire.
      EXPECT_DOUBLE_EQ(e->length, kBgaMillimetre / 2 * 10.0 * 0.5);
      EXPECT_EQ(e->vertex2->connectivityVertex, f.At(int(k), via->row, via->column));
    }
  }
  // With margins 3, 3, 4, 4 the 9 x 9 grid has its one via site at (4, 4).
  EXPECT_EQ(vias[0x10], 1);
  EXPECT_EQ(vias[0x20], 1);
}

TEST(BgaRouterGraph, OneLayerGivesNoViaVertices)
{
  tBgaFieldJob f(1);
  f.AddField(4, 4, kBgaMillimetre, 0, false);
  // A type is present, but with one layer there is no pair and hence no via grid to place it on.
  f.job.viaTypes.append(new cBgaViaType(0x00, 10.0, 0));
  ASSERT_TRUE(f.Connect());
  FillViaTypeLayers(f.job, *f.job.viaTypes.front());
  ASSERT_TRUE(BuildBgaRouterGraph(f.job, {}, f.exits));
  for (const cRouterVertex* v : f.job.routerGraph.Vertices())
    EXPECT_FALSE(v->IsVia());
}

TEST(BgaRouterGraph, EscapePartsShareOneContactPointPerExit)
{
  tBgaFieldJob f(2);
  std::vector<cRouterSignal*> padSignals = f.AddField(3, 3, kBgaMillimetre);
  cRouterSignal* centre = padSignals[4];
  cRouterSignal* corner = padSignals[0];
  ASSERT_TRUE(f.Build({centre, corner}));
  // Twenty exits on each of the two layers.
  ASSERT_EQ(f.exits.size(), 40);
  // The escape part is added behind the signal's own parts, so it is found at the back and the
  // pad's part at the front.
  cSignalPart* escape1 = centre->parts.back();
  cSignalPart* escape2 = corner->parts.back();
  ASSERT_EQ(escape1->escapeFlag, 1);
  ASSERT_EQ(escape2->escapeFlag, 1);
  EXPECT_EQ(escape1->bgaFlag, 1);
  EXPECT_EQ(escape1->part, nullptr);
  ASSERT_EQ(escape1->contactPoints.size(), 40);
  // Compares pointers: both escape parts refer to the same contact points, not to equal copies.
  EXPECT_EQ(escape1->contactPoints, escape2->contactPoints);
  for (int k = 0; k < f.exits.size(); ++k) {
    EXPECT_EQ(escape1->contactPoints[k]->vertex, f.exits[k]);
    EXPECT_EQ(std::make_pair(escape1->contactPoints[k]->x, escape1->contactPoints[k]->y),
              std::make_pair(f.exits[k]->x, f.exits[k]->y));
  }
  // Escape terminals: an edge of length 1 to every exit; the pad terminal one of length 0
  // to its pad; the outermost pad's part takes no part.
  ASSERT_NE(escape1->terminalRouterVertex, nullptr);
  EXPECT_EQ(escape1->terminalRouterVertex->terminal, escape1);
  EXPECT_EQ(escape1->terminalRouterVertex->edges.size(), 40u);
  for (const cRouterEdge* e : escape1->terminalRouterVertex->edges)
    EXPECT_DOUBLE_EQ(e->length, 1);
  cSignalPart* pad = centre->parts.front();
  ASSERT_NE(pad->terminalRouterVertex, nullptr);
  ASSERT_EQ(pad->terminalRouterVertex->edges.size(), 1u);
  EXPECT_DOUBLE_EQ(pad->terminalRouterVertex->edges.front()->length, 0);
  EXPECT_EQ(pad->terminalRouterVertex->edges.front()->vertex2, f.At(0, 3, 3)->routerVertex);
  // The corner pad is in the outermost ring and not attached, so its part gets no terminal, while
  // the signal's escape part still gets one.
  EXPECT_EQ(corner->parts.front()->terminalRouterVertex, nullptr);
  EXPECT_NE(escape2->terminalRouterVertex, nullptr);
}

TEST(BgaRouterGraph, ARebuiltGraphLeavesNoPointerIntoTheOldOne)
{
  tBgaFieldJob f(1);
  std::vector<cRouterSignal*> padSignals = f.AddField(3, 3, kBgaMillimetre);
  ASSERT_TRUE(f.Build({padSignals[4]}));
  cConnectivityVertex* closed = f.At(0, 2, 2);
  ASSERT_NE(closed->routerVertex, nullptr);
  // Closed by hand. Only the graph step is repeated below, so this flag is what it works from.
  closed->flags = 0;
  // The pad part keeps its terminal only while it still takes part.
  cSignalPart* pad = padSignals[4]->parts.front();
  pad->bgaFlag = 0;
  ASSERT_TRUE(BuildBgaRouterGraph(f.job, {}, f.exits));
  EXPECT_EQ(closed->routerVertex, nullptr);
  EXPECT_EQ(pad->terminalRouterVertex, nullptr);
  const std::list<cRouterVertex*>& vertices = f.job.routerGraph.Vertices();
  for (const cConnectivityVertex* v : f.Grid(0).vertices)
    if (v->routerVertex != nullptr) {
      // A pointer that survived from the first build would not be among the vertices of the
      // present graph, and using it would reach freed memory or the wrong vertex.
      EXPECT_NE(std::find(vertices.begin(), vertices.end(), v->routerVertex), vertices.end());
    }
}
