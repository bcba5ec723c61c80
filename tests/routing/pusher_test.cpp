// The pusher on small boards: a route path of the signal S pushes the tracks of other
// signals out of its way inside one undo step. After every push no object carries a
// push mark or an anchor, every pushed signal keeps its islands, the design rule check
// finds nothing new where the push succeeded, and undo gives the file back.
#include "obstruction_board.h"
#include "route_checks.h"

#include "commands/undo.h"
#include "model/o_board.h"
#include "model/o_elemen.h"
#include "model/o_macro.h"
#include "model/o_signal.h"
#include "routing/contourmaker.h"
#include "routing/pusher.h"
#include "routing/routepath.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace PusherTest {

using namespace ObstructionBoard;
using RouteChecks::AirWires;
using RouteChecks::WireIslands;
using RouteChecks::RuleFindings;
using RouteBoard::At;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;

// The walk-arounds and the push have budgets of wall-clock time: on a loaded machine the
// real clock runs out inside a walk, and the push then takes another way or fails. The
// pushes here run on a clock that stands still; the budget has a test of its own.
class Pushes : public tFreshPolygonMap {
protected:
  void SetUp() override
  {
    tFreshPolygonMap::SetUp();
    StopClock();
  }
  void TearDown() override
  {
    SetEngineClock(nullptr);
    tFreshPolygonMap::TearDown();
  }
  static void StopClock() { SetEngineClock([] { return int64_t(0); }); }
};

constexpr int32_t RouteWidth = Mm(0.2);

// Every object of the board, packages included.
void ForEachObject(oAny* root, const std::function<void(oAny*)>& visit)
{
  visit(root);
  for (cObjectList* list : root->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      ForEachObject(child, visit);
      if (oElement* element = child->ToElement())
        if (element->GetPlacedPackage())
          ForEachObject(element->GetPlacedPackage(), visit);
    }
}

QStringList Marked(tObstructionBoard& board)
{
  QStringList found;
  ForEachObject(board.board(), [&found](oAny* object) {
    if (object->HasFlags(cPusher::PushFlags))
      found << QStringLiteral("flags %1 on %2").arg(object->GetFlags() & cPusher::PushFlags, 0, 16).arg(tRouteBoard::Name(object));
    if (const oWire* wire = object->ToWire(); wire && wire->GetRouteMark())
      found << QStringLiteral("anchor on %1").arg(tRouteBoard::Name(object));
  });
  return found;
}

QString Geometry(const std::vector<oWire*>& wires)
{
  QStringList parts;
  for (const oWire* wire : wires)
    parts << tRouteBoard::Name(wire);
  return parts.join(QStringLiteral("; "));
}

// The routed signal S runs from the pad of A; a push happens in one undo step.
struct tPushRun {
  tObstructionBoard board;
  QString before;
  std::map<QString, int> airWires;
  QStringList findings;
  cRoutePath path;

  tPushRun(const QString& elements, const QString& signalText)
      : board(Text(Element("A", "PAD", 10, 15) + elements, Signal("S", Ref("A")) + signalText))
  {
    board.SetObstacleMode(2);
    before = board.BoardXml();
    airWires = AirWires(board);
    findings = RuleFindings(board);
  }
  // The proposed wires of S through the points, inserted in an open undo step.
  void Propose(const std::vector<tPoint>& points, int32_t width = RouteWidth)
  {
    board.drawing()->BeginUndoStep(QStringLiteral("Route"));
    std::vector<oWire*> wires;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      oWire* wire = new oWire(board.Signal("S"));
      wire->Set(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width, 1, 0);
      board.Signal("S")->Add(wire);
      wires.push_back(wire);
    }
    path = cRoutePath(wires);
  }
  bool Push(bool glossOwn = true)
  {
    cPusher pusher;
    const bool result = pusher.Push(path, glossOwn);
    board.drawing()->EndUndoStep();
    return result;
  }
  // What holds after every push.
  void ExpectClean(bool pushed, const char* what)
  {
    SCOPED_TRACE(what);
    EXPECT_EQ(Marked(board), QStringList());
    std::map<QString, int> now = AirWires(board);
    for (const auto& entry : airWires)
      if (entry.first != QLatin1String("S"))
        EXPECT_EQ(now[entry.first], entry.second) << entry.first.toStdString() << " keeps its islands";
    if (pushed)
      EXPECT_EQ(RuleFindings(board).join(QLatin1Char('\n')).toStdString(), findings.join(QLatin1Char('\n')).toStdString());
    board.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(board.BoardXml(), before) << "undo gives the file back";
  }
};

