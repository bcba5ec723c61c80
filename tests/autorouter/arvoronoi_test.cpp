#include "ar_job_fixture.h"
#include "autorouter/armatrix.h"
#include "autorouter/arbga_result.h"
#include "autorouter/arparams.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "editor/drawwindow.h"
#include "geometry/contour.h"

#include <QObject>
#include <QtAlgorithms>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/centroid.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/disjoint.hpp>
#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/algorithms/num_points.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/algorithms/is_valid.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>
#include <boost/geometry/algorithms/sym_difference.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<int32_t, int32_t>> tPointList;

double TotalAreaOf(const QList<tVorPolygon*>& list)
{
  double area = 0;
  for (const tVorPolygon* p : list)
    area += boost::geometry::area(*p);
  return area;
}

tPointList SquarePoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// A job with router layers 0 and 1 and an empty layout.
struct VorJob : public ::testing::Test {
  VorJob()
  {
    job.layout = NewLayout(job);
    job.layers.append(new cRouterLayer(&job, 0));
    job.layers.append(new cRouterLayer(&job, 1));
  }

  cRouterLayer& Layer(int i) { return *job.layers[i]; }
  void AddSquareB(int layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool listA = false)
  {
    job.obstacleListA = listA;
    job.targetLayers = {uint8_t(layer)};
    AddObstaclePolygon(job, SquarePoints(x1, y1, x2, y2));
  }
  static double TotalArea(const QList<tVorPolygon*>& list)
  {
    double area = 0;
    for (const tVorPolygon* p : list)
      area += boost::geometry::area(*p);
    return area;
  }

  cAutoVoronoiMain job{0};
};

// ---- structures

TEST_F(VorJob, MakeSignalsSkipsSignalsWithoutTwoPartsAndSharesThroughContactPoints)
{
  uint16_t rotation = 0;
  tSignal* lone = NewSignal(job, *job.layout, 1, 0, false);
  AddPad(job, *NewSegment(job, lone->segments), 0, 0, 100, 100, 100, 50, 1, 1, rotation, 0);
  NewSignal(job, *job.layout, 2, 0, false); // no parts at all
  tSignal* pair = NewSignal(job, *job.layout, 3, 0, false);
  tSegment* first = NewSegment(job, pair->segments);
  AddPad(job, *first, 500, 700, 100, 100, 100, 50, 1, 1, rotation, 0);
  AddPad(job, *first, 500, 700, 100, 100, 100, 50, 1, 1, rotation, 0);
  tSegment* second = NewSegment(job, pair->segments);
  AddSmd(job, *second, 9000, 0, 100, 60, 0, 0, rotation, 0);

  MakeSignals(job);

  ASSERT_EQ(job.routerSignals.size(), 1);
  cRouterSignal* signal = job.routerSignals.front();
  EXPECT_EQ(signal->signal, pair);
  ASSERT_EQ(signal->parts.size(), 2);
  // Parts follow the layout's segment order.
  EXPECT_EQ(signal->parts[0]->part, pair->segments);
  const cSignalPart* padPart = signal->parts[0]->part == first ? signal->parts[0] : signal->parts[1];
  ASSERT_EQ(padPart->throughContacts.size(), 2);
  EXPECT_EQ(signal->throughContacts.size(), 2);
  for (int layer = 0; layer < 2; ++layer) {
    EXPECT_EQ(Layer(layer).contactPoints.size(), layer == 0 ? 2 : 1) << layer; // the SMD's point on layer 0
    EXPECT_EQ(padPart->throughContacts[0]->points[layer], padPart->throughContacts[1]->points[layer]);
    EXPECT_EQ(padPart->throughContacts[0]->points[layer], FindContactPoint(Layer(layer), 500, 700));
  }
  // Each through contact lists its point on both layers: the shared points appear twice.
  ASSERT_EQ(padPart->contactPoints.size(), 4);
  EXPECT_EQ(padPart->contactPoints[0], padPart->contactPoints[2]);
  EXPECT_EQ(padPart->contactPoints[1], padPart->contactPoints[3]);
}

TEST_F(VorJob, SmdContactsOffRouterLayersOrInsideAnEscapeOnTheirLayerAreDropped)
{
  tVorPolygon outline;
  for (const auto& p : SquarePoints(0, 0, 1000, 1000))
    outline.outer().push_back(tVorPoint(p.first, p.second));
  outline.outer().push_back(tVorPoint(0, 0));
  boost::geometry::correct(outline);
  tBgaResultList results;
  // The escapes of earlier jobs: one on layer 0, one on layer 1 that is too small to hold
  // any point.
  BgaEscapeResult* escape = results.Append(std::make_unique<BgaEscapeResult>(outline, 0));
  tVorPolygon sliver;
  sliver.outer() = {tVorPoint(400, 400), tVorPoint(600, 600), tVorPoint(400, 400)};
  results.Append(std::make_unique<BgaEscapeResult>(sliver, 1));
  // What a result holds goes with it, links into its connections included.
  escape->signalResults.push_back(std::make_unique<BgaSignalResult>(QStringLiteral("S1"), nullptr));
  escape->signalResults[0]->connections.push_back(std::make_unique<BgaConnectionResult>());
  escape->escapeLinks.push_back(std::make_unique<BgaEscapeLink>());
  escape->escapeLinks[0]->connection = escape->signalResults[0]->connections[0].get();
  EXPECT_TRUE(PointOutsideBgaEscapes(nullptr, 0, 500, 500));
  job.sharedBgaResults = &results;

  struct Row {
    int32_t x, y;
    int layer;
    bool kept;
  } const rows[] = {
      {500, 500, 0, false}, // strictly inside the escape on its layer
      {1000, 500, 0, true}, // on the outline
      {500, 500, 1, true},  // on layer 1 only a ring of three points, which holds nothing
      {500, 500, 5, false}, // no router layer
  };
  for (const Row& row : rows) {
    uint16_t rotation = 0;
    cRouterSignal signal(nullptr);
    tSegment* segment = NewSegment(job, job.layout->obstacles);
    AddSmd(job, *segment, row.x, row.y, 100, 60, row.layer, 0, rotation, 0);
    cSignalPart* part = MakeSignalPart(job, signal, *segment);
    EXPECT_EQ(part->smdContacts.size(), row.kept ? 1 : 0) << row.x << " " << row.layer;
    EXPECT_EQ(signal.smdContacts.size(), part->smdContacts.size());
    if (row.kept) {
      EXPECT_EQ(part->smdContacts[0]->layer, LayerByNumber(job, row.layer));
      EXPECT_EQ(part->contactPoints, QList<cContactPoint*>{part->smdContacts[0]->point});
    }
  }
  job.sharedBgaResults = nullptr;
  results.Release();
  EXPECT_TRUE(results.Results().empty());
  // A ring of three points holds nothing.
  tVorPolygon open;
  open.outer() = {tVorPoint(0, 0), tVorPoint(10, 0), tVorPoint(0, 10)};
  EXPECT_FALSE(PolygonHoldsPointStrictly(open, 2, 2));
}

