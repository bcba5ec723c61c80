/*
 * Times the phases of the topological router on one seeded board and prints each time with its
 * ratio to the board's own polygon calculation. VorPrepareSeededJob measures that reference and
 * leaves a prepared job; the first test then times only outlines and merging, the second the
 * phases from skeleton to evaluation. The phases work on the layers and signals held by the job,
 * so each one needs the results of those before it. Both tests carry the DISABLED_ prefix, so
 * gtest runs them only when disabled tests are asked for.
 */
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

#include "ar_seeded_board.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The seeded board as a routing job; reference: the board's own polygon calculation.
void VorPrepareSeededJob(tArSeededBoard& seeded, cAutoVoronoiMain& job, double& reference)
{
  BoardFileTest::tLoadedBoard& loaded = seeded.loaded;
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  reference = BestOf(3, [&] { loaded.Board()->CalculatePolygons(true, kArRoutingMark, true, IdentityTransformation); });
  job.CopyPassesFrom(loaded.Board()->GetAutorouterParams());
  // Every pass gets the same grid, whatever the board's own parameters held, so the figures don't
  // depend on them.
  for (tArPassParams& pass : job.Passes())
    pass.RoutingGrid = 203200;
  ASSERT_TRUE(PrepareJob(job, &seeded.window, false, 0.0, true));
  loaded.drawing->EndUndoStep();
}

} // namespace

// The obstacle outlines of every signal of the seeded board, merged per layer, against
// the board's own polygon calculation measured in the same run.
TEST(VorBenchmark, DISABLED_ObstacleOutlinesAndMergingOfTheSeededBoard)
{
  tArSeededBoard seeded;
  cAutoVoronoiMain job(0);
  double reference = 0;
  VorPrepareSeededJob(seeded, job, reference);
  // A failed ASSERT in the helper only leaves the helper. The test has to ask for it here, before
  // it uses job.layout.
  if (HasFatalFailure())
    return;
  // Unrouted signals are not painted yet; here every group counts as copper.
  for (tSignal* s = job.layout->signalList; s; s = s->next)
    for (tSegment* g = s->segments; g; g = g->next)
      g->flags = SetFlags(g->flags, kSegKindMask | kSegPresent, kSegPresent | kSegObstacle);
  int added = 0, merged = 0;
  const double outlines = BestOf(3, [&] {
    // Outlines are added to what a layer already holds, so each run starts with new layers.
    // qDeleteAll frees the objects but leaves their pointers in the list, hence the clear().
    qDeleteAll(job.layers);
    job.layers.clear();
    for (int l = 0; l <= job.LastRouterLayer(); ++l)
      job.layers.append(new cRouterLayer(&job, l));
    for (tSignal* s = job.layout->signalList; s; s = s->next)
      AddJobObstacles(job, *s);
    added = 0;
    for (const cRouterLayer* layer : job.layers)
      added += layer->obstaclesB.size();
  });
  size_t holes = 0;
  // Merging replaces the outlines in place, so a second run would time lists that are already
  // merged.
  const double merging = BestOf(1, [&] {
    merged = 0;
    holes = 0;
    for (cRouterLayer* layer : job.layers) {
      MergeLayerObstacles(*layer);
      merged += layer->obstaclesB.size();
      for (const tVorPolygon* p : layer->obstaclesB)
        holes += p->inners().size();
    }
  });
  EXPECT_GT(added, merged);
  std::printf("[ bench ] seeded 2000-element board: polygon calculation %.1f ms; obstacle outlines %.1f ms "
              "(%.2f x, %d polygons); merging %.1f ms (%.2f x, %d polygons, %zu holes)\n",
              reference, outlines, outlines / reference, added, merging, merging / reference, merged, holes);
}

// From the merged obstacles of the seeded board to the router graph, and every signal
// measured alone, each phase against the board's own polygon calculation.
TEST(VorBenchmark, DISABLED_SkeletonGraphAndEvaluationOfTheSeededBoard)
{
  tArSeededBoard seeded;
  cAutoVoronoiMain job(0);
  double reference = 0;
  VorPrepareSeededJob(seeded, job, reference);
  if (HasFatalFailure())
    return;
  job.ReadRunValues();
  for (int l = 0; l <= job.LastRouterLayer(); ++l)
    job.layers.append(new cRouterLayer(&job, l));
  for (tSignal* s = job.layout->signalList; s; s = s->next) {
    for (tSegment* g = s->segments; g; g = g->next)
      g->flags = SetFlags(g->flags, kSegKindMask | kSegPresent, kSegPresent | kSegObstacle);
    AddJobObstacles(job, *s);
  }
  for (cRouterLayer* layer : job.layers) {
    layer->Preprocess();
    MergeLayerObstacles(*layer);
  }
  // One run per phase, because the phases change the layers they work on and can't be repeated on
  // the same data.
  const auto timed = [&](const std::function<void()>& work) { return BestOf(1, work); };
  const double skeleton = timed([&] {
    for (cRouterLayer* layer : job.layers)
      BuildLayerSkeleton(*layer);
  });
  // These two steps are needed by the phases below but lie outside the timers, so no printed
  // figure contains them.
  MakeSignals(job);
  AssignObstacleOwners(job);
  // Two loops, so that every layer has its contacts connected before the first one is split.
  const double contacts = timed([&] {
    for (cRouterLayer* layer : job.layers)
      layer->ConnectContacts();
    for (cRouterLayer* layer : job.layers)
      layer->SplitSegments();
  });
  const double graph = timed([&] {
    for (cRouterLayer* layer : job.layers)
      layer->RemoveStraySegments();
  });
  const double capacity = timed([&] {
    for (cRouterLayer* layer : job.layers)
      layer->CalculateCapacity();
  });
  // This figure includes the removal of the tails, not just the building of the graph.
  const double routerGraph = timed([&] {
    for (cRouterLayer* layer : job.layers)
      layer->RemoveTailSegments();
    BuildRouterGraph(job);
  });
  int routed = 0;
  const double evaluation = timed([&] {
    routed = 0;
    for (cRouterSignal* signal : job.routerSignals)
      routed += RouteSignal(job, *signal, true, nullptr) != nullptr;
  });
  size_t segments = 0;
  for (const cRouterLayer* layer : job.layers)
    segments += size_t(layer->intSegments.size());
  EXPECT_GT(segments, 0u);
  // A ratio is phase time over reference: 50 ms against a reference of 20 ms prints as 2.50 x.
  std::printf("[ bench ] seeded 2000-element board: polygon calculation %.1f ms; skeleton %.1f ms (%.2f x, %zu "
              "segments); contacts %.1f ms (%.2f x); graph %.1f ms (%.2f x); capacity %.1f ms (%.2f x); router "
              "graph %.1f ms (%.2f x, %zu edges); evaluation %.1f ms (%.2f x, %d of %d signals)\n",
              reference, skeleton, skeleton / reference, segments, contacts, contacts / reference, graph,
              graph / reference, capacity, capacity / reference, routerGraph, routerGraph / reference,
              job.routerGraph.Edges().size(), evaluation, evaluation / reference, routed, job.routerSignals.size());
}
