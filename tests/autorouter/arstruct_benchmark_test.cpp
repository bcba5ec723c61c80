#include "autorouter/armain.h"
#include "autorouter/arstruct.h"
#include "checks/calcrat.h"
#include "files.h"
#include "model/drawfile.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"

#include "message_answers.h"
#include "seeded_board.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// The islands of every signal of the board as layout segments: contacts as SMDs, the
// other points as wire ends, as the job set-up gives the engine its signals.
void FillLayoutFromIslands(cAutoMain& job, oBoard& board)
{
  job.layout = NewLayout(job);
  cLayerSet layers;
  // Copper only: airwires would join the islands.
  layers.InsertRange(1, 16);
  int number = 0;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    ++number;
    tRatsnestData islands;
    islands.SetUnlimited();
    if (!CollectSignalPoints(islands, static_cast<oSignal*>(object), layers))
      return;
    tSignal* signal = NewSignal(job, *job.layout, number, 0, false);
    int group = -1;
    tSegment* segment = nullptr;
    uint16_t rotation = 0;
    for (const tRatsnestPoint& p : islands.Points()) {
      if (p.group != group) {
        group = p.group;
        segment = NewSegment(job, signal->segments);
      }
      if (p.flags & tRatsnestPoint::kContact)
        AddSmd(job, *segment, p.x, p.y, 32000, 32000, 0, 0, rotation, 0);
      else
        AddWire(job, *segment, p.x, p.y, p.x, p.y, 8000, 0, false);
    }
  });
}

} // namespace

// Picking the next connection of every signal, and the job file's layout block, against
// the board's airwire calculation over the same islands in the same run.
TEST(ArLayoutBenchmark, DISABLED_ShortestConnectionsAndJobFileOnTheSeededBoard)
{
  cMessageAnswers answers;
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("seeded.brd"), MakeSeededBoardText(7, 2000, 8, true), &report));
  ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
  oBoard& board = *drawing->GetBoard();

  QElapsedTimer timer;
  timer.start();
  CalculateRatsnest(&board, nullptr, nullptr);
  const qint64 reference = std::max<qint64>(1, timer.nsecsElapsed());

  cAutoMain job(0);
  FillLayoutFromIslands(job, board);
  timer.restart();
  ASSERT_TRUE(PickShortestConnections(job, *job.layout));
  const qint64 pick = timer.nsecsElapsed();
  int signalCount = 0, segments = 0;
  for (const tSignal* s = job.layout->signalList; s; s = s->next, ++signalCount)
    for (const tSegment* g = s->segments; g; g = g->next)
      ++segments;
  ASSERT_GT(segments, signalCount) << "signals with islands to join";

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("bench.job"));
  timer.restart();
  {
    cFile file(path, "wb");
    ASSERT_TRUE(WriteLayout(job, file));
    ASSERT_EQ(file.Close(), feNone);
  }
  cAutoMain reader(1);
  {
    cFile file(path, "rb");
    ASSERT_TRUE(ReadLayout(reader, file));
  }
  const qint64 store = timer.nsecsElapsed();
  std::printf("%d signals, %d segments; airwires of the board %.2f ms; shortest connections %.4f x; layout "
              "written and read %.4f x\n",
              signalCount, segments, reference / 1e6, double(pick) / reference, double(store) / reference);
}