TEST_F(Pushes, ACrossingTrackIsRebuiltAroundTheRouteAndPushesTheNextInTurn)
{
  tPushRun run(Element("T1", "PAD", 20, 5) + Element("T2", "PAD", 20, 25) + Element("U1", "PAD", 32, 5) +
                   Element("U2", "PAD", 32, 25),
               Signal("T", Ref("T1") + Ref("T2") + WireW(20, 5, 20, 25, 0.2)) +
                   Signal("U", Ref("U1") + Ref("U2") + WireW(32, 5, 30.7, 15, 0.2) + WireW(30.7, 15, 32, 25, 0.2)));
  const QString t = Geometry(run.board.Wires("T")), u = Geometry(run.board.Wires("U"));
  run.Propose({At(10, 15), At(30, 15)});
  ASSERT_TRUE(run.Push());
  EXPECT_NE(Geometry(run.board.Wires("T")), t) << "T was rebuilt";
  EXPECT_NE(Geometry(run.board.Wires("U")), u) << "U was pushed by the rebuilt T";
  run.ExpectClean(true, "crossing");
}

// The rightmost x of a signal's wires.
int32_t RightEnd(tObstructionBoard& board, const char* signal)
{
  int32_t right = INT32_MIN;
  for (const oWire* wire : board.Wires(signal))
    right = std::max({right, wire->x1, wire->x2});
  return right;
}

TEST_F(Pushes, AForeignViaHitByAPushedTrackSendsItBack)
{
  const QString track = Signal("T", Ref("T1") + Ref("T2") + WireW(20, 5, 20, 25, 0.2));
  const QString pads = Element("T1", "PAD", 20, 5) + Element("T2", "PAD", 20, 25);
  // Without the via the track goes round the route's end.
  tPushRun free(pads, track);
  free.Propose({At(10, 15), At(30, 15)});
  ASSERT_TRUE(free.Push());
  const int32_t around = RightEnd(free.board, "T");
  free.ExpectClean(true, "no via");

  tPushRun run(pads, track + Signal("W", ViaAt(At(30.7, 15), 0.8)));
  const oVia* via = run.board.Children<oVia>("W", &oAny::ToVia).front();
  run.Propose({At(10, 15), At(30, 15)});
  ASSERT_TRUE(run.Push());
  EXPECT_EQ(via->Location(), At(30.7, 15)) << "vias never move";
  EXPECT_LT(RightEnd(run.board, "T"), around) << "the via pushed the track back";
  // And the track in turn pushed the route's end back.
  EXPECT_LT(RightEnd(run.board, "S"), At(30, 15).x);
  run.ExpectClean(true, "via");
}

// A track pushes from the whole of its rebuilt wires, so another signal's track that
// already crossed it on its layer, far from the route, stands in the way of wires held
// at both ends: the push fails, as it does on a board whose tracks cross. On the other
// layer, or without it, the same push goes through.
TEST_F(Pushes, ATrackThatAlreadyCrossesAnotherOfItsLayerCannotBePushed)
{
  struct tRow {
    const char* what;
    int crossingLayer;
    bool pushed;
  } rows[] = {
      {"no other track", 0, true},
      {"a track across it on its layer", 1, false},
      {"a track across it on the other layer", 16, true},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    QString pads = Element("T1", "PAD", 20, 5) + Element("T2", "PAD", 20, 25);
    QString nets = Signal("T", Ref("T1") + Ref("T2") + WireW(20, 5, 20, 25, 0.2));
    if (row.crossingLayer) {
      pads += Element("V1", "PAD", 14, 23) + Element("V2", "PAD", 26, 23);
      nets += Signal("V", Ref("V1") + Ref("V2") + WireW(14, 23, 26, 23, 0.2, row.crossingLayer));
    }
    tPushRun run(pads, nets);
    const QString t = Geometry(run.board.Wires("T"));
    run.Propose({At(10, 15), At(30, 15)});
    EXPECT_EQ(run.Push(), row.pushed);
    // Failed or not, T was rebuilt around the route and stays so in the step.
    EXPECT_NE(Geometry(run.board.Wires("T")), t);
    run.ExpectClean(row.pushed, row.what);
  }
}

