#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "seeded_board.h"

#include "drc_list_reset.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace drcoutlines_benchmark_test {

// FNV-1a over the records of every finding's outline, in the order of the list, with
// a mark between findings: one outline that changes changes it.
uint64_t OutlineHash(const cDrcErrorHandler& list)
{
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](uint32_t value) { hash = (hash ^ value) * 1099511628211ull; };
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    for (const cContour* contour = list.GetError(i)->GetOutline(); contour && !contour->IsTerminator();
         contour = contour->Next())
      for (int32_t k = 0; k < 2 * (contour->GetCount() + 1); ++k)
        mix(uint32_t(contour->Records()[k]));
    mix(0xFFFFFFFFu);
  }
  return hash;
}

struct tOutlineRecord {
  double milliseconds = 0;
  int findings = 0;
  int deferred = 0;
  // Those worked out from the straight sides of two crossing tracks.
  int64_t crossing = 0;
  uint64_t hash = 0;
};

// A whole check, then every finding's outline made on that many threads (0 for every
// core given), timed.
tOutlineRecord TimeOutlines(oDrawing& drawing, int threads)
{
  tOutlineRecord record;
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  EXPECT_TRUE(run.Run());
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  record.findings = list.GetErrorCount(false);
  for (int i = 0; i < record.findings; ++i)
    record.deferred += !list.GetError(i)->IsOutlineMade();
  QElapsedTimer timer;
  const int64_t crossingBefore = GetDrcCrossingTracks();
  timer.start();
  list.MakeOutlines(threads);
  record.milliseconds = timer.nsecsElapsed() / 1e6;
  record.crossing = GetDrcCrossingTracks() - crossingBefore;
  record.hash = OutlineHash(list);
  list.ClearErrors(true);
  return record;
}

} // namespace drcoutlines_benchmark_test

// The outlines of every finding of the seeded board of 2,000 elements with one of each
// fault, which a check leaves for later by the hundred thousand: on one thread and on
// every core given, against the time to load the board, the best of three of each.
TEST(DrcOutlinesBenchmark, DISABLED_OutlinesOfEveryFinding)
{
  tDrcListReset guard;
  QString report;
  const QString text = [&report] {
    std::unique_ptr<oDrawing> generated(
        LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(1, 2000, 8, false, true), &report));
    return generated ? generated->WriteString() : QString();
  }();
  ASSERT_FALSE(text.isEmpty()) << report.toStdString();
  std::unique_ptr<oDrawing> drawing;
  const double loadMs = BestOf(3, [&] {
    drawing.reset();
    drawing.reset(LoadDrawingFromXml(QStringLiteral("seeded.brd"), text, &report));
  });
  ASSERT_NE(drawing, nullptr) << report.toStdString();

  drcoutlines_benchmark_test::tOutlineRecord one, every;
  for (int round = 0; round < 3; ++round) {
    const auto single = drcoutlines_benchmark_test::TimeOutlines(*drawing, 1);
    const auto all = drcoutlines_benchmark_test::TimeOutlines(*drawing, 0);
    EXPECT_EQ(all.hash, single.hash);
    EXPECT_GT(single.deferred, single.findings / 2);
    if (round == 0 || single.milliseconds < one.milliseconds)
      one = single;
    if (round == 0 || all.milliseconds < every.milliseconds)
      every = all;
  }
  std::printf("seeded board of 2000 elements: load %.1f ms; findings %d, %d of them with their outlines left for "
              "later, %lld of those worked out from the sides of crossing tracks\n",
              loadMs, one.findings, one.deferred, static_cast<long long>(one.crossing));
  std::printf("  every outline made on one thread %.1f ms (%.2f x load, %.3f us a finding); on every core given "
              "%.1f ms (%.2f x load, %.2f x one thread)\n",
              one.milliseconds, one.milliseconds / loadMs, 1000.0 * one.milliseconds / std::max(1, one.deferred),
              every.milliseconds, every.milliseconds / loadMs, every.milliseconds / one.milliseconds);
  std::printf("  hash of the outlines %016llx\n", static_cast<unsigned long long>(one.hash));
}
