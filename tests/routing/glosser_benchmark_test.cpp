// The speed of glossing on the seeded board of 2,000 elements: every signal's runs of
// wires between branch points, glossed in one undo step by the one engine, beside the
// load of the same board measured in the same run. Undo must give the file back.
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
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace GlosserBenchmark {

using namespace RouteBoard;

using tEnd = std::pair<int32_t, int32_t>;

// The runs of wires of a signal on one layer through points where exactly two wires
// meet. Runs share no end point, so glossing one (which may reach the single wire
// beyond its ends) never touches the wires of another.
void CollectRuns(oSignal* signal, std::vector<std::vector<oWire*>>& runs)
{
  std::vector<oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
      wires.push_back(wire);
  std::map<tEnd, std::vector<int>> atEnd;
  for (int i = 0; i < int(wires.size()); ++i) {
    atEnd[{wires[i]->x1, wires[i]->y1}].push_back(i);
    atEnd[{wires[i]->x2, wires[i]->y2}].push_back(i);
  }
  const auto passes = [&](const tEnd& end, int from) {
    const std::vector<int>& meeting = atEnd[end];
    if (meeting.size() != 2)
      return -1;
    const int other = meeting[0] == from ? meeting[1] : meeting[0];
    return wires[other]->layer == wires[from]->layer && other != from ? other : -1;
  };
  std::vector<bool> taken(wires.size(), false);
  std::set<tEnd> usedEnds;
  for (int first = 0; first < int(wires.size()); ++first) {
    if (taken[first])
      continue;
    // Walk back to the run's start, then forward to its end.
    int at = first;
    tEnd back{wires[at]->x1, wires[at]->y1};
    for (int steps = 0; steps < int(wires.size()); ++steps) {
      const int previous = passes(back, at);
      if (previous < 0 || previous == first)
        break;
      const oWire* w = wires[previous];
      back = tEnd{w->x1, w->y1} == back ? tEnd{w->x2, w->y2} : tEnd{w->x1, w->y1};
      at = previous;
    }
    std::vector<oWire*> run;
    tEnd front = back;
    for (int steps = 0; at >= 0 && !taken[at] && steps < int(wires.size()); ++steps) {
      taken[at] = true;
      run.push_back(wires[at]);
      const oWire* w = wires[at];
      front = tEnd{w->x1, w->y1} == front ? tEnd{w->x2, w->y2} : tEnd{w->x1, w->y1};
      at = passes(front, at);
    }
    if (run.size() >= 2 && back != front && !usedEnds.count(back) && !usedEnds.count(front)) {
      usedEnds.insert(back);
      usedEnds.insert(front);
      runs.push_back(std::move(run));
    }
  }
}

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

} // namespace GlosserBenchmark