TEST_F(Pushes, ACaseThatNeedsAThirdGenerationOfRebounderFails)
{
  struct tRow {
    double lower;
    bool pushed;
  } rows[] = {
      // The route goes under the via it crosses and keeps clear of the lower one.
      {13.5, true},
      // Under the first via it hits the second, whose push sends it back into the first.
      {13.6, false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.lower);
    tPushRun run(QString(), Signal("X", Via(20, 15)) + Signal("Y", Via(20, row.lower)));
    run.Propose({At(10, 15), At(30, 15)});
    cPusher pusher;
    EXPECT_EQ(pusher.Push(run.path, true), row.pushed);
    run.board.drawing()->EndUndoStep();
    EXPECT_EQ(pusher.GetGeneration(), row.pushed ? 1 : 3);
    EXPECT_TRUE(pusher.GetQueue().empty());
    // Failed or not, the route was rebuilt under the via and stays so in the step.
    EXPECT_NE(Geometry(run.board.Wires("S")), QStringLiteral("W 10,15>30,15 L1"));
    run.ExpectClean(row.pushed, "generations");
  }
}

TEST_F(Pushes, AnAnchoredWireInTheWayFails)
{
  tPushRun run(QString(), Signal("T", WireW(20, 5, 20, 25, 0.2)));
  oWire* anchored = run.board.Wires("T").front();
  anchored->SetRouteMark(1);
  run.Propose({At(10, 15), At(30, 15)});
  EXPECT_FALSE(run.Push());
  EXPECT_EQ(Geometry(run.board.Wires("T")), QStringLiteral("W 20,5>20,25 L1"));
  EXPECT_EQ(Geometry(run.board.Wires("S")), QStringLiteral("W 10,15>30,15 L1"));
  EXPECT_EQ(anchored->GetRouteMark(), 1) << "the caller's anchor stays";
  anchored->SetRouteMark(0);
  run.ExpectClean(false, "anchored");
}

TEST_F(Pushes, APushThatTakesLongerThan150MillisecondsFails)
{
  struct tRow {
    int64_t milliseconds;
    bool pushed;
  } rows[] = {{0, true}, {150, true}, {151, false}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.milliseconds);
    tPushRun run(QString(), Signal("T", WireW(20, 5, 20, 25, 0.2)));
    run.Propose({At(10, 15), At(30, 15)});
    // The push reads its start first; every later reading lies the time further on.
    int64_t readings = 0;
    SetEngineClock([&readings, &row] { return readings++ == 0 ? 0 : row.milliseconds * 1000000; });
    const bool pushed = run.Push();
    StopClock();
    EXPECT_EQ(pushed, row.pushed);
    EXPECT_EQ(Geometry(run.board.Wires("T")) == QStringLiteral("W 20,5>20,25 L1"), !row.pushed);
    run.ExpectClean(row.pushed, "clock");
  }
}

TEST_F(Pushes, WithoutGlossOwnTheRoutedSignalsWiresAreLeftToTheCaller)
{
  // Route mode mitres a corner with a 0.3 mm leg.
  const QString corner = QStringLiteral("W 10,15>20,15 L1; W 20,15>20,15.3 L1");
  struct tRow {
    bool glossOwn;
    bool glossed;
  } rows[] = {{false, false}, {true, true}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.glossOwn);
    tPushRun run(QString(), Signal("T", WireW(25, 5, 25, 25, 0.2)));
    run.Propose({At(10, 15), At(20, 15), At(20, 15.3)});
    ASSERT_TRUE(run.Push(row.glossOwn));
    EXPECT_EQ(Geometry(run.board.Wires("S")) != corner, row.glossed) << Geometry(run.board.Wires("S")).toStdString();
    run.ExpectClean(true, "gloss");
  }
}

