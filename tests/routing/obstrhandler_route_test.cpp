// Route steps as the route commands take them, on the fixture boards of
// tests/routing/data: the signal S from the pad of A to the pad of B past foreign pads,
// SMDs, vias and tracks, a dimension circle, restrict areas, a hole and the outline, in
// the modes "Walkaround Obstacles" and "Push Obstacles". After each accepted step the
// design rule check finds what the fixture brings and nothing new, and no signal but S
// changes its islands; a refused step leaves the file as it was; undo gives every
// step's file back.
#include "obstruction_board.h"
#include "route_checks.h"
#include "route_driver.h"

#include "model/o_board.h"
#include "model/o_signal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace ObstrRouteTest {

using namespace ObstructionBoard;
using RouteChecks::AirWires;
using RouteChecks::NewFindings;
using RouteChecks::RuleFindings;
using RouteBoard::At;
using RouteBoard::tFreshPolygonMap;
using RouteDriver::eCall;
using RouteDriver::tRouteDriver;
using RouteDriver::tStepResult;

using RouteSteps = tFreshPolygonMap;

QByteArray Fixture(const char* name)
{
  QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/routing/data/") + QLatin1String(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct tStep {
  double x, y;
  // A layer to change to with a via at the cursor, 0 for none.
  int layer;
};

struct tRouteRun {
  tObstructionBoard board;
  QStringList findings;
  std::map<QString, int> airWires;
  std::vector<QString> undoTexts;
  int accepted = 0;

  explicit tRouteRun(const QByteArray& text) : board(text)
  {
    board.Type(QStringLiteral("RATSNEST;"));
    findings = RuleFindings(board);
    airWires = AirWires(board);
  }

  // One step of the driver with every check that follows it.
  tStepResult Step(tRouteDriver& driver, tPoint cursor, int layer, eCall call = eCall::HandlePath)
  {
    const QString before = board.BoardXml();
    if (layer && !driver.PlaceVia(cursor))
      return tStepResult();
    const tStepResult result = driver.Step(cursor, layer, call);
    if (!result.accepted) {
      EXPECT_EQ(board.BoardXml(), before) << "a refused step is undone";
      return result;
    }
    ++accepted;
    undoTexts.push_back(before);
    EXPECT_EQ(NewFindings(RuleFindings(board), findings).join(QLatin1Char('\n')).toStdString(), "");
    const std::map<QString, int> now = AirWires(board);
    for (const auto& entry : airWires)
      if (entry.first != QLatin1String("S"))
        EXPECT_EQ(now.at(entry.first), entry.second) << entry.first.toStdString() << " keeps its islands";
    return result;
  }
  int RoutedIslands() { return AirWires(board).at(QStringLiteral("S")) + 1; }
  void UndoAll()
  {
    while (!undoTexts.empty()) {
      board.canvas().GetUndoHandler().Undo(false);
      EXPECT_EQ(board.BoardXml(), undoTexts.back()) << "undo of step " << undoTexts.size();
      undoTexts.pop_back();
    }
  }
};

TEST_F(RouteSteps, FromPadToPadPastEveryKindOfObstacle)
{
  const tStep steps[] = {{12, 16, 0}, {22, 15, 0}, {29, 14.5, 0}, {37, 15, 0}, {40, 15, 16}, {45, 15, 0}};
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    tRouteRun run(Fixture("obstacles.brd"));
    ASSERT_EQ(run.RoutedIslands(), 2);
    tRouteDriver driver(run.board, run.board.Signal("S"), At(5, 15), 1, Mm(0.2));
    driver.SetMode(mode);
    ASSERT_TRUE(driver.IsEndFree());
    for (const tStep& step : steps) {
      SCOPED_TRACE(QStringLiteral("%1,%2").arg(step.x).arg(step.y).toStdString());
      const tStepResult result = run.Step(driver, At(step.x, step.y), step.layer);
      EXPECT_TRUE(result.accepted);
      EXPECT_TRUE(result.handled);
      EXPECT_EQ(driver.Layer(), step.x < 40 ? 1 : 16);
    }
    EXPECT_EQ(run.RoutedIslands(), 1) << "the route reached the pad of B";
    run.UndoAll();
  }
}

TEST_F(RouteSteps, IgnoringObstaclesTheSegmentsStayAsProposed)
{
  tRouteRun run(Fixture("obstacles.brd"));
  tRouteDriver driver(run.board, run.board.Signal("S"), At(5, 15), 1, Mm(0.2));
  driver.SetMode(0);
  const QString others = run.board.BoardXml();
  for (const tStep& step : {tStep{22, 15, 0}, tStep{45, 15, 0}}) {
    const std::vector<oWire*> before = run.board.Wires("S");
    EXPECT_TRUE(driver.Step(At(step.x, step.y)).accepted);
    // Bend style 1 makes at most two wires, and they are what the signal gained.
    const size_t added = run.board.Wires("S").size() - before.size();
    EXPECT_GE(added, 1u);
    EXPECT_LE(added, 2u);
    EXPECT_EQ(driver.End(), At(step.x, step.y));
  }
  EXPECT_EQ(run.RoutedIslands(), 1);
  EXPECT_EQ(run.board.Wires("W").size(), 1u) << "nothing was pushed";
  for (size_t i = 0; i < 2; ++i)
    run.board.canvas().GetUndoHandler().Undo(false);
  EXPECT_EQ(run.board.BoardXml(), others);
}

TEST_F(RouteSteps, TheMultiRoutePushesItsPathsWithoutGlossingThem)
{
  // From B leftwards across the track W, which only a push can clear.
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    tRouteRun run(Fixture("obstacles.brd"));
    tRouteDriver driver(run.board, run.board.Signal("S"), At(45, 15), 1, Mm(0.2));
    driver.SetMode(mode);
    const QString w = EditBoard::XmlOf(run.board.Wires("W").front());
    const tStepResult result = run.Step(driver, At(33, 15), 0, eCall::PushPath);
    EXPECT_TRUE(result.accepted);
    EXPECT_GT(run.board.Wires("W").size(), 1u) << "W was pushed";
    // Without glossing of its own the path keeps the one wire it was proposed as.
    EXPECT_EQ(driver.End(), At(33, 15));
    EXPECT_EQ(run.board.Wires("S").size(), 1u);
    run.UndoAll();
    EXPECT_EQ(EditBoard::XmlOf(run.board.Wires("W").front()), w);
  }
}

} // namespace ObstrRouteTest