TEST_F(VorJob, NearestVertexTakesTheEarlierOfEqualDistancesAndToleranceZeroOnlyExact)
{
  cLayerConnectivity& graph = Layer(0).connectivity;
  cConnectivityVertex* left = FindOrAddVertex(graph, -10, 0);
  cConnectivityVertex* right = FindOrAddVertex(graph, 10, 0);
  cConnectivityVertex* far = FindOrAddVertex(graph, 100, 100);
  EXPECT_EQ(FindOrAddVertex(graph, 10, 0), right);
  EXPECT_EQ(graph.vertices.size(), 3);

  EXPECT_EQ(FindNearestVertex(graph, 0, 0, 10), left);
  EXPECT_EQ(FindNearestVertex(graph, 1, 0, 10), right);
  EXPECT_EQ(FindNearestVertex(graph, 0, 0, 9), nullptr);
  EXPECT_EQ(FindNearestVertex(graph, 100, 100, 0), far);
  EXPECT_EQ(FindNearestVertex(graph, 100, 101, 0), nullptr);
  // The box is inclusive and square: (10, 0) is 10 away in x only.
  EXPECT_EQ(FindNearestVertex(graph, 20, 10, 10), right);

  right->index1 = 3;
  right->index2 = 4;
  EXPECT_EQ(FindVertexByIndex(graph, 3, 4), right);
  EXPECT_EQ(FindVertexByIndex(graph, 0, 0), left);
  EXPECT_EQ(FindVertexByIndex(graph, 4, 3), nullptr);
}

TEST_F(VorJob, EdgesByAngleKeepEqualAnglesInInsertionOrderAndRouterEdgesFollowThem)
{
  cLayerConnectivity& graph = Layer(0).connectivity;
  cConnectivityVertex* centre = FindOrAddVertex(graph, 0, 0);
  cConnectivityVertex* east = FindOrAddVertex(graph, 10, 0);
  cConnectivityVertex* north = FindOrAddVertex(graph, 0, 10);
  cConnectivityVertex* farEast = FindOrAddVertex(graph, 20, 0);
  cConnectivityEdge* toNorth = AddConnectivityEdge(graph, 0, 0, 0, 10, centre, north);
  cConnectivityEdge* toEast = AddConnectivityEdge(graph, 0, 0, 10, 0, centre, east);
  cConnectivityEdge* toFarEast = AddConnectivityEdge(graph, 0, 0, 20, 0, centre, farEast);

  std::vector<cConnectivityEdge*> order;
  for (const auto& entry : centre->edgesByAngle)
    order.push_back(entry.second);
  EXPECT_EQ(order, (std::vector<cConnectivityEdge*>{toEast, toFarEast, toNorth}));
  EXPECT_NEAR(centre->edgesByAngle.rbegin()->first, M_PI / 2, 1e-12);
  // Seen from the far end the edge points west.
  EXPECT_NEAR(north->edgesByAngle.begin()->first, 3 * M_PI / 2, 1e-12);
  EXPECT_EQ(FindEdgeBetween(centre, east), toEast);
  EXPECT_EQ(FindEdgeBetween(east, centre), toEast);
  EXPECT_EQ(FindEdgeBetween(east, north), nullptr);
  EXPECT_EQ(toEast->OtherEnd(centre), east);
  EXPECT_EQ(toEast->OtherEnd(east), centre);

  cRouterVertex* vc = job.routerGraph.AddRouterVertex(centre, nullptr);
  cRouterVertex* vn = job.routerGraph.AddRouterVertex(north, nullptr);
  cRouterVertex* ve = job.routerGraph.AddRouterVertex(farEast, nullptr);
  // The northern router edge is made first, so only the angle order puts it last.
  cRouterEdge* rn = job.routerGraph.AddRouterEdge(vc, vn);
  rn->chain = {toNorth};
  cRouterEdge* re = job.routerGraph.AddRouterEdge(vc, ve);
  re->chain = {toFarEast};
  vc->edges = {rn, re};
  OrderRouterEdgesByAngle(vc);
  std::vector<cRouterEdge*> routerOrder;
  for (const auto& entry : vc->edgeMap)
    routerOrder.push_back(entry.second);
  // toEast belongs to no router edge and adds nothing.
  EXPECT_EQ(routerOrder, (std::vector<cRouterEdge*>{re, rn}));
  EXPECT_EQ(FindRouterEdgeOfChainEdge(vc, toEast), nullptr);
  EXPECT_EQ(re->OtherEnd(vc), ve);
  EXPECT_EQ(re->minCapacity, INT32_MAX);
  EXPECT_EQ(re->viaEdge, 0);

  // The reference is found at the side the vertex stands on.
  WorkGraph work;
  auto* w1 = new WorkVertex(&work, vc);
  auto* w2 = new WorkVertex(&work, vc);
  work.vertices = {w1, w2};
  rn->VRef1().push_back({nullptr, w1, 1, 2});
  re->VRef1().push_back({nullptr, w2, 3, 4});
  re->VRef2().push_back({nullptr, w1, 5, 6});
  cRouterVertexRef* ref = FindVRefEntry(vc, w1);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->x, 1);
  ve->edges = {re};
  OrderRouterEdgesByAngle(ve);
  ASSERT_NE(FindVRefEntry(ve, w1), nullptr);
  EXPECT_EQ(FindVRefEntry(ve, w1)->x, 5);
  EXPECT_EQ(FindVRefEntry(ve, w2), nullptr);
}

TEST_F(VorJob, VariantsCountOnlyForSignalsThatAreRouted)
{
  tSignal routed{};
  tSignal kept{};
  kept.keep = 1;
  auto* a = new cRouterSignal(&routed);
  auto* b = new cRouterSignal(&kept);
  job.routerSignals = {a, b};
  a->variants.append(new cRouteVariant(a));
  b->variants.append(new cRouteVariant(b));
  EXPECT_TRUE(IsVariantOfSignal(job, a->variants[0]));
  EXPECT_FALSE(IsVariantOfSignal(job, b->variants[0]));
  EXPECT_FALSE(IsVariantOfSignal(job, a));
  EXPECT_EQ(LayerByNumber(job, 1), job.layers[1]);
  EXPECT_EQ(LayerByNumber(job, 2), nullptr);
  EXPECT_EQ(FindOrAddContactPoint(Layer(1), 4, 5), FindOrAddContactPoint(Layer(1), 4, 5));
  EXPECT_EQ(Layer(1).contactPoints.size(), 1);
}

// ---- obstacle polygons

