#include "autorouter/arjob.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_route.h"
#include "autorouter/arvoronoi_skeleton.h"
#include "editor/drawwindow.h"
#include "geometry/primitiv.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "../model/board_file.h"
#include "message_answers.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>

#include <set>
#include <vector>

namespace {

typedef boost::geometry::model::multi_polygon<tVorPolygon> tVorBoardShape;
constexpr double kVorBoardMm = 320000.0;

tVorBoardShape VorUnionOf(const QList<tVorPolygon*>& a, const QList<tVorPolygon*>& b)
{
  tVorBoardShape all;
  for (const QList<tVorPolygon*>* list : {&a, &b})
    for (const tVorPolygon* p : *list) {
      tVorBoardShape next;
      boost::geometry::union_(all, *p, next);
      all.swap(next);
    }
  return all;
}

bool VorCovers(const QList<tVorPolygon*>& list, double xMm, double yMm)
{
  const tVorPoint at(xMm * kVorBoardMm, yMm * kVorBoardMm);
  for (const tVorPolygon* p : list)
    if (boost::geometry::covered_by(at, *p))
      return true;
  return false;
}

} // namespace

// Two SMD parts, a through-hole connector, the board outline and a route-restrict
// rectangle on a two-layer board, set up as a routing job: the outlines of the fixed
// lists go to list A, the signals' copper to list B.
struct VorBoard : public ::testing::Test {
  void SetUp() override
  {
    QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/vor-obstacles.brd"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    loaded = BoardFileTest::LoadBoard(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    for (int i = 0; i < 8; ++i)
      answers.Answer(0x4000);
    window.SetDrawing(loaded.drawing.get());
    cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
    loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
    job.CopyPassesFrom(loaded.Board()->GetAutorouterParams());
    ASSERT_TRUE(PrepareJob(job, &window, false, 0.0, true));
    loaded.drawing->EndUndoStep();
    for (int l = 0; l <= job.LastRouterLayer(); ++l)
      job.layers.append(new cRouterLayer(&job, l));
    ASSERT_EQ(job.layers.size(), 2);

    job.obstacleListA = true;
    AddJobObstacles(job, job.layout->outlines);
    AddJobObstacles(job, job.layout->routeRestricts);
    job.obstacleListA = false;
    AddJobObstacles(job, job.layout->obstacles);
    for (tSignal* s = job.layout->signalList; s; s = s->next) {
      for (tSegment* g = s->segments; g; g = g->next)
        g->flags = SetFlags(g->flags, kSegKindMask | kSegPresent, kSegPresent | kSegObstacle);
      AddJobObstacles(job, *s);
    }
  }
  void TearDown() override { window.SetDrawing(nullptr); }

  BoardFileTest::tLoadedBoard loaded;
  cMessageAnswers answers;
  cDrawWindow window;
  cAutoVoronoiMain job{0};
};

// Merging changes what the obstacles cover by nothing, and the skeleton stays in free space.
TEST_F(VorBoard, MergedObstaclesCoverWhatTheirOutlinesCoverAndTheSkeletonStaysInFreeSpace)
{
  for (cRouterLayer* layer : job.layers) {
    SCOPED_TRACE(layer->layerNumber);
    ASSERT_FALSE(layer->obstaclesA.isEmpty());
    ASSERT_FALSE(layer->obstaclesB.isEmpty());
    const tVorBoardShape expected = VorUnionOf(layer->obstaclesA, layer->obstaclesB);
    const int before = layer->obstaclesA.size() + layer->obstaclesB.size();
    ASSERT_TRUE(MergeLayerObstacles(*layer));
    EXPECT_LT(layer->obstaclesA.size() + layer->obstaclesB.size(), before);
    const double area = boost::geometry::area(expected);
    // (Unions taken in another order round apart.)
    EXPECT_NEAR(boost::geometry::area(VorUnionOf(layer->obstaclesA, layer->obstaclesB)), area, area * 1e-6);
    // The outline is in list A on both layers, and only there.
    EXPECT_TRUE(VorCovers(layer->obstaclesA, 0, 15));
    EXPECT_TRUE(VorCovers(layer->obstaclesA, 40, 15));
    EXPECT_FALSE(VorCovers(layer->obstaclesB, 0, 15));
    // The connector's pads on both layers (the middle one of no signal), the SMDs and
    // the wire on the top only.
    EXPECT_TRUE(VorCovers(layer->obstaclesB, 30, 12.46));
    EXPECT_TRUE(VorCovers(layer->obstaclesB, 30, 15));
    EXPECT_FALSE(VorCovers(layer->obstaclesB, 30, 16.2));
    EXPECT_EQ(VorCovers(layer->obstaclesB, 9.05, 20), layer->layerNumber == 0);
    EXPECT_EQ(VorCovers(layer->obstaclesB, 20, 18.8), layer->layerNumber == 0);
    // The route restrict keeps the top layer free.
    EXPECT_EQ(VorCovers(layer->obstaclesA, 21, 6), layer->layerNumber == 0);
    EXPECT_FALSE(VorCovers(layer->obstaclesA, 10, 20));

    // The free space between the merged obstacles gets a skeleton that stays in the area
    // box, enters no obstacle and holds each segment once.
    layer->Preprocess();
    BuildLayerSkeleton(*layer);
    ASSERT_FALSE(layer->skeleton.isEmpty());
    QList<tVorPolygon*> all = layer->obstaclesA;
    all.append(layer->obstaclesB);
    for (const tVorSegment& segment : layer->skeleton) {
      for (const tVorPoint& p : {segment.a, segment.b}) {
        EXPECT_TRUE(p.x() >= layer->areaX1 && p.x() <= layer->areaX2 && p.y() >= layer->areaY1 &&
                    p.y() <= layer->areaY2);
        EXPECT_FALSE(VorCovers(all, p.x() / kVorBoardMm, p.y() / kVorBoardMm));
      }
    }
  }
}

