// A signal taken out of the matrix and the matrix painted anew without it, in the
// region that needs it, against the full painting of the same board measured in the
// same run: the seeded 2,000-element board at 25 mil.
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arrepaint.h"
#include "autorouter/arstruct.h"

#include "ar_job_fixture.h"
#include "ar_seeded_job.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

void SetSignalPresent(tSignal& signal, bool present)
{
  for (tSegment* s = signal.segments; s; s = s->next)
    SetChainFlags(*s, kSegPresent, present ? kSegPresent : 0);
}

} // namespace

TEST(ArRepaintBenchmark, DISABLED_TakingSignalsOutOfTheSeededBoardAgainstItsFullPainting)
{
  tArSeededBoard seeded;
  ASSERT_TRUE(seeded.loaded.Board()) << seeded.loaded.report.toStdString();
  cAutoMain job(0);
  QTemporaryDir dir;
  ASSERT_TRUE(ArPrepareSeededMatrix(seeded, job, dir));
  const double full = BestOf(3, [&] { BuildMatrix(job, *job.layout); });
  std::vector<tSignal*> taken;
  int n = 0;
  for (tSignal* s = job.layout->signalList; s && taken.size() < 100; s = s->next)
    if (n++ % 4 == 0)
      taken.push_back(s);
  ASSERT_FALSE(taken.empty());
  QElapsedTimer clock;
  clock.start();
  for (tSignal* signal : taken) {
    RemoveSignalFromMatrix(job, *signal);
    SetSignalPresent(*signal, false);
    RepaintMatrix(job, *job.layout);
    SetSignalPresent(*signal, true);
    AddSignalToMatrix(job, *signal);
  }
  const double each = double(clock.nsecsElapsed()) / 1e6 / double(taken.size());
  const tArRepaintRecords& records = job.repaintRecords;
  std::printf("[ bench ] seeded 2000-element board at 25 mil: a signal taken out and the region painted anew "
              "%.2f ms (%.3f x the full painting %.1f ms); %u region paintings of %.1f of %d tiles on average\n",
              each, each / full, full, records.regionPaintings,
              records.regionPaintings ? double(records.regionTiles) / records.regionPaintings : 0.0,
              job.matrix.TileCount());
  std::fflush(stdout);
  EXPECT_EQ(records.regionPaintings, unsigned(taken.size()));
  // What the last region painting leaves is what the full painting gives.
  RemoveSignalFromMatrix(job, *taken.front());
  SetSignalPresent(*taken.front(), false);
  RepaintMatrix(job, *job.layout);
  const std::vector<uint8_t> region = ArMatrixBytes(job.matrix);
  BuildMatrix(job, *job.layout);
  EXPECT_TRUE(region == ArMatrixBytes(job.matrix));
}