TEST_F(VorJob, AddedPolygonsGoToEveryTargetLayerInReverseOrderAndNeedTwoPoints)
{
  job.layers.append(new cRouterLayer(&job, 2));
  job.obstacleListA = true;
  job.targetLayers = {0, 2, 1, 7};
  AddObstaclePolygon(job, {{5, 5}});
  for (const cRouterLayer* layer : job.layers)
    EXPECT_TRUE(layer->obstaclesA.isEmpty());

  AddObstaclePolygon(job, SquarePoints(0, 0, 10, 10));
  for (const cRouterLayer* layer : job.layers) {
    ASSERT_EQ(layer->obstaclesA.size(), 1);
    EXPECT_TRUE(layer->obstaclesB.isEmpty());
    // Closed and clockwise after correction: the area is positive.
    EXPECT_EQ(layer->obstaclesA[0]->outer().size(), 5u);
    EXPECT_DOUBLE_EQ(boost::geometry::area(*layer->obstaclesA[0]), 100.0);
  }
  // A layer named twice gets the outline twice.
  job.targetLayers = {1, 1};
  job.obstacleListA = false;
  AddObstaclePolygon(job, SquarePoints(0, 0, 10, 10));
  EXPECT_EQ(job.layers[1]->obstaclesB.size(), 2);
}

TEST_F(VorJob, MergingUnitesWhatMeetsAndKeepsWhatOnlyShareABox)
{
  struct Row {
    const char* name;
    std::vector<std::vector<int32_t>> squares;
    int polygons;
    double area;
  } const rows[] = {
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1, 175},
      {"inside", {{0, 0, 100, 100}, {10, 10, 20, 20}}, 1, 10000},
      {"duplicate", {{0, 0, 10, 10}, {0, 0, 10, 10}}, 1, 100},
      {"touching at a corner only", {{0, 0, 10, 10}, {10, 10, 20, 20}}, 2, 200},
      {"apart", {{0, 0, 10, 10}, {20, 20, 30, 30}}, 2, 200},
  };
  for (const Row& row : rows) {
    FreePolygonList(Layer(0).obstaclesB);
    for (const auto& s : row.squares)
      AddSquareB(0, s[0], s[1], s[2], s[3]);
    ASSERT_TRUE(MergeLayerObstacles(Layer(0))) << row.name;
    EXPECT_EQ(Layer(0).obstaclesB.size(), row.polygons) << row.name;
    EXPECT_DOUBLE_EQ(TotalArea(Layer(0).obstaclesB), row.area) << row.name;
  }
  // Boxes that meet while the shapes do not: two L-shaped neighbours.
  FreePolygonList(Layer(0).obstaclesB);
  job.obstacleListA = false;
  job.targetLayers = {0};
  AddObstaclePolygon(job, {{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}});
  AddObstaclePolygon(job, {{50, 50}, {90, 50}, {90, 90}, {50, 90}});
  ASSERT_TRUE(MergeLayerObstacles(Layer(0)));
  EXPECT_EQ(Layer(0).obstaclesB.size(), 2);
  EXPECT_EQ(QueryPolygons(Layer(0), 60, 60, 61, 61).size(), 2u);
}

TEST_F(VorJob, MergingALatticeKeepsItsHolesAsADirectUnionDoes)
{
  // Bars of width 10 every 100 units form a lattice of 10 x 10 holes; one square fills
  // hole (3, 3), a large one the 4 x 4 holes from (6, 6) on, another lies apart inside
  // hole (1, 1) as an island, and the bars come in an order that leaves many holes far
  // from the seams of the unions.
  typedef boost::geometry::model::multi_polygon<tVorPolygon> tMulti;
  std::vector<tPointList> pieces;
  for (int k = 10; k >= 0; --k) {
    pieces.push_back(SquarePoints(0, 100 * k, 1010, 100 * k + 10));
    pieces.push_back(SquarePoints(100 * k, 0, 100 * k + 10, 1010));
  }
  pieces.push_back(SquarePoints(305, 305, 405, 405));
  pieces.push_back(SquarePoints(140, 140, 160, 160));
  pieces.push_back(SquarePoints(605, 605, 1010, 1010));
  // Short pieces over the bars too, as the edges of a pour come.
  for (int i = 0; i < 40; ++i)
    pieces.push_back(SquarePoints(25 * i, 498, 25 * i + 30, 512));
  job.obstacleListA = false;
  job.targetLayers = {0};
  for (const tPointList& piece : pieces)
    AddObstaclePolygon(job, piece);
  tMulti expected;
  for (const tVorPolygon* p : Layer(0).obstaclesB) {
    tMulti next;
    boost::geometry::union_(expected, *p, next);
    expected.swap(next);
  }
  ASSERT_TRUE(MergeLayerObstacles(Layer(0)));
  ASSERT_EQ(Layer(0).obstaclesB.size(), int(expected.size()));
  size_t holes = 0, expectedHoles = 0;
  for (const tVorPolygon* p : Layer(0).obstaclesB) {
    holes += p->inners().size();
    EXPECT_TRUE(boost::geometry::is_valid(*p));
  }
  for (const tVorPolygon& p : expected)
    expectedHoles += p.inners().size();
  EXPECT_EQ(expected.size(), 2u);
  EXPECT_EQ(expectedHoles, 83u);
  EXPECT_EQ(holes, expectedHoles);
  EXPECT_NEAR(TotalArea(Layer(0).obstaclesB), boost::geometry::area(expected), 1e-6);
  // The island sits in a hole of the lattice, not in the lattice itself.
  tMulti merged;
  for (const tVorPolygon* p : Layer(0).obstaclesB)
    merged.push_back(*p);
  EXPECT_TRUE(boost::geometry::covered_by(tVorPoint(150, 150), merged));
  EXPECT_FALSE(boost::geometry::covered_by(tVorPoint(120, 120), merged));
  EXPECT_TRUE(boost::geometry::covered_by(tVorPoint(350, 350), merged));
  EXPECT_TRUE(boost::geometry::covered_by(tVorPoint(750, 750), merged));
  EXPECT_FALSE(boost::geometry::covered_by(tVorPoint(550, 550), merged));
}

// Random pours' worth of pieces: bars crossing into a lattice, diagonal bands, pads
// (some alone in a hole), squares meeting only at a corner and a few pieces lying apart,
// enough that the largest group is united in one sweep.
std::vector<tPointList> VorRandomObstaclePieces(uint32_t seed)
{
  std::mt19937 random(seed);
  const auto uniform = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  std::vector<tPointList> pieces;
  const int32_t field = 1000000;
  const int bars = uniform(16, 24);
  for (int k = 0; k < bars; ++k) {
    const int32_t at = uniform(0, field), width = uniform(2000, 9000);
    pieces.push_back(SquarePoints(0, at, field, at + width));
    pieces.push_back(SquarePoints(at, 0, at + width, field));
  }
  while (int(pieces.size()) < 2 * kVorSweepGroupSize) {
    const int32_t x = uniform(0, field), y = uniform(0, field);
    switch (uniform(0, 3)) {
    case 0: { // a band between two points, its ends cut square
      const double angle = uniform(0, 359) * 3.14159265358979 / 180, length = uniform(5000, 120000);
      const double half = uniform(500, 4000);
      const double dx = std::cos(angle), dy = std::sin(angle);
      const double ex = x + dx * length, ey = y + dy * length;
      const auto at = [](double v) { return int32_t(std::lround(v)); };
      pieces.push_back({{at(x - dy * half), at(y + dx * half)},
                        {at(ex - dy * half), at(ey + dx * half)},
                        {at(ex + dy * half), at(ey - dx * half)},
                        {at(x + dy * half), at(y - dx * half)}});
      break;
    }
    case 1: { // an octagonal pad
      const int32_t r = uniform(1500, 6000), e = r * 414 / 1000;
      pieces.push_back({{x + r, y - e}, {x + e, y - r}, {x - e, y - r}, {x - r, y - e},
                        {x - r, y + e}, {x - e, y + r}, {x + e, y + r}, {x + r, y + e}});
      break;
    }
    case 2: { // two squares that meet at one corner
      const int32_t size = uniform(1000, 8000);
      pieces.push_back(SquarePoints(x, y, x + size, y + size));
      pieces.push_back(SquarePoints(x + size, y + size, x + 2 * size, y + 2 * size));
      break;
    }
    default: // a square over whatever lies there
      pieces.push_back(SquarePoints(x, y, x + uniform(3000, 30000), y + uniform(3000, 30000)));
    }
  }
  return pieces;
}

