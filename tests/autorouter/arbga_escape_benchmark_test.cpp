#include "ar_bga_run.h"

#include "checks/drc.h"
#include "checks/drcerrors.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdio>

// The escape of the generated ball fields, phase by phase, beside one design rule check of
// the same board measured in the same run. BGA jobs run one at a time, so there is no
// figure for jobs side by side.
TEST(BgaBenchmark, DISABLED_EscapeOfTenAndTwentyBallFieldsAgainstADesignRuleCheck)
{
  for (const int size : {10, 20}) {
    tBgaBoardShape shape;
    shape.size = size;
    tBgaDriverRun run(shape);
    ASSERT_TRUE(run.route.Ready());

    oDrawing& drawing = *run.route.result.drawing;
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    list.ClearErrors(true);
    QElapsedTimer clock;
    clock.start();
    cDrcRun check(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN,
                  INT32_MIN, INT32_MAX, INT32_MAX);
    check.Run();
    const double reference = double(clock.nsecsElapsed()) / 1e6;
    list.ClearErrors(true);
    list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    list.SetWindow(nullptr);

    clock.restart();
    run.Run();
    const double total = double(clock.nsecsElapsed()) / 1e6;
    // The dense 20 x 20 field may have no escape on four layers; the figures count either way.
    const bool solved = run.results.Results().size() == 1u;
    if (size == 10) {
      EXPECT_TRUE(solved);
    }
    std::printf(
        "%d x %d balls, %d signals (%s): design rule check %.1f ms, escape %.1f ms (%.1f x), %d variables, "
        "%d clauses\n",
        size, size, CountBgaBoardSignals(MakeBgaBoardText(shape)), solved ? "escaped" : "no solution",
        reference, total, reference > 0 ? total / reference : 0.0, run.job.satVariables, run.job.satClauses);
    double phases = 0;
    for (const auto& phase : run.job.phaseTimes)
      phases += phase.second;
    std::printf("  %-30s %10.1f ms %8.2f x\n", "obstacles, signals and pads", total - phases,
                reference > 0 ? (total - phases) / reference : 0.0);
    for (const auto& phase : run.job.phaseTimes)
      std::printf("  %-30s %10.1f ms %8.2f x\n", qPrintable(phase.first), phase.second,
                  reference > 0 ? phase.second / reference : 0.0);
    std::fflush(stdout);
  }
}
