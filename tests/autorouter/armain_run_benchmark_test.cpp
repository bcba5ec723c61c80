// AUTO on the seeded 2,000-element board with effort Low, for one pool thread and for
// every core, beside the board's polygon calculation measured in the same run.
// KELVO_AUTO_BENCH_ELEMENTS and KELVO_AUTO_BENCH_POURS shrink the board for a quick look
// (2000 elements and 8 pours are the speed records' board). KELVO_AUTO_BENCH_THREADS picks
// the pool sizes ("1", "0" for every core, or "1,0"), so the two runs can go in two processes.
#include "autorouter/armain.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"

#include "ar_auto_outcome.h"
#include "seeded_board.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

TEST(ArJobRunBenchmark, DISABLED_AutoOnTheSeededBoardForOneThreadAndEveryCoreAgainstThePolygonCalculation)
{
  const QByteArray size = qgetenv("KELVO_AUTO_BENCH_ELEMENTS");
  const QByteArray pourText = qgetenv("KELVO_AUTO_BENCH_POURS");
  const int elements = size.isEmpty() ? 2000 : std::atoi(size.constData());
  const int pours = pourText.isEmpty() ? 8 : std::atoi(pourText.constData());
  const QString text = MakeSeededBoardText(1, elements, pours);
  double polygonMs = 0;
  {
    QString report;
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(QStringLiteral("seeded.brd"), text, &report));
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
    QElapsedTimer clock;
    clock.start();
    drawing->GetBoard()->CalculatePolygons(true, 0, true, IdentityTransformation);
    polygonMs = double(clock.nsecsElapsed()) / 1e6;
  }
  std::printf("%d elements, %d pours: polygon calculation %.1f ms\n", elements, pours, polygonMs);
  std::fflush(stdout);
  std::vector<int> poolSizes;
  for (const QByteArray& word : qgetenv("KELVO_AUTO_BENCH_THREADS").split(',')) {
    bool ok = false;
    const int n = word.trimmed().toInt(&ok);
    if (ok && n >= 0)
      poolSizes.push_back(n == 0 ? QThread::idealThreadCount() : n);
  }
  if (poolSizes.empty())
    poolSizes = {1, QThread::idealThreadCount()};
  for (int threads : poolSizes) {
    ArTakeTimeShares();
    const tArAutoOutcome outcome = ArRunAuto(text, threads, false);
    const tArTimeShares shares = ArTakeTimeShares();
    std::printf("%d pool threads: AUTO %.0f ms (%.0fx the polygon calculation), %s, %d vias, copper %016" PRIx64
                ", statistics %016" PRIx64 "\n",
                threads, outcome.ms, polygonMs > 0 ? outcome.ms / polygonMs : 0.0,
                outcome.finished.isEmpty() ? "no result" : qPrintable(outcome.finished), outcome.vias,
                HashText(outcome.signalText), HashText(outcome.statistics));
    // Where the jobs' time went, as shares of their runs.
    const double run = double(std::max<int64_t>(1, shares.runNs));
    const char* names[tArTimeShares::kinds] = {"rip-up probes", "maze searches", "painting", "best result"};
    int64_t timed = 0;
    std::printf("  %llu job runs, %.0f ms:", static_cast<unsigned long long>(shares.runs), double(shares.runNs) / 1e6);
    for (int k = 0; k < tArTimeShares::kinds; ++k) {
      timed += shares.ns[k];
      std::printf(" %s %.1f %% (%llu),", names[k], 100.0 * double(shares.ns[k]) / run,
                  static_cast<unsigned long long>(shares.calls[k]));
    }
    std::printf(" the rest %.1f %%\n", 100.0 * double(shares.runNs - timed) / run);
    std::printf("  outlines: %llu painted from their records, %llu recorded, %llu rasterised without, records "
                "dropped %llu times\n",
                static_cast<unsigned long long>(shares.outlineReplays),
                static_cast<unsigned long long>(shares.outlineRecords),
                static_cast<unsigned long long>(shares.outlineRasterisings),
                static_cast<unsigned long long>(shares.outlineDrops));
    std::fflush(stdout);
    EXPECT_FALSE(outcome.finished.isEmpty());
  }
}