TEST_F(VorJob, LargeGroupsMergeIntoWhatTheWholeUnionCovers)
{
  typedef boost::geometry::model::multi_polygon<tVorPolygon> tMulti;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    FreePolygonList(Layer(0).obstaclesB);
    job.obstacleListA = false;
    job.targetLayers = {0};
    const std::vector<tPointList> pieces = VorRandomObstaclePieces(seed);
    for (const tPointList& piece : pieces)
      AddObstaclePolygon(job, piece);
    std::vector<tVorPolygon> added;
    for (const tVorPolygon* p : Layer(0).obstaclesB)
      added.push_back(*p);
    // The whole union, one polygon at a time, in doubles.
    tMulti expected;
    for (const tVorPolygon& p : added) {
      tMulti next;
      boost::geometry::union_(expected, p, next);
      expected.swap(next);
    }
    size_t expectedHoles = 0;
    for (const tVorPolygon& p : expected)
      expectedHoles += p.inners().size();
    // The fixture is meant for the sweep: its largest area grows from that many pieces.
    size_t largest = 0;
    for (const tVorPolygon& p : expected) {
      size_t count = 0;
      for (const tVorPolygon& piece : added)
        count += boost::geometry::intersects(piece, p);
      largest = std::max(largest, count);
    }
    EXPECT_GE(largest, size_t(kVorSweepGroupSize)) << seed;
    EXPECT_GT(expectedHoles, 100u) << seed;

    ASSERT_TRUE(MergeLayerObstacles(Layer(0))) << seed;
    tMulti merged;
    size_t holes = 0;
    for (const tVorPolygon* p : Layer(0).obstaclesB) {
      EXPECT_TRUE(boost::geometry::is_valid(*p)) << seed;
      holes += p->inners().size();
      merged.push_back(*p);
    }
    EXPECT_EQ(Layer(0).obstacleIndex.size(), size_t(Layer(0).obstaclesB.size())) << seed;
    // Pieces that meet by less than a unit may come out joined or apart once crossings
    // are rounded to whole units; every other area and hole is the union's.
    EXPECT_NEAR(Layer(0).obstaclesB.size(), expected.size(), 2) << seed;
    EXPECT_NEAR(holes, expectedHoles, 2) << seed;
    // Every piece lies in the merged area, and every hole of the union stays free.
    for (const tVorPolygon& piece : added) {
      tVorPoint centre;
      boost::geometry::centroid(piece, centre);
      EXPECT_TRUE(boost::geometry::covered_by(centre, merged)) << seed;
    }
    // A point of each hole that the union leaves free, clear of its outline (an island
    // may lie in the hole).
    int holesTried = 0;
    for (const tVorPolygon& p : expected)
      for (const auto& inner : p.inners()) {
        const tVorBox box = boost::geometry::return_envelope<tVorBox>(inner);
        const double x = box.min_corner().x(), y = box.min_corner().y();
        const double w = box.max_corner().x() - x, h = box.max_corner().y() - y;
        for (int k = 0; k < 25; ++k) {
          const tVorPoint inside(x + w * (1 + k % 5) / 6, y + h * (1 + k / 5) / 6);
          if (boost::geometry::distance(inside, expected) < 2)
            continue;
          ++holesTried;
          EXPECT_FALSE(boost::geometry::covered_by(inside, merged))
              << seed << " at " << inside.x() << ", " << inside.y();
          break;
        }
      }
    // Rounded crossings move the outline by less than a unit.
    tMulti apart;
    boost::geometry::sym_difference(merged, expected, apart);
    double perimeter = 0;
    for (const tVorPolygon& p : expected)
      perimeter += boost::geometry::perimeter(p);
    EXPECT_LT(boost::geometry::area(apart), perimeter) << seed;
  }
}

TEST(VorSweepUnion, RefusesWhatItCannotUniteExactlyAndLeavesTheResultAsItWas)
{
  const auto polygon = [](std::vector<tVorPoint> outer, std::vector<tVorPoint> hole) {
    tVorPolygon p;
    p.outer().assign(outer.begin(), outer.end());
    if (!hole.empty())
      p.inners().emplace_back(hole.begin(), hole.end());
    boost::geometry::correct(p);
    return p;
  };
  const tVorPolygon square = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {});
  struct Row {
    const char* name;
    tVorPolygon other;
    bool united;
    size_t polygons;
    double area;
  } const rows[] = {
      {"whole units", polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}}, {}), true, 1, 175},
      {"a point between units", polygon({{5, 5}, {15.5, 5}, {15, 15}, {5, 15}}, {}), false, 0, 0},
      {"a member with a hole", polygon({{20, 0}, {40, 0}, {40, 20}, {20, 20}}, {{25, 5}, {30, 5}, {30, 10}, {25, 10}}),
       false, 0, 0},
      {"a line without area beside it", polygon({{20, 0}, {30, 0}}, {}), true, 1, 100},
      // Apart as the pairwise merge keeps them: a valid polygon cannot pinch at a point.
      {"meeting at one corner", polygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, {}), true, 2, 200},
  };
  for (const Row& row : rows) {
    std::vector<tVorPolygon*> out{new tVorPolygon(square)};
    EXPECT_EQ(UniteObstaclesBySweep({&square, &row.other}, out), row.united) << row.name;
    ASSERT_EQ(out.size(), 1 + row.polygons) << row.name;
    double area = 0;
    for (size_t i = 1; i < out.size(); ++i)
      area += boost::geometry::area(*out[i]);
    EXPECT_DOUBLE_EQ(area, row.area) << row.name;
    qDeleteAll(out);
  }
  // Lines alone leave nothing with area.
  const tVorPolygon line = polygon({{0, 0}, {10, 10}}, {});
  std::vector<tVorPolygon*> out;
  EXPECT_FALSE(UniteObstaclesBySweep({&line, &line}, out));
  EXPECT_TRUE(out.empty());
  // An island in a hole of a ring comes out as a polygon of its own, the ring with its hole.
  const tVorPolygon ring[] = {polygon({{0, 0}, {30, 0}, {30, 5}, {0, 5}}, {}),
                              polygon({{0, 25}, {30, 25}, {30, 30}, {0, 30}}, {}),
                              polygon({{0, 0}, {5, 0}, {5, 30}, {0, 30}}, {}),
                              polygon({{25, 0}, {30, 0}, {30, 30}, {25, 30}}, {}),
                              polygon({{12, 12}, {18, 12}, {18, 18}, {12, 18}}, {})};
  ASSERT_TRUE(UniteObstaclesBySweep({&ring[0], &ring[1], &ring[2], &ring[3], &ring[4]}, out));
  ASSERT_EQ(out.size(), 2u);
  std::sort(out.begin(), out.end(), [](const tVorPolygon* a, const tVorPolygon* b) {
    return boost::geometry::area(*a) > boost::geometry::area(*b);
  });
  EXPECT_EQ(out[0]->inners().size(), 1u);
  EXPECT_DOUBLE_EQ(boost::geometry::area(*out[0]), 900.0 - 400.0);
  EXPECT_DOUBLE_EQ(boost::geometry::area(*out[1]), 36.0);
  for (const tVorPolygon* p : out)
    EXPECT_TRUE(boost::geometry::is_valid(*p));
  qDeleteAll(out);
}