// The phases from the merged obstacles to the router graph, then every signal measured
// alone as the evaluation does.
TEST_F(VorBoard, EveryContactJoinsTheGraphAndEverySignalRoutesInEvaluation)
{
  job.ReadRunValues();
  for (cRouterLayer* layer : job.layers) {
    layer->Preprocess();
    ASSERT_TRUE(MergeLayerObstacles(*layer));
    BuildLayerSkeleton(*layer);
  }
  MakeSignals(job);
  int open = 0;
  for (const tSignal* s = job.layout->signalList; s; s = s->next)
    open += s->segments && s->segments->next;
  ASSERT_GT(open, 1);
  ASSERT_EQ(job.routerSignals.size(), open);
  AssignObstacleOwners(job);
  EXPECT_FALSE(job.polygonOwners.empty());
  for (cRouterLayer* layer : job.layers)
    layer->ConnectContacts();
  for (cRouterLayer* layer : job.layers) {
    EXPECT_FALSE(layer->connectingPieces.isEmpty());
    layer->SplitSegments();
    EXPECT_EQ(layer->intSegments.size(), layer->skeleton.size());
    layer->RemoveStraySegments();
  }
  for (cRouterLayer* layer : job.layers)
    layer->CalculateCapacity();
  for (cRouterLayer* layer : job.layers)
    layer->RemoveTailSegments();

  for (const cRouterSignal* signal : job.routerSignals)
    for (const cSignalPart* part : signal->parts)
      for (const cContactPoint* point : part->contactPoints)
        EXPECT_NE(point->vertex, nullptr) << point->x / kVorBoardMm << ", " << point->y / kVorBoardMm;
  // Every active edge hangs together with a contact over active edges.
  for (cRouterLayer* layer : job.layers) {
    SCOPED_TRACE(layer->layerNumber);
    std::set<const cConnectivityVertex*> seen;
    std::vector<const cConnectivityVertex*> pending;
    for (const cContactPoint* point : layer->contactPoints)
      if (point->vertex && seen.insert(point->vertex).second)
        pending.push_back(point->vertex);
    while (!pending.empty()) {
      const cConnectivityVertex* v = pending.back();
      pending.pop_back();
      for (const cConnectivityEdge* e : v->edges)
        if (e->active && seen.insert(e->OtherEnd(v)).second)
          pending.push_back(e->OtherEnd(v));
    }
    int active = 0;
    for (const cConnectivityEdge* e : layer->connectivity.edges) {
      if (!e->active)
        continue;
      ++active;
      EXPECT_TRUE(seen.count(e->vertex1) && seen.count(e->vertex2)) << e->x1 << "," << e->y1;
      EXPECT_GT(e->Capacity, 0);
    }
    EXPECT_GT(active, 0);
  }

  BuildRouterGraph(job);
  for (const cRouterSignal* signal : job.routerSignals)
    for (const cSignalPart* part : signal->parts)
      EXPECT_FALSE(part->terminalRouterVertex->edges.empty());
  for (cRouterSignal* signal : job.routerSignals) {
    cRouteVariant* variant = RouteSignal(job, *signal, true, nullptr);
    ASSERT_NE(variant, nullptr);
    EXPECT_GT(variant->length, 0);
    EXPECT_EQ(variant->workGraph.terminals.size(), 2);
  }
  for (const cRouterEdge* e : job.routerGraph.Edges())
    EXPECT_TRUE(e->VRef1().empty() && e->VRef2().empty());

  // Routed for good one after the other, each keeps its route in the graph and the next
  // goes round it.
  for (cRouterSignal* signal : job.routerSignals) {
    qDeleteAll(signal->variants);
    signal->variants.clear();
  }
  size_t kept = 0;
  for (cRouterSignal* signal : job.routerSignals) {
    ASSERT_NE(RouteSignal(job, *signal, false, nullptr), nullptr);
    size_t now = 0;
    for (const cRouterEdge* e : job.routerGraph.Edges()) {
      EXPECT_EQ(e->VRef1().size(), e->VRef2().size());
      EXPECT_LE(int64_t(e->VRef1().size()), e->minCapacity);
      now += e->VRef1().size();
    }
    EXPECT_GT(now, kept);
    kept = now;
  }
}