TEST_F(Pushes, ARoutePathWithAnArcIsAcceptedWithoutPushing)
{
  tPushRun run(QString(), Signal("T", WireW(20, 5, 20, 25, 0.2)));
  run.Propose({At(10, 15), At(30, 15)});
  run.board.Wires("S").front()->curve = 10000000;
  EXPECT_TRUE(run.Push());
  EXPECT_EQ(Geometry(run.board.Wires("T")), QStringLiteral("W 20,5>20,25 L1"));
  EXPECT_EQ(Marked(run.board), QStringList());
}

TEST_F(Pushes, ARebounderThatHoldsAQueuedRebounderIsMergedIntoIt)
{
  tObstructionBoard board(Text(QString(), Signal("T", WireW(1, 1, 2, 1, 0.2) + WireW(2, 1, 3, 1, 0.2) +
                                                     WireW(3, 1, 4, 1, 0.2) + WireW(4, 1, 5, 1, 0.2))));
  const std::vector<oWire*> w = board.Wires("T");
  cPusher pusher;
  pusher.EnqueueRebounder({w[1], w[2]}, 1);
  // The new item's objects before its first queued one go in front, those after the
  // run of queued ones at the back.
  pusher.EnqueueRebounder({w[0], w[1], w[2], w[3]}, 1);
  ASSERT_EQ(pusher.GetQueue().size(), 1u);
  EXPECT_EQ(pusher.GetQueue().front().objects, std::vector<oAny*>({w[0], w[1], w[2], w[3]}));
  for (const oWire* wire : w)
    EXPECT_TRUE(wire->HasFlags(cPusher::RebounderFlag));
  EXPECT_TRUE(PathIsLocked({w[3]}));
  pusher.ResetQueue();
  EXPECT_TRUE(pusher.GetQueue().empty());
  for (const oWire* wire : w)
    EXPECT_FALSE(wire->HasFlags(cPusher::RebounderFlag));
  // An item whose queued object lies in no queued item is not queued.
  w[0]->SetFlags(cPusher::RebounderFlag);
  pusher.EnqueueRebounder({w[0], w[1]}, 1);
  EXPECT_TRUE(pusher.GetQueue().empty());
  w[0]->ClearFlags(cPusher::RebounderFlag);
}

TEST_F(Pushes, ATrackPushedAroundTheRoutesEndIsPushedOnWithTheNextSegment)
{
  tPushRun run(QString(), Signal("T", WireW(20, 5, 20, 25, 0.2)));
  run.Propose({At(10, 15), At(30, 15)});
  ASSERT_TRUE(run.Push());
  run.Propose({At(30, 15), At(40, 15)});
  ASSERT_TRUE(run.Push());
  EXPECT_GT(RightEnd(run.board, "T"), At(40, 15).x);
  EXPECT_EQ(RuleFindings(run.board), run.findings);
  // Two steps: the second undo gives the file back.
  run.board.canvas().GetUndoHandler().Undo(false);
  run.ExpectClean(true, "two segments");
}

// A route that ends on the middle of a free-standing track: the track is led round the
// route's end and stays one piece between its old open ends.
TEST_F(Pushes, ATrackUnderTheRoutesEndIsLedRoundItInOnePiece)
{
  tPushRun run(QString(), Signal("T", WireW(10, 5, 30, 5, 0.2)));
  run.Propose({At(10, 15), At(20, 5)});
  ASSERT_TRUE(run.Push());
  QStringList openEnds;
  EXPECT_EQ(WireIslands(run.board.Wires("T"), openEnds), 1) << Geometry(run.board.Wires("T")).toStdString();
  EXPECT_EQ(openEnds, (QStringList{QStringLiteral("10,5"), QStringLiteral("30,5")}));
  EXPECT_GT(run.board.Wires("T").size(), 1u) << "the track did not move";
  run.ExpectClean(true, "route end on the track");
}

} // namespace PusherTest