TEST_F(VorJob, AStopAtTheTwentiethPolygonLeavesTheListAsItWas)
{
  for (int i = 0; i < 25; ++i)
    AddSquareB(0, 0, 0, 10 + i, 10 + i);
  const QList<tVorPolygon*> before = Layer(0).obstaclesB;
  cDrawWindow window;
  job.SetRouterDrawWindow(&window);
  QStringList heard;
  QObject::connect(&job, &cAutoMain::MsgActivitySignal, [&](const QString& text) { heard << text; });
  QObject::connect(&job, &cAutoMain::MsgProgressSignal, [&](int total, int done) {
    heard << QStringLiteral("%1/%2").arg(total).arg(done);
    job.RequestStop();
  });
  EXPECT_FALSE(MergeObstacleList(Layer(0), Layer(0).obstaclesB));
  job.SetRouterDrawWindow(nullptr);
  // (The job clears its activity line when it stops.)
  EXPECT_EQ(heard.mid(0, 2), (QStringList{QStringLiteral("Merging polygons. Layer 0"), QStringLiteral("25/21")}));
  EXPECT_EQ(Layer(0).obstaclesB, before);
  EXPECT_DOUBLE_EQ(boost::geometry::area(*Layer(0).obstaclesB[3]), 13.0 * 13.0);
  // Stopped before it starts: nothing is touched either.
  EXPECT_FALSE(MergeLayerObstacles(Layer(0)));
  EXPECT_EQ(Layer(0).obstaclesB, before);
}

TEST_F(VorJob, SpotBlockedByAnOctagonThatMeetsAnObstacle)
{
  AddSquareB(0, 1000, -500, 2000, 500);
  BuildObstacleIndex(Layer(0));
  cLayerConnectivity& graph = Layer(0).connectivity;
  // Size 200: h = 100 reaches x = 1000 from 900.
  EXPECT_TRUE(SpotBlocked(*FindOrAddVertex(graph, 900, 0), 200));
  EXPECT_FALSE(SpotBlocked(*FindOrAddVertex(graph, 899, 0), 200));
  EXPECT_FALSE(SpotBlocked(*FindOrAddVertex(graph, -5000, 0), 200));
  // The slanted sides stand back from the corners: a vertex diagonal to the corner
  // (1000, 500) at 90 units in x and y misses with the octagon, though its box meets.
  EXPECT_FALSE(SpotBlocked(*FindOrAddVertex(graph, 910, 590), 200));
  EXPECT_TRUE(SpotBlocked(*FindOrAddVertex(graph, 930, 570), 200));
  const tVorBox box = SegmentBox(tVorPoint(5, -2), tVorPoint(1, 3));
  EXPECT_DOUBLE_EQ(box.min_corner().x(), 0);
  EXPECT_DOUBLE_EQ(box.min_corner().y(), -3);
  EXPECT_DOUBLE_EQ(box.max_corner().x(), 6);
  EXPECT_DOUBLE_EQ(box.max_corner().y(), 4);
}

TEST_F(VorJob, SpotsNearMergedPoursAreBlockedAsTheOctagonsMeetThem)
{
  // Merged random pieces: areas of thousands of corners and hundreds of holes beside
  // small ones; spots all over, and spots just touching, just clear of and straddling
  // the outlines.
  job.obstacleListA = false;
  job.targetLayers = {0};
  for (const tPointList& piece : VorRandomObstaclePieces(3))
    AddObstaclePolygon(job, piece);
  ASSERT_TRUE(MergeLayerObstacles(Layer(0)));
  size_t largest = 0;
  for (const tVorPolygon* p : Layer(0).obstaclesB)
    largest = std::max(largest, boost::geometry::num_points(*p));
  EXPECT_GT(largest, 1000u);
  std::mt19937 random(5);
  const auto uniform = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  const int32_t size = 4000, h = size / 2;
  std::vector<std::pair<int32_t, int32_t>> spots;
  for (int k = 0; k < 3000; ++k)
    spots.emplace_back(uniform(0, 1000000), uniform(0, 1000000));
  for (const tVorPolygon* p : Layer(0).obstaclesB)
    for (size_t i = 0; i < p->outer().size(); i += 11) {
      const int32_t x = int32_t(std::floor(p->outer()[i].x())), y = int32_t(std::floor(p->outer()[i].y()));
      for (int32_t d : {h - 1, h, h + 1, 0})
        for (const auto& step : {std::make_pair(d, 0), std::make_pair(-d, 0), std::make_pair(0, d), std::make_pair(0, -d)})
          spots.emplace_back(x + step.first, y + step.second);
    }
  cLayerConnectivity& graph = Layer(0).connectivity;
  int blocked = 0, free = 0;
  for (const auto& spot : spots) {
    const tVorPolygon octagon = SpotOctagon(spot.first, spot.second, size);
    bool expected = false;
    for (const tVorPolygon* p : Layer(0).obstaclesB)
      expected = expected || !boost::geometry::disjoint(octagon, *p);
    ASSERT_EQ(SpotBlocked(*FindOrAddVertex(graph, spot.first, spot.second), size), expected)
        << spot.first << ", " << spot.second;
    (expected ? blocked : free) += 1;
  }
  EXPECT_GT(blocked, 1000);
  EXPECT_GT(free, 1000);
  Layer(0).obstacleOutlines.clear();
}

// ---- ownership

TEST_F(VorJob, PreprocessDropsListBPolygonsThatMeetListA)
{
  AddSquareB(0, 0, 0, 100, 100, true);
  AddSquareB(0, 100, 100, 200, 200); // one corner on A's
  AddSquareB(0, 10, 10, 20, 20);     // inside A
  AddSquareB(0, 300, 0, 400, 100);   // apart
  AddSquareB(0, 50, 50, 150, 60);    // crossing
  Layer(0).Preprocess();
  ASSERT_EQ(Layer(0).obstaclesB.size(), 1);
  EXPECT_DOUBLE_EQ(Layer(0).obstaclesB[0]->outer()[0].x(), 300);
  EXPECT_EQ(Layer(0).obstaclesA.size(), 1);
  EXPECT_TRUE(InListA(Layer(0), Layer(0).obstaclesA[0]));
  EXPECT_FALSE(InListA(Layer(0), Layer(0).obstaclesB[0]));

  AddSquareB(1, 0, 0, 10, 10);
  AddSquareB(1, 20, 0, 30, 10);
  Layer(1).Preprocess();
  EXPECT_EQ(Layer(1).obstaclesB.size(), 2);
}

