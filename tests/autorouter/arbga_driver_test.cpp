#include "ar_escape_bench.h"

#include "autorouter/arbga_driver.h"
#include "autorouter/arbga_result.h"
#include "autorouter/minisat_adapter.h"
#include "model/o_board.h"

#include "ar_bga_run.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Gives up as soon as the formula asks for its first variable.
class tExhaustedSolver : public Minisat::Solver {
public:
  // The exception leaves from inside the building of the formula, so solve is not reached with
  // this solver.
  Minisat::Var newVar() override { throw Minisat::OutOfMemoryException(); }
};

// Solves, then the user stops the job.
class tStoppingSolver : public Minisat::Solver {
public:
  explicit tStoppingSolver(cAutoMain& job) : m_job(job) {}
  bool solve() override
  {
    // The base class does the real work first and its answer is passed on unchanged. The caller
    // thus sees a finished solve and a pending stop at the same time.
    const bool solved = Minisat::Solver::solve();
    m_job.RequestStop();
    return solved;
  }

private:
  // Held by reference, so the job must outlive the solver it creates.
  cAutoMain& m_job;
};

} // namespace

TEST(BgaEscapeDriver, ASmallFieldIsEscapedIntoOneResult)
{
  tBgaBoardShape shape;
  shape.size = 4;
  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  ASSERT_NE(run.job.bgaElement, nullptr);
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.job.bgaPads.size(), 16);
  // An ASSERT, since front() below must not be called on an empty list.
  ASSERT_EQ(run.results.Results().size(), 1u);
  // A finished run leaves a single blank as its text; the cases that end early leave a phase or an
  // error text instead.
  EXPECT_EQ(run.job.ActivityText(), QStringLiteral(" "));
  const BgaEscapeResult& result = *run.results.Results().front();
  EXPECT_FALSE(result.outline.outer().empty());
  EXPECT_FALSE(result.signalResults.empty());
  for (const auto& signal : result.signalResults) {
    EXPECT_FALSE(signal->name.isEmpty());
    EXPECT_FALSE(signal->connections.empty());
  }
}

TEST(BgaEscapeDriver, PadsOnTwoLayersAreNotEscaped)
{
  tBgaBoardShape shape;
  shape.size = 4;
  shape.splitLayers = true;
  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  EXPECT_FALSE(run.Run());
  // The 4 x 4 = 16 pads are still collected, so the run gives up after that step and not for lack
  // of pads.
  EXPECT_EQ(run.job.bgaPads.size(), 16);
  EXPECT_TRUE(run.results.Results().empty());
  // No phase was announced.
  EXPECT_FALSE(run.job.ActivityText().startsWith(QStringLiteral("Creating")))
      << qPrintable(run.job.ActivityText());
}

TEST(BgaEscapeDriver, AnElementWithoutPadsOnARoutingLayerMakesNoResult)
{
  tBgaBoardShape shape;
  shape.size = 4;
  shape.topRouted = false;
  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  ASSERT_NE(run.job.bgaElement, nullptr);
  EXPECT_FALSE(run.Run());
  // One routing layer fewer than the four of the default shape. The element is still found, but
  // its pads are on the layer that is not routed, so none are collected.
  EXPECT_EQ(run.job.layers.size(), 3);
  EXPECT_TRUE(run.job.bgaPads.isEmpty());
  EXPECT_TRUE(run.results.Results().empty());
  EXPECT_FALSE(run.job.ActivityText().startsWith(QStringLiteral("Creating")))
      << qPrintable(run.job.ActivityText());
}

TEST(BgaEscapeDriver, TheNetFilterAndTheLayerEntriesChooseSignalsAndLayers)
{
  tBgaBoardShape shape;
  shape.size = 4;
  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  EXPECT_FALSE(run.Run());
  // Unfiltered: the signals with a ball inside the outermost ring.
  QList<cRouterSignal*> unfiltered;
  MakeBgaSignals(run.job, unfiltered);
  // With a single signal the case "all but one" would expect an empty list, and front() on it
  // would be undefined.
  ASSERT_GT(unfiltered.size(), 1);
  const QString chosen = BgaSignalName(run.job, unfiltered.back());
  tBgaSettings& settings = *run.job.bgaSettings;

  struct tCase {
    const char* name;
    // An include list of the chosen signal (set) or an exclude list of it (clear).
    bool includeChosen;
    // Include lists without names on every layer.
    bool emptyIncludeLayers;
    int signalCount;
    int layersOfFirst;
  };
  const std::vector<tCase> cases = {
      {"all but one", false, false, unfiltered.size() - 1, 4},
      {"only one", true, false, 1, 4},
      {"empty include lists on every layer", true, true, 1, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same one-name list is read both ways: as an exclude list it leaves all signals but the
    // chosen one, as an include list the chosen one alone.
    settings.excludeNets = !c.includeChosen;
    settings.nets = QStringList{chosen};
    settings.layers.clear();
    if (c.emptyIncludeLayers)
      for (int layer : {1, 2, 15, 16}) {
        // An include list without names admits no signal on its layer. With such an entry for all
        // four layers the signal stays in the list but has 0 layers to route on.
        settings.layers.emplace_back(new tBgaLayerEntry);
        settings.layers.back()->layer = layer;
      }
    QList<cRouterSignal*> list;
    MakeBgaSignals(run.job, list);
    ASSERT_EQ(list.size(), c.signalCount);
    EXPECT_EQ(list.front()->bgaLayers.size(), c.layersOfFirst);
    // The entries narrow the layers of a signal, not those of the job.
    EXPECT_EQ(run.job.layers.size(), 4);
    for (const cRouterSignal* signal : list)
      EXPECT_EQ(BgaSignalName(run.job, signal) == chosen, c.includeChosen);
  }
}

TEST(BgaEscapeDriver, AStopWhileOptimizingLeavesNoResult)
{
  tBgaBoardShape shape;
  shape.size = 4;
  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  cAutoBGAMain& job = run.job;
  // The stop request comes in while the solution is read back.
  job.makeSolver = [&job] { return std::unique_ptr<Minisat::Solver>(new tStoppingSolver(job)); };
  EXPECT_FALSE(run.Run());
  EXPECT_TRUE(run.results.Results().empty());
  EXPECT_EQ(job.ActivityText(), QStringLiteral("Optimizing..."));
}

TEST(BgaEscapeDriver, ASolverOutOfMemoryIsReported)
{
  tBgaBoardShape shape;
  shape.size = 4;
  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  run.job.makeSolver = [] { return std::unique_ptr<Minisat::Solver>(new tExhaustedSolver); };
  // Capturing must start before Run; GetCapturedStdout ends it, so later failure messages are
  // printed normally again.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(run.Run());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("BGA router: out of memory\n"), std::string::npos);
  EXPECT_EQ(run.job.ActivityText(), QStringLiteral("out of memory"));
  EXPECT_TRUE(run.results.Results().empty());
}

TEST(BgaEscapeDriver, WithoutAResultListTheRunStopsAfterOptimizing)
{
  tBgaBoardShape shape;
  shape.size = 4;
  tBgaDriverRun run(shape);
  ASSERT_TRUE(run.route.Ready());
  // The optimization still runs without a list to deliver to. The text then stays at its last step
  // instead of becoming the blank of a delivered result.
  run.job.sharedBgaResults = nullptr;
  EXPECT_FALSE(run.Run());
  EXPECT_TRUE(run.job.ActivityText().startsWith(QStringLiteral("Optimization step:")));
}
