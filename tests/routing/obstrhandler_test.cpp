// The obstruction handler: the obstacle mode applied to proposed paths, the via at a
// path's end, and the handler's start with an empty polygon map.
#include "obstruction_board.h"

#include "commands/undo.h"
#include "model/o_signal.h"
#include "routing/anypolymap.h"
#include "routing/obstrhandler.h"
#include "routing/obstrlayer.h"
#include "routing/obstructionpolygon.h"
#include "routing/routepath.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace ObstrHandlerTest {

using namespace ObstructionBoard;
using RouteBoard::At;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;

using ObstructionHandlers = tFreshPolygonMap;

// The proposed wires and the routing layer both take this width, so a path is checked at the width
// it is drawn with.
constexpr int32_t RouteWidth = Mm(0.2);

// One text for all wires in the order given, each with its ends in millimetres and its layer, such
// as "W 10,15>30,15 L1". A track split or bent by a push gives more parts, so comparing with one
// literal shows at once whether the track was touched.
QString Geometry(const std::vector<oWire*>& wires)
{
  QStringList parts;
  for (const oWire* wire : wires)
    parts << tRouteBoard::Name(wire);
  return parts.join(QStringLiteral("; "));
}

// A row of 21 vias across the board: walking around it needs more points than a walk
// may add, so a route through it is blocked both ways.
QString ViaRow()
{
  QString vias;
  // The centres run from x = 12 to x = 12 + 2 * 20 = 52 at y = 15, so a proposal from x = 10 to x
  // = 60 on that line meets all of them.
  for (int i = 0; i < 21; ++i)
    vias += ViaAt(At(12 + 2 * i, 15), 1.0);
  return Signal("R", vias);
}

// S starts at the pad of A at (10, 15); each proposal is one undo step.
struct tHandlerRun {
  // The board comes before the handler and the path because members are destroyed in reverse
  // order: both refer to objects of the board, which must outlive them.
  tObstructionBoard board;
  cObstructionHandler handler;
  cRoutePath path;
  QString before;

  explicit tHandlerRun(const QString& elements, const QString& signalText)
      : board(Text(Element("A", "PAD", 10, 15) + elements, Signal("S", Ref("A")) + signalText))
  {
    before = board.BoardXml();
  }
  // The mode set here is the board's own setting; the mode that Handle passes on is separate, and
  // a test may let the two differ.
  void Layer(int mode)
  {
    board.SetObstacleMode(mode);
    handler.SetRoutingLayer(board.Signal("S"), 1, RouteWidth);
  }
  void Propose(const std::vector<tPoint>& points, bool via = false)
  {
    // The step stays open so that the handler's changes join the proposal in it. Handle closes it;
    // a test that calls the handler directly must close it itself before Undo.
    board.drawing()->BeginUndoStep(QStringLiteral("Route"));
    std::vector<oAny*> objects;
    // Wires run from point to point, so n points give n - 1 wires, and a single point with a via
    // gives a path of just the via. The via is added last and is therefore the back of the
    // objects.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      oWire* wire = new oWire(board.Signal("S"));
      wire->Set(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, RouteWidth, 1, 0);
      board.Signal("S")->Add(wire);
      objects.push_back(wire);
    }
    if (via) {
      oVia* added = new oVia(board.Signal("S"));
      added->Set(points.back().x, points.back().y, Mm(0.8), Mm(0.4), 1, 0xF0, false);
      board.Signal("S")->Add(added);
      objects.push_back(added);
    }
    path = cRoutePath(objects);
  }
  bool Handle(int mode)
  {
    const bool result = handler.HandlePath(uint8_t(mode), path);
    // The step is closed for a refused path too, since the proposed wires are still on the board
    // and Undo has to remove them.
    board.drawing()->EndUndoStep();
    return result;
  }
  void Undo()
  {
    board.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(board.BoardXml(), before);
  }
};