TEST_F(VorJob, TheFirstSignalToClaimAPolygonKeepsIt)
{
  EXPECT_TRUE(QueryPolygons(Layer(0), 0, 0, 1000, 1000).empty());
  cRouterSignal first(nullptr);
  cRouterSignal second(nullptr);
  ClaimPolygonsAt(job, &first, 5, 5, Layer(0));
  EXPECT_TRUE(job.polygonOwners.empty());

  AddSquareB(0, 0, 0, 100, 100);
  AddSquareB(0, 200, 0, 300, 100);
  BuildObstacleIndex(Layer(0));
  const tVorPolygon* left = Layer(0).obstaclesB[0];
  const tVorPolygon* right = Layer(0).obstaclesB[1];

  ClaimPolygonsAt(job, &first, 150, 50, Layer(0)); // between the two
  EXPECT_TRUE(job.polygonOwners.empty());
  ClaimPolygonsAt(job, &first, 100, 50, Layer(0)); // on the outline
  ClaimPolygonsAt(job, &second, 50, 50, Layer(0));
  ClaimPolygonsAt(job, &second, 250, 50, Layer(0));
  ASSERT_EQ(job.polygonOwners.size(), 2u);
  EXPECT_EQ(job.polygonOwners.at(left), &first);
  EXPECT_EQ(job.polygonOwners.at(right), &second);
  // One unit off the outline the unit box still reaches it.
  AddSquareB(0, 400, 0, 500, 100);
  BuildObstacleIndex(Layer(0));
  ClaimPolygonsAt(job, &first, 399, 50, Layer(0));
  EXPECT_EQ(job.polygonOwners.at(Layer(0).obstaclesB[2]), &first);

  FreeContactPoints(Layer(0));
  FindOrAddContactPoint(Layer(0), 1, 1);
  FreeContactPoints(Layer(0));
  EXPECT_TRUE(Layer(0).contactPoints.isEmpty());
}

} // namespace

namespace {

// Router layers 0, 1 and 2 for the board's top, an inner and the bottom layer.
struct VorConvert : public ::testing::Test {
  VorConvert()
  {
    tArPassParams record = job.WorkingRecord();
    for (int l = 0; l < 16; ++l)
      record.PrefDir[l] = (l == 0 || l == 1 || l == 15) ? ardAutomatic : ardNotRouted;
    EXPECT_TRUE(job.SetupLayers(record));
    job.layout = NewLayout(job);
    for (int l = 0; l < 3; ++l)
      job.layers.append(new cRouterLayer(&job, l));
  }
  int Count(int layer) const { return job.layers[layer]->obstaclesB.size(); }
  tVorBox Box(int layer, int index) const
  {
    tVorBox box;
    boost::geometry::envelope(*job.layers[layer]->obstaclesB[index], box);
    return box;
  }
  double Width(int layer, int index) const
  {
    const tVorBox box = Box(layer, index);
    return box.max_corner().x() - box.min_corner().x();
  }

  cAutoVoronoiMain job{0};
};

TEST(VorArcPieces, ArcsAreCutAtEveryQuarterTurn)
{
  const double q = M_PI / 2;
  const double d = M_PI / 180;
  struct Row {
    double start, end;
    std::vector<std::pair<double, double>> pieces;
  } const rows[] = {
      {10 * d, 100 * d, {{10 * d, q - 10 * d}, {q, 100 * d - q}}},
      {q, 2 * q, {{q, 0}, {q, q}}},
      {10 * d, 20 * d, {{10 * d, 10 * d}}},
      {0, 4 * q, {{0, 0}, {0, q}, {q, q}, {2 * q, q}, {3 * q, q}}},
  };
  for (const Row& row : rows) {
    const auto pieces = ArcObstaclePieces(row.start, row.end);
    ASSERT_EQ(pieces.size(), row.pieces.size()) << row.start << " " << row.end;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].first, row.pieces[i].first, 1e-12) << i;
      EXPECT_NEAR(pieces[i].second, row.pieces[i].second, 1e-12) << i;
    }
  }
}

TEST_F(VorConvert, ArcsAndCirclesBecomeBandsOrDiscs)
{
  tArc arc{};
  arc.radius = 10000;
  arc.halfWidth = 500;
  arc.roundEnds = 1;
  arc.startAngle = 10 * M_PI / 180;
  arc.endAngle = 100 * M_PI / 180;
  arc.layer = 1;
  AddArcObstacle(job, arc);
  EXPECT_EQ(Count(1), 2);

  struct Row {
    int32_t radius, width;
    int polygons;
    double diameter; // of the single disc
  } const rows[] = {
      {1000, 0, 1, 2000},    // filled
      {1000, 3001, 1, 5000}, // half the width reaches the radius: width taken even
      {1000, 2000, 1, 4000},
      {1000000, 400000, 4, 0}, // a ring of four quarter bands
  };
  for (const Row& row : rows) {
    FreePolygonList(job.layers[0]->obstaclesB);
    tCircle circle{};
    circle.x = 50000;
    circle.radius = row.radius;
    circle.width = row.width;
    circle.layer = 0;
    AddCircleObstacle(job, circle);
    ASSERT_EQ(Count(0), row.polygons) << row.width;
    if (row.polygons == 1) {
      // The facets circumscribe the true circle.
      EXPECT_GE(Width(0, 0), row.diameter - 1) << row.width;
      EXPECT_LE(Width(0, 0), row.diameter * 1.03) << row.width;
    } else {
      double area = 0;
      for (const tVorPolygon* p : job.layers[0]->obstaclesB)
        area += boost::geometry::area(*p);
      const double outer = row.radius + row.width / 2.0, inner = row.radius - row.width / 2.0;
      const double ring = M_PI * (outer * outer - inner * inner);
      EXPECT_NEAR(area, ring, ring * 0.05);
    }
  }
}

