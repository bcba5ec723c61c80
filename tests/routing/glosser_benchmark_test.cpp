// The speed of glossing on the seeded board of 2,000 elements: every signal's runs of
// wires between branch points, glossed in one undo step by the one engine, beside the
// load of the same board measured in the same run. Undo must give the file back.
#include "glossing_runs.h"
#include "route_board.h"

#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "routing/anypolymap.h"
#include "routing/glosser.h"
#include "routing/routepath.h"

#include "seeded_board.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace GlosserBenchmark {

using namespace RouteBoard;
using GlossingRuns::CollectRuns;

TEST(GlosserBenchmark, DISABLED_SeededBoardGlossInOneUndoStep)
{
  oAnyPolyMap::Instance().Clear();
  const QByteArray text = MakeSeededBoardText(1, 2000, 8).toUtf8();
  QElapsedTimer timer;
  timer.start();
  auto b = std::make_unique<tRouteBoard>(text);
  const qint64 loadNs = timer.nsecsElapsed();
  ASSERT_TRUE(b->board());
  const QString xml = b->BoardXml();

  std::vector<std::vector<oWire*>> runs;
  for (cObjectListIterator it(const_cast<cObjectList&>(b->board()->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (oSignal* signal = entry->ToSignal())
      CollectRuns(signal, runs);
  size_t wireCount = 0;
  std::vector<std::unique_ptr<cRoutePath>> paths;
  for (const std::vector<oWire*>& run : runs) {
    paths.push_back(std::make_unique<cRoutePath>(run));
    wireCount += run.size();
  }
  ASSERT_GE(paths.size(), 100u) << "the seeded board gives the engine runs to gloss";

  GlossingEngine& engine = GlossingEngine::Instance();
  const int oldMode = engine.GetMode();
  engine.SetMode(1);
  timer.restart();
  b->drawing()->BeginUndoStep(QStringLiteral("Smooth Route"));
  size_t changed = 0;
  for (const std::unique_ptr<cRoutePath>& path : paths)
    if (engine.GlossPath(*path, false, true))
      ++changed;
  b->drawing()->EndUndoStep();
  const qint64 glossNs = timer.nsecsElapsed();
  engine.SetMode(oldMode);
  const QString glossedXml = b->BoardXml();

  std::printf("GlossPath over %zu runs (%zu wires): %.2f ms, %zu changed, board %s\n", paths.size(), wireCount,
              glossNs / 1e6, changed, glossedXml == xml ? "unchanged" : "changed");
  std::printf("loading the board: %.2f ms; ratio %.2f\n", loadNs / 1e6,
              loadNs > 0 ? double(glossNs) / double(loadNs) : 0.0);

  b->canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(b->BoardXml(), xml) << "undo gives the board back byte for byte";
  EXPECT_EQ(changed > 0, glossedXml != xml) << "a run reported changed shows in the file, and only then";
  paths.clear();
  b.reset();
  oAnyPolyMap::Instance().Clear();
}

// The pusher's glossing of what it moved, played by lists of nearby runs of several
// signals in route mode: with each signal's answers kept from path to path, beside the
// same lists searched afresh in the same run.
TEST(GlosserBenchmark, DISABLED_SeededBoardGlossNearbyRunsInLists)
{
  const QByteArray text = MakeSeededBoardText(1, 2000, 8).toUtf8();
  const GlossingRuns::tGroupGlossing fresh = GlossingRuns::GlossGroups(text, 0, false, Mm(5));
  const GlossingRuns::tGroupGlossing kept = GlossingRuns::GlossGroups(text, 0, true, Mm(5));
  std::printf("GlossPaths over %zu lists of %zu runs: searched afresh %.2f ms, answers kept %.2f ms; ratio %.3f\n",
              kept.groups, kept.runs, fresh.glossNs / 1e6, kept.glossNs / 1e6,
              fresh.glossNs > 0 ? double(kept.glossNs) / double(fresh.glossNs) : 0.0);
  EXPECT_EQ(kept.xml, fresh.xml);
  EXPECT_EQ(kept.shapes, fresh.shapes);
  EXPECT_TRUE(kept.undoRestores);
}

} // namespace GlosserBenchmark
