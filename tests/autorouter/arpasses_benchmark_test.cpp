#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_seeded_job.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Reports the Route pass when the first optimizing pass begins.
class cArBenchJob : public cAutoMain {
public:
  using cAutoMain::cAutoMain;
  bool OptimizePass(int position) override
  {
    if (!routeMs) {
      routeMs = double(timer.nsecsElapsed()) / 1e6;
      const tPassDataRec* route = statistics->current;
      std::printf("[ bench ] Route pass %.0f ms: %.1f%% routed, %u vias\n", routeMs, GetResolution(*this, *route),
                  unsigned(route->vias));
      std::fflush(stdout);
    }
    return cAutoMain::OptimizePass(position);
  }
  QElapsedTimer timer;
  double routeMs = 0;
};

} // namespace

// The Route pass and the first optimizing pass of a classic job on the seeded board at
// 25 mil, beside painting the matrix of the same board once.
TEST(ArPassesBenchmark, DISABLED_RouteAndFirstOptimizingPassOfTheSeededBoard)
{
  tArSeededBoard seeded;
  ASSERT_TRUE(seeded.loaded.Board()) << seeded.loaded.report.toStdString();
  cArBenchJob job(0);
  QTemporaryDir dir;
  ASSERT_TRUE(ArPrepareSeededJob(seeded, job, dir, [&](tArPassList& passes) {
    FindPass(passes, 2)->Active = 0;
    job.AddPass(passes, 4);
  }));
  ASSERT_TRUE(ArAllocJobMatrix(job));
  job.SelectNetClass(0);
  const double build = BestOf(3, [&] { BuildMatrix(job, *job.layout); });
  std::printf("[ bench ] BuildMatrix %.1f ms\n", build);
  std::fflush(stdout);
  job.matrix.FreeMatrix();
  job.ResetNetClass();

  job.timer.start();
  ASSERT_TRUE(JobLoop(job));
  const double passes = double(job.timer.nsecsElapsed()) / 1e6;
  const tPassDataRec* route = job.statistics->first;
  const tPassDataRec* optimize = job.statistics->current;
  ASSERT_TRUE(route && optimize);
  std::printf("[ bench ] seeded 2000-element board at 25 mil, %u connections: Route and Optimize1 %.0f ms "
              "(%.1f x BuildMatrix %.1f ms); after %s %.1f%% routed, %u vias; after %s %.1f%% routed, %u vias\n",
              job.statistics->connections, passes, passes / build, build, route->name, GetResolution(job, *route),
              unsigned(route->vias), optimize->name, GetResolution(job, *optimize), unsigned(optimize->vias));
}