TEST_F(VorConvert, PadsGiveOneOutlinePerRunOfEqualLayers)
{
  struct Row {
    int32_t top, inner, bottom, shape;
    std::vector<double> widths; // per layer, 0 for none
  } const rows[] = {
      {2000, 2000, 2000, 0, {2000, 2000, 2000}},
      {3000, 2000, 2000, 0, {3000, 2000, 2000}},
      {2000, 2000, 4000, 0, {2000, 2000, 4000}},
      {2000, 2000, 2000, 7, {0, 2000, 0}}, // no such shape outside; inner layers are round
  };
  for (const Row& row : rows) {
    for (cRouterLayer* layer : job.layers)
      FreePolygonList(layer->obstaclesB);
    tPad pad{};
    pad.x = 1000;
    pad.topDiameter = row.top;
    pad.innerDiameter = row.inner;
    pad.bottomDiameter = row.bottom;
    pad.topShape = pad.bottomShape = row.shape;
    AddPadObstacle(job, pad);
    for (int l = 0; l < 3; ++l) {
      ASSERT_EQ(Count(l), row.widths[l] > 0 ? 1 : 0) << row.top << " layer " << l;
      if (row.widths[l] > 0)
        EXPECT_NEAR(Width(l, 0), row.widths[l], 1) << row.top << " layer " << l;
    }
  }
  // Equal on all layers: the three polygons are copies of one outline.
  for (cRouterLayer* layer : job.layers)
    FreePolygonList(layer->obstaclesB);
  tPad round{};
  round.topDiameter = round.innerDiameter = round.bottomDiameter = 1500;
  round.topShape = round.bottomShape = 1;
  AddPadObstacle(job, round);
  ASSERT_EQ(Count(0), 1);
  EXPECT_TRUE(boost::geometry::equals(*job.layers[0]->obstaclesB[0], *job.layers[2]->obstaclesB[0]));

  tVia via{};
  via.firstLayer = 0;
  via.lastLayer = 1;
  via.outerDiameter = 1000;
  via.innerDiameter = 800;
  via.shape = 0;
  AddViaObstacle(job, via);
  EXPECT_EQ(Count(0), 2);
  EXPECT_EQ(Count(1), 2);
  EXPECT_EQ(Count(2), 1);
  EXPECT_NEAR(Width(1, 1), 800, 1);
}

TEST_F(VorConvert, GroupsAreDrawnInThePassesOfTheirClass)
{
  struct Row {
    uint8_t flags;
    bool rippedUpWire;
    int polygons;
    int passModeAfter;
  } const rows[] = {
      {kSegPresent | 0, false, 0, 4},  // kind 0: never drawn
      {1, false, 0, 4},                // not present
      {kSegPresent | 1, false, 4, 4},  // class 0: passes 1 and 2
      {kSegPresent | 1, true, 3, 4},   // the ripped-up wire is left out of pass 2
      {kSegPresent | 2, false, 2, 4},  // class 1: pass 1 only
      {kSegPresent | 3, false, 4, 3},  // class 2: passes 1 and 3
      {kSegPresent | 6, false, 2, 4},  // class 5
  };
  for (const Row& row : rows) {
    for (cRouterLayer* layer : job.layers)
      FreePolygonList(layer->obstaclesB);
    tSegment* list = nullptr;
    tSegment* group = NewSegment(job, list);
    group->flags = row.flags;
    uint16_t rotation = 0;
    AddSmd(job, *group, 0, 0, 1000, 600, 0, 0, rotation, 0);
    tWire* wire = AddWire(job, *group, 5000, 0, 9000, 0, 400, 0, false);
    if (row.rippedUpWire)
      wire->flags |= kObjRippedUp;
    EXPECT_TRUE(AddJobObstacles(job, list));
    EXPECT_EQ(Count(0), row.polygons) << int(row.flags);
    EXPECT_EQ(job.passMode, row.passModeAfter) << int(row.flags);
    FreeSegments(list);
  }
}

TEST_F(VorConvert, MergedOutlinesCoverWhatTheirUnionCovers)
{
  tSegment* list = nullptr;
  tSegment* group = NewSegment(job, list);
  group->flags = kSegPresent | 1;
  uint16_t rotation = 0;
  // A row of pads joined by wires, an SMD apart and a circle over one pad.
  for (int i = 0; i < 4; ++i) {
    AddSmd(job, *group, 20000 * i, 0, 8000, 8000, 0, 30, rotation, 0);
    AddWire(job, *group, 20000 * i, 0, 20000 * (i + 1), 3000 * i, 2500, 0, false);
  }
  AddSmd(job, *group, 0, 60000, 10000, 4000, 0, 0, rotation, 0);
  AddCircle(job, *group, 40000, 0, 9000, 0, 0);
  ASSERT_TRUE(AddJobObstacles(job, list));
  FreeSegments(list);

  typedef boost::geometry::model::multi_polygon<tVorPolygon> tMulti;
  tMulti expected;
  for (const tVorPolygon* p : job.layers[0]->obstaclesB) {
    tMulti next;
    boost::geometry::union_(expected, *p, next);
    expected.swap(next);
  }
  const int added = Count(0);
  ASSERT_TRUE(MergeLayerObstacles(*job.layers[0]));
  EXPECT_LT(Count(0), added);
  EXPECT_EQ(Count(0), int(expected.size()));
  EXPECT_NEAR(TotalAreaOf(job.layers[0]->obstaclesB), boost::geometry::area(expected),
              boost::geometry::area(expected) * 1e-6); // unions in another order round apart
  // Every merged polygon is valid and the index holds exactly them.
  for (const tVorPolygon* p : job.layers[0]->obstaclesB)
    EXPECT_TRUE(boost::geometry::is_valid(*p));
  EXPECT_EQ(job.layers[0]->obstacleIndex.size(), size_t(Count(0)));
}

// ---- what the outlines enter into the routing grid

TEST(VorGridEntries, AnSmdEntersTheGridAlongItsLongSideOrNotAtAll)
{
  struct Row {
    int32_t dx, dy;
    int degrees;
    int code;
  } const rows[] = {
      {100, 60, 0, 10},   {60, 100, 0, 8},    {80, 80, 0, 10},    {100, 60, 45, 12}, {60, 100, 45, 14},
      {100, 60, 135, 14}, {60, 100, 135, 12}, {100, 60, 225, 12}, {60, 100, 315, 12}, {100, 60, 90, -1},
      {60, 100, 90, -1},  {100, 60, 30, -1},
  };
  for (const Row& row : rows) {
    tSmd smd{};
    smd.dx = row.dx;
    smd.dy = row.dy;
    smd.angle = int16_t(row.degrees * 4096 / 360);
    EXPECT_EQ(SmdGridDirection(smd), row.code) << row.dx << "x" << row.dy << " at " << row.degrees;
  }
}

// A job on a 0.05 mm grid of 80 x 80 cells on the top and bottom layer, with router
// layers 0 and 1.
struct VorGrid : public ::testing::Test {
  static constexpr int32_t kGrid = 16000;
  VorGrid()
  {
    EXPECT_TRUE(ArSetupTwoLayers(job, kGrid));
    job.WorkingRecord().wireWidth = 32000;
    EXPECT_TRUE(job.matrix.AllocMatrix(80, 80, 1));
    job.layout = NewLayout(job);
    job.layers.append(new cRouterLayer(&job, 0));
    job.layers.append(new cRouterLayer(&job, 1));
  }
  ~VorGrid() override { FreeSegments(list); }
  tSegment& Group(uint8_t kind)
  {
    tSegment* group = NewSegment(job, list);
    group->flags = kSegPresent | kind;
    return *group;
  }
  // A square of side cells grids from cell c, as the polygon engine leaves it or not.
  static tContourList Square(int c, int side, bool engineOutline)
  {
    tContourList store(NewContour(16));
    const int32_t a = c * kGrid, b = (c + side) * kGrid;
    store->count = 0;
    store->flags = cContour::PolygonStart | (engineOutline ? cContour::EngineOuter : 0);
    for (const auto& p : {std::make_pair(a, a), {a, b}, {b, b}, {b, a}, {a, a}})
      store->AddPoint(p.first, p.second);
    store->Close(-1);
    return store;
  }
  int Marked(int layer, int x1, int y1, int x2, int y2) const
  {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        n += job.matrix.GetCell(x, y, layer) != 0;
    return n;
  }
  int Count(int layer) const { return job.layers[layer]->obstaclesB.size(); }

