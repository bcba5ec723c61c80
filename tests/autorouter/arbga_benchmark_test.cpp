/*
 * Times three stages of the autorouter on a large ball field (connectivity grids, router graph,
 * escape lanes) and prints each as a multiple of a reference time taken in the same run. The
 * stages build on one another in the shared job, so their order is fixed: Connect prepares the
 * grids, BuildBgaRouterGraph makes the router graph from them, and a work graph drawn from that
 * feeds MarkEscapeLanes. Preparation between the stages stays outside the timers. No time limit is
 * asserted; the test fails only if a stage reports failure or no lane edges come out.
 */
#include "ar_bga_fixture.h"

#include "autorouter/arbga_grid.h"
#include "autorouter/arbga_lanes.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

// A 32 x 32 ball field on four layers, one signal per ball. The reference is the bare
// making of the same grid vertices and edges, without lookups, rules or marks.
TEST(BgaBenchmark, DISABLED_GridsRouterGraphAndLanesOfALargeField)
{
  constexpr int kBalls = 32;
  constexpr int kLayers = 4;
  tBgaFieldJob f(kLayers);
  std::vector<cRouterSignal*> padSignals = f.AddField(kBalls, kBalls, kBgaMillimetre);
  for (cBgaViaType* type : {new cBgaViaType(0x10, 10.0, 0), new cBgaViaType(0x30, 10.0, 0)})
    f.job.viaTypes.append(type);

  QElapsedTimer timer;
  timer.start();
  const int32_t points = 2 * kBalls + 1;
  // The graph of a layer dies at the end of its pass, so the reference includes freeing it. A
  // layer has 65 x 65 = 4225 vertices.
  for (int layer = 0; layer < kLayers; ++layer) {
    cLayerConnectivity bare(nullptr);
    std::vector<cConnectivityVertex*> at;
    for (int32_t j = 0; j < points; ++j)
      for (int32_t i = 0; i < points; ++i)
        at.push_back(AddConnectivityVertex(bare, j * 1000, i * 1000));
    // The last row and column start no edges, which gives 64 x 64 x 3 = 12288 edges per layer.
    for (int32_t j = 0; j + 1 < points; ++j)
      for (int32_t i = 0; i + 1 < points; ++i)
        for (cConnectivityVertex* to : {at[size_t(j * points + i + 1)], at[size_t((j + 1) * points + i)],
                                        at[size_t((j + 1) * points + i + 1)]})
          AddConnectivityEdge(bare, at[size_t(j * points + i)]->x, at[size_t(j * points + i)]->y, to->x,
                              to->y, at[size_t(j * points + i)], to);
  }
  const double reference = double(timer.nsecsElapsed());

  timer.restart();
  ASSERT_TRUE(f.Connect());
  const double grids = double(timer.nsecsElapsed());
  for (cBgaViaType* type : f.job.viaTypes)
    FillViaTypeLayers(f.job, *type);
  QList<cRouterSignal*> all;
  for (cRouterSignal* s : padSignals) {
    s->bgaLayers = f.job.layers;
    all.append(s);
  }
  timer.restart();
  ASSERT_TRUE(BuildBgaRouterGraph(f.job, all, f.exits));
  const double graph = double(timer.nsecsElapsed());

  // As one signal's work graph sees the field: the grids and vias without the other
  // signals' terminals.
  WorkGraph work;
  // Router edges name their ends as router vertices; this map leads to the work vertices made for
  // them. A vertex left out here also drops its edges in the next loop.
  std::map<const cRouterVertex*, WorkVertex*> made;
  for (cRouterVertex* vertex : f.job.routerGraph.Vertices())
    if (vertex->terminal == nullptr)
      made[vertex] = AddWorkVertex(work, vertex);
  for (cRouterEdge* edge : f.job.routerGraph.Edges())
    if (made.count(edge->vertex1) != 0 && made.count(edge->vertex2) != 0)
      AddWorkEdge(work, made[edge->vertex1], made[edge->vertex2], edge)->routerEdges.push_back(edge);
  timer.restart();
  size_t collected = 0;
  for (const BgaPadRecord* pad : f.job.bgaPads) {
    const cConnectivityVertex* v = pad->smdContact->point->vertex;
    // A pad whose contact has no grid vertex offers no place to start from and adds no lanes.
    if (v == nullptr)
      continue;
    tBgaEdgeList lanes;
    MarkEscapeLanes(f.job, *pad->signal, work, *v->graph, v->index1, v->index2, lanes);
    collected += lanes.size();
  }
  const double lanes = double(timer.nsecsElapsed());
  // Runs after the lane time is taken, so pruning is not part of that figure.
  const int pruned = PruneDeadEnds(work);

  std::printf("grid of %d x %d points on %d layers, reference %.1f ms; work graph of %d edges\n", points,
              points, kLayers, reference / 1e6, int(work.edges.size()));
  std::printf(
      "connectivity graphs %.1f ms (x%.1f), router graph of %zu edges %.1f ms (x%.1f), lanes of %d pads "
      "(%zu edges) %.1f ms (x%.1f); %d dead ends\n",
      grids / 1e6, grids / reference, f.job.routerGraph.Edges().size(), graph / 1e6, graph / reference,
      int(f.job.bgaPads.size()), collected, lanes / 1e6, lanes / reference, pruned);
  EXPECT_GT(collected, 0u);
}