TEST_F(ObstructionHandlers, ModeZeroAcceptsAPathThroughAForeignPadAndPushesNothing)
{
  tHandlerRun run(Element("F", "PAD", 20, 15), Signal("T", Ref("F") + WireW(25, 5, 25, 25, 0.2)));
  // The board is set to mode 2 while Handle gets 0: the argument decides, or T would be pushed.
  run.Layer(2);
  run.Propose({At(10, 15), At(30, 15)});
  // A copy, because the handler may replace the path's objects; equal pointers afterwards mean the
  // very same wires remain.
  const std::vector<oAny*> objects = run.path.objects;
  EXPECT_TRUE(run.Handle(0));
  EXPECT_EQ(run.path.objects, objects);
  EXPECT_EQ(Geometry(run.board.Wires("S")), QStringLiteral("W 10,15>30,15 L1"));
  EXPECT_EQ(Geometry(run.board.Wires("T")), QStringLiteral("W 25,5>25,25 L1"));
  EXPECT_EQ(run.handler.GetPusher().GetGeneration(), 0) << "the pusher never ran";
  run.Undo();
}

TEST_F(ObstructionHandlers, APathOfOnlyAViaPassesAndIsPushedInModeTwo)
{
  struct tRow {
    int mode;
    int generation;
  } rows[] = {{0, 0}, {1, 0}, {2, 1}};
  // The generation rises by one with a run of the pusher, so 0 means that it was not called and 1
  // that it ran once.
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.mode);
    // Braces, because with parentheses this line would declare a function instead of a run.
    tHandlerRun run{QString(), QString()};
    run.Layer(row.mode);
    run.Propose({At(20, 15)}, true);
    ASSERT_EQ(run.path.size(), 1u);
    oAny* via = run.path.objects.front();
    EXPECT_TRUE(run.Handle(row.mode));
    EXPECT_EQ(run.path.objects, std::vector<oAny*>({via}));
    EXPECT_EQ(run.path.endPoint, At(20, 15));
    EXPECT_EQ(run.handler.GetPusher().GetGeneration(), row.generation);
    run.Undo();
  }
}

TEST_F(ObstructionHandlers, AViaAtThePathsEndStaysWhileTheEndStays)
{
  struct tRow {
    const char* what;
    tPoint end;
    bool kept;
  } rows[] = {
      {"a foreign via on the way: the path bends, its end stays", At(30, 15), true},
      {"the end inside a foreign pad moves out of it", At(20, 15.3), false},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.what);
    tHandlerRun run(Element("F", "PAD", 20, 15), Signal("T", Ref("F")) + Signal("U", ViaAt(At(15, 15), 1.0)));
    run.Layer(1);
    run.Propose({At(10, 15), row.end}, true);
    // After Handle just the address is compared: in the second row the via has left the signal, so
    // nothing may be read through this pointer.
    oVia* via = run.path.objects.back()->ToVia();
    ASSERT_TRUE(via);
    EXPECT_TRUE(run.Handle(1));
    EXPECT_GT(run.board.Wires("S").size(), 1u) << "the path was walked around";
    EXPECT_EQ(run.path.objects.back() == via, row.kept);
    const std::vector<oVia*> vias = run.board.Children<oVia>("S", &oAny::ToVia);
    EXPECT_EQ(vias.size(), row.kept ? 1u : 0u) << "a via the path no longer reaches leaves the signal";
    if (row.kept) {
      // The via is last, so the wire that reaches it is the one before.
      EXPECT_EQ(run.path.objects[run.path.size() - 2]->ToWire()->OtherEnd(), row.end);
    } else {
      for (const oAny* object : run.path.objects)
        EXPECT_TRUE(object->ToWire());
    }
    run.Undo();
  }
}

TEST_F(ObstructionHandlers, InModeOneAPathBlockedBothWaysIsRefusedUnchanged)
{
  tHandlerRun run(QString(), ViaRow());
  run.Layer(1);
  run.Propose({At(10, 15), At(60, 15)});
  const std::vector<oAny*> objects = run.path.objects;
  EXPECT_FALSE(run.Handle(1));
  EXPECT_EQ(run.path.objects, objects);
  EXPECT_EQ(Geometry(run.board.Wires("S")), QStringLiteral("W 10,15>60,15 L1"));
  run.Undo();
}