  cAutoVoronoiMain job{0};
  tSegment* list = nullptr;
};

TEST_F(VorGrid, APolygonFillsItsCellsAndCountsByItsClassAndPourFlag)
{
  job.WorkingRecord().cfPolygon = 2;
  struct Row {
    const char* name;
    uint8_t kind;
    bool engineOutline;
    bool pour;
    int outlinesOnTop; // four edges, once per pass that draws it
    bool cells;
  } const rows[] = {
      {"copper", 1, false, false, 8, true},
      {"pour", 1, false, true, 4, false}, // costs where it lies, blocks nothing
      {"keep-out without an engine outline", 2, false, false, 0, false},
      {"keep-out with an engine outline", 2, true, false, 4, true},
      {"kind 3 without an engine outline", 3, false, false, 0, false},
      {"kind 3 with an engine outline", 3, true, false, 8, true},
      {"class 5 without an engine outline", 6, false, false, 4, true},
  };
  for (const Row& row : rows) {
    job.matrix.ClearMatrix();
    for (cRouterLayer* layer : job.layers)
      FreePolygonList(layer->obstaclesB);
    FreeSegments(list);
    const tContourList square = Square(20, 10, row.engineOutline);
    AddPolygon(job, Group(row.kind), square.get(), 0, 0, 0, row.pour);
    ASSERT_TRUE(AddJobObstacles(job, list)) << row.name;
    EXPECT_EQ(Count(0), row.outlinesOnTop) << row.name;
    EXPECT_EQ(Count(1), 0) << row.name;
    // Cells whose centres lie inside: 21 to 29 in both axes.
    EXPECT_EQ(Marked(0, 21, 21, 29, 29), row.cells ? 81 : 0) << row.name;
    EXPECT_EQ(Marked(0, 0, 0, 19, 79) + Marked(0, 31, 0, 79, 79), 0) << row.name;
    EXPECT_EQ(Marked(1, 0, 0, 79, 79), 0) << row.name;
    EXPECT_EQ(job.matrix.GetCost(25, 25, 0) != 0, row.pour) << row.name;
  }
}

TEST_F(VorGrid, PadsAndSmdsEnterTheirImpactRowsAndWiresTheirHugging)
{
  tArPassParams& w = job.WorkingRecord();
  w.cfSmdImpact = 3;
  w.cfPadImpact = 4;
  w.cfHugging = 2;
  w.PrefDir[0] = 10;
  w.PrefDir[1] = 10;
  auto costNearSmd = [&] {
    int n = 0;
    for (int y = 30; y <= 50; ++y)
      for (int x = 30; x <= 50; ++x)
        n += job.matrix.GetCost(x, y, 0) != 0;
    return n;
  };
  struct Row {
    const char* name;
    uint8_t kind;
    int smdDegrees;
    bool rippedUp;
    bool smdCost;
    bool hugging; // bonus beside the wire
  } const rows[] = {
      {"copper", 1, 0, false, true, true},
      {"keep-out", 2, 0, false, true, false},
      {"class 5", 6, 0, false, false, false},
      {"turned by 30 degrees", 1, 30, false, false, true},
      {"turned by 45 degrees", 1, 45, false, true, true},
      {"ripped-up wire", 1, 0, true, true, false},
  };
  for (const Row& row : rows) {
    job.matrix.ClearMatrix();
    FreeSegments(list);
    for (cRouterLayer* layer : job.layers)
      FreePolygonList(layer->obstaclesB);
    tSegment& group = Group(row.kind);
    Group(row.kind); // a second part: the impact rows are left out for a single one
    uint16_t rotation = uint16_t(row.smdDegrees * 4096 / 360);
    AddSmd(job, group, 40 * kGrid, 40 * kGrid, 3 * kGrid, 8 * kGrid, 0, 0, rotation, 0);
    tWire* wire = AddWire(job, group, 10 * kGrid, 10 * kGrid, 30 * kGrid, 10 * kGrid, 2 * kGrid, 1, false);
    if (row.rippedUp)
      wire->flags |= kObjRippedUp;
    ASSERT_TRUE(AddJobObstacles(job, list)) << row.name;
    EXPECT_EQ(costNearSmd() != 0, row.smdCost) << row.name;
    EXPECT_EQ(job.matrix.GetCost(20, 12, 1) < 0, row.hugging) << row.name;
    EXPECT_EQ(job.matrix.GetCost(20, 12, 0), 0) << row.name;
    // The grid entries leave the outlines as they are.
    EXPECT_EQ(Count(0), row.kind == 1 ? 2 : 1) << row.name;
    if (row.smdDegrees == 45) {
      // Tall and turned by 45 degrees: the row runs down to the right (code 14), with no
      // rings around the box.
      EXPECT_NE(job.matrix.GetCost(42, 38, 0), 0);
      EXPECT_NE(job.matrix.GetCost(38, 42, 0), 0);
      EXPECT_EQ(job.matrix.GetCost(42, 42, 0), 0);
    }
  }
  // A pad without rotation enters its square's rings on both layers.
  job.matrix.ClearMatrix();
  FreeSegments(list);
  tSegment& group = Group(1);
  Group(1);
  uint16_t rotation = 0;
  AddPad(job, group, 40 * kGrid, 40 * kGrid, 6 * kGrid, 6 * kGrid, 6 * kGrid, 3 * kGrid, 1, 1, rotation, 0);
  ASSERT_TRUE(AddJobObstacles(job, list));
  EXPECT_NE(job.matrix.GetCost(44, 40, 0), 0);
  EXPECT_NE(job.matrix.GetCost(44, 40, 1), 0);
}

TEST_F(VorGrid, WithoutGridMemoryOnlyOutlinesAreBuilt)
{
  cAutoVoronoiMain bare{0};
  EXPECT_TRUE(ArSetupTwoLayers(bare, kGrid));
  bare.layout = NewLayout(bare);
  bare.layers.append(new cRouterLayer(&bare, 0));
  tSegment* own = nullptr;
  tSegment* group = NewSegment(bare, own);
  group->flags = kSegPresent | 1;
  const tContourList square = Square(20, 10, false);
  AddPolygon(bare, *group, square.get(), 0, 0, 0, false);
  uint16_t rotation = 0;
  AddSmd(bare, *group, 40 * kGrid, 40 * kGrid, 3 * kGrid, 8 * kGrid, 0, 0, rotation, 0);
  EXPECT_TRUE(AddJobObstacles(bare, own));
  EXPECT_EQ(bare.layers[0]->obstaclesB.size(), 10);
  FreeSegments(own);
}

} // namespace