TEST_F(ObstructionHandlers, InModeTwoAFailedWalkaroundTouchesNoSignal)
{
  // T crosses the route and could be pushed; the row of vias blocks the walkaround.
  tHandlerRun run(QString(), ViaRow() + Signal("T", WireW(11, 5, 11, 25, 0.2)));
  run.Layer(2);
  run.Propose({At(10, 15), At(60, 15)});
  // The walkaround comes before the push, so its failure ends the step while T, at x = 11 between
  // the start and the first via, is still untouched.
  EXPECT_FALSE(run.Handle(2));
  EXPECT_EQ(Geometry(run.board.Wires("T")), QStringLiteral("W 11,5>11,25 L1"));
  EXPECT_EQ(run.handler.GetPusher().GetGeneration(), 0) << "the pusher never ran";
  run.Undo();
}

TEST_F(ObstructionHandlers, PushPathPushesInModesOneAndTwoOnly)
{
  struct tRow {
    int mode;
    bool pushed;
  } rows[] = {{0, false}, {1, true}, {2, true}};
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.mode);
    tHandlerRun run(QString(), Signal("T", WireW(20, 5, 20, 25, 0.2)));
    run.Propose({At(10, 15), At(30, 15)});
    EXPECT_TRUE(run.handler.PushPath(uint8_t(row.mode), run.path, false));
    // PushPath is called directly, without Handle and without a routing layer, so the step that
    // Propose opened is closed here.
    run.board.drawing()->EndUndoStep();
    EXPECT_EQ(Geometry(run.board.Wires("T")) != QStringLiteral("W 20,5>20,25 L1"), row.pushed);
    run.Undo();
  }
}

TEST_F(ObstructionHandlers, WithoutALayerPathsPassAndNoPointIsFree)
{
  tHandlerRun run(Element("F", "PAD", 20, 15), Signal("T", Ref("F") + WireW(25, 5, 25, 25, 0.2)));
  // Set on the board directly, since Layer would also give the handler its routing layer.
  run.board.SetObstacleMode(2);
  // Nothing lies near this point; it is refused for want of a layer, and the same point is free
  // once the layer is set below.
  EXPECT_FALSE(run.handler.IsPointFree(At(40, 40)));
  run.Propose({At(10, 15), At(30, 15)});
  EXPECT_TRUE(run.Handle(1));
  EXPECT_EQ(Geometry(run.board.Wires("S")), QStringLiteral("W 10,15>30,15 L1"));
  run.Undo();
  // Mode 2 still runs the pusher.
  run.Propose({At(10, 15), At(30, 15)});
  EXPECT_TRUE(run.Handle(2));
  EXPECT_NE(Geometry(run.board.Wires("T")), QStringLiteral("W 25,5>25,25 L1"));
  run.Undo();
  EXPECT_TRUE(run.handler.SetRoutingLayer(run.board.Signal("S"), 1, RouteWidth));
  EXPECT_TRUE(run.handler.IsPointFree(At(40, 40)));
  EXPECT_FALSE(run.handler.IsPointFree(At(20, 15)));
}

TEST_F(ObstructionHandlers, ANewHandlerEmptiesThePolygonMap)
{
  tHandlerRun run(Element("F", "PAD", 20, 15), Signal("T", Ref("F")));
  run.Layer(1);
  // The map must hold something first, or finding it empty later would prove nothing.
  ASSERT_GT(oAnyPolyMap::Instance().Size(), 0u);
  // The first handler's layer keeps this polygon alive, so a new one cannot get the same address
  // and the comparison below is sound.
  const tObstructionPolygonPtr kept = run.handler.GetLayout().GetLayer()->GetPolygons().front();
  {
    cObstructionHandler next;
    EXPECT_EQ(oAnyPolyMap::Instance().Size(), 0u);
    next.SetRoutingLayer(run.board.Signal("S"), 1, RouteWidth);
    EXPECT_NE(next.GetLayout().GetLayer()->GetPolygons().front(), kept) << "made anew, not reused";
  }
  // The first handler's layer still holds its polygons.
  EXPECT_FALSE(kept->polygon.outer().empty());
  // Asked after the second handler is gone: emptying the shared map took nothing from the first
  // one, which still finds the pad at (20, 15).
  EXPECT_FALSE(run.handler.IsPointFree(At(20, 15)));
}

} // namespace ObstrHandlerTest
