// The route record of ROUTE: where a route starts and with what, the chain of what it
// has added, the undo step of each committed click, backing up a click, going on from
// the far end of the airwire, and the marks all of this leaves on the board only until
// the route ends.
#include "route_command_fixture.h"

#include "model/layerset.h"
#include "routing/d_interactiveroute.h"

#include <gtest/gtest.h>

#include <vector>

namespace InteractiveRouteData {

using namespace RouteCommand;

cCmdInteractiveRoute* RouteOf(tRouteCommandBoard& b)
{
  return dynamic_cast<cCmdInteractiveRoute*>(b.running());
}

const tRouteData* TheRoute(tRouteCommandBoard& b)
{
  cCmdInteractiveRoute* route = RouteOf(b);
  return route && route->IsRouting() ? &route->GetRoutes().front() : nullptr;
}

// Moves replayed by the command (a layer change at the start, SPACE, BACKSPACE) leave a
// live step toward wherever the pointer is: the board as the clicks left it.
void DropLiveStep(tRouteCommandBoard& b)
{
  if (cCmdInteractiveRoute* route = RouteOf(b))
    route->RollBackLiveStep();
}

std::vector<oAny*> ChainOf(tRouteCommandBoard& b)
{
  std::vector<oAny*> chain;
  if (const tRouteData* route = TheRoute(b))
    RouteOf(b)->CollectRouteChain(*route, chain);
  return chain;
}

tPoint At(double x, double y)
{
  return RouteBoard::At(x, y);
}

// N4 as an arc from (10, 5) to (30, 5) bulging down to y = 2.32; (14.82, 3) lies on it.
QByteArray ArcText()
{
  return RouteText().replace(
      "<wire x1=\"10\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"1\"/>",
      "<wire x1=\"10\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"1\" curve=\"60\"/>");
}

// A wire of N6 whose airwire runs to a place where nothing is.
QByteArray LooseAirwireText()
{
  return RouteText().replace("<signal name=\"GND\">",
                             "<signal name=\"N6\">\n"
                             "<wire x1=\"35\" y1=\"18\" x2=\"40\" y2=\"18\" width=\"0.2\" layer=\"1\"/>\n"
                             "<wire x1=\"40\" y1=\"18\" x2=\"42\" y2=\"20\" width=\"0\" layer=\"19\"/>\n"
                             "</signal>\n<signal name=\"GND\">");
}

// ---------------------------------------------------------------------------------
// Starting a route

struct tLayerCase {
  const char* name;
  bool sixLayers;
  const char* setup; // typed before the route starts
  tSpot pick;
  int layer; // current layer once the route has started
};

TEST_F(tRouteCommandTest, TheCurrentLayerFollowsTheStartObject)
{
  const tLayerCase cases[] = {
      {"SMD on the top layer from the bottom", false, "LAYER 16;", R1Pad1, 1},
      {"through-hole pad keeps the bottom", false, "LAYER 16;", N2Pad, 16},
      {"through-hole pad keeps the top", false, "LAYER 1;", N2Pad, 1},
      {"top wire from the bottom", false, "LAYER 16;", N4Middle, 1},
      {"via 2-15 with layer 1 current takes its first layer", true, "LAYER 1;", N5Via, 2},
      {"via 2-15 keeps layer 3, which it spans", true, "LAYER 3;", N5Via, 3},
  };
  for (const tLayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b(c.sixLayers ? SixLayerText() : RouteText());
    b.Run(c.setup);
    b.Run(QStringLiteral("ROUTE (%1 %2)").arg(c.pick.x).arg(c.pick.y));
    ASSERT_TRUE(TheRoute(b));
    EXPECT_EQ(c.layer, b.CurrentLayer());
    EXPECT_EQ(c.layer, TheRoute(b)->routeStateHistory.front().layer);
  }
}

struct tWireStartCase {
  const char* name;
  bool arc;
  tSpot pick;
  tSpot start;     // where the route begins
  int n4Wires;     // N4's wires while routing, the start wire included
  bool zeroLength; // the start object is a wire of no length
};

TEST_F(tRouteCommandTest, AWireStartEndsAtTheStartPointAndOnlyAStraightMiddleSplits)
{
  const tWireStartCase cases[] = {
      {"middle of a straight wire", false, N4Middle, N4Middle, 3, true},
      {"first end of a straight wire", false, {10, 5}, {10, 5}, 1, false},
      {"second end of a straight wire", false, {30, 5}, {30, 5}, 1, false},
      {"on an arc, near its first end", true, {14.82, 3}, {10, 5}, 1, false},
  };
  for (const tWireStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b(c.arc ? ArcText() : RouteText());
    const QString before = b.BoardXml();
    b.Run("SET OBSTACLE_MODE IGNORE;");
    b.Run(QStringLiteral("ROUTE (%1 %2)").arg(c.pick.x).arg(c.pick.y));
    DropLiveStep(b);
    const tRouteData* route = TheRoute(b);
    ASSERT_TRUE(route);
    EXPECT_EQ(c.n4Wires, int(b.Wires("N4").size()));
    const oWire* start = route->startObj ? route->startObj->ToWire() : nullptr;
    ASSERT_TRUE(start);
    EXPECT_EQ(At(c.start.x, c.start.y), start->OtherEnd());
    EXPECT_EQ(c.zeroLength, start->OneEnd() == start->OtherEnd());
    EXPECT_NE(0, start->GetRouteMark());
    EXPECT_EQ(At(c.start.x, c.start.y), route->routeStateHistory.front().mouseClick);

    b.Run(QStringLiteral("(%1 %2) (%1 %2);").arg(c.start.x).arg(c.start.y + 4));
    EXPECT_FALSE(TheRoute(b));
    EXPECT_EQ(0, b.ZeroLengthWires());
    EXPECT_EQ(QStringList(), b.MarksLeft());
    b.Undo(b.Steps());
    EXPECT_EQ(before, b.BoardXml());
  }
}

TEST_F(tRouteCommandTest, AnAirwireStartTakesTheNearerEndAndRunsFromIt)
{
  // Both ends alike far from the point: the first end wins.
  const struct {
    tSpot pick;
    tSpot start;
  } cases[] = {{{12, 15}, R1Pad1}, {{28, 15}, R2Pad1}, {{20, 15}, R1Pad1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick.x);
    tRouteCommandBoard b;
    const QString before = b.BoardXml();
    b.Run("SET OBSTACLE_MODE IGNORE;");
    b.Run(QStringLiteral("ROUTE (%1 %2)").arg(c.pick.x).arg(c.pick.y));
    DropLiveStep(b);
    const tRouteData* route = TheRoute(b);
    ASSERT_TRUE(route);
    ASSERT_TRUE(route->airWire);
    EXPECT_EQ(At(c.start.x, c.start.y), route->airWire->OneEnd());
    EXPECT_TRUE(route->startObj && route->startObj->ToContact());
    EXPECT_EQ(At(c.start.x, c.start.y), route->routeStateHistory.front().mouseClick);
    b.EndCommand();
    b.Undo(b.Steps());
    EXPECT_EQ(before, b.BoardXml());
  }
}

// ---------------------------------------------------------------------------------
// The route chain

TEST_F(tRouteCommandTest, TheChainRunsFromTheStartOverTheNewCopperOnly)
{
  tRouteCommandBoard b;
  b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
  b.Run("ROUTE (10 15) (12 18) (16 18) (18 20)");
  DropLiveStep(b);
  std::vector<oAny*> chain = ChainOf(b);
  ASSERT_EQ(3u, chain.size());
  tPoint point = At(10, 15);
  for (oAny* object : chain) {
    oWire* wire = object->ToWire();
    ASSERT_TRUE(wire);
    EXPECT_EQ(point, wire->OneEnd());
    EXPECT_FALSE(wire->HasFlags(PreroutedMark));
    point = wire->OtherEnd();
  }
  EXPECT_EQ(At(18, 20), point);
  cCmdInteractiveRoute* command = RouteOf(b);
  const tRouteData& route = *TheRoute(b);
  EXPECT_EQ(chain.back(), command->GetRouteEndObject(route));
  EXPECT_EQ(chain.back(), command->GetAnchorObject(route));
  EXPECT_EQ(chain.back(), route.lastRouteObj);
  EXPECT_EQ(At(18, 20), command->GetCurrentEndPoint(route));
  // Only the open end carries the in-progress mark.
  for (oAny* object : chain)
    EXPECT_EQ(object == chain.back(), object->ToWire()->GetRouteMark() != 0);

  // A chain wire that lies the other way round is turned to run along the chain, and
  // the marks of the walk are gone again.
  chain[1]->ToWire()->Reverse();
  const std::vector<oAny*> again = ChainOf(b);
  EXPECT_EQ(chain, again);
  EXPECT_EQ(At(12, 18), chain[1]->ToWire()->OneEnd());
  EXPECT_EQ(QStringList(), b.Marked(VisitMark));
}

// ---------------------------------------------------------------------------------
// Clicks

struct tClickCase {
  const char* name;
  const char* start;  // the signal's start point, typed
  const char* clicks; // typed after it, one line
  bool routing;       // still routing afterwards
  int beeps;
  size_t history; // clicks kept while routing
};

TEST_F(tRouteCommandTest, EachClickKeepsItsSegmentUntilTheRouteReachesItsSignal)
{
  const tClickCase cases[] = {
      {"a click short of the target", "(10 15)", "(20 15)", true, 0, 2},
      {"a click on the target pad ends with a beep", "(10 15)", "(20 15) (30 15)", false, 1, 0},
      {"a typed point repeated ends the route", "(10 15)", "(20 15) (20 15)", false, 0, 0},
      {"so does it without an airwire", "(10 5)", "(10 8) (10 8)", false, 0, 0},
      {"a click on the signal's own wire ends with a beep", "(10 5)", "(10 8) (14 8) (14 5)", false, 1, 0},
  };
  for (const tClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b;
    const QString before = b.BoardXml();
    b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
    b.Run(QStringLiteral("ROUTE ") + QLatin1String(c.start));
    DropLiveStep(b);
    const int startSteps = b.Steps();
    b.Run(QLatin1String(c.clicks));
    ASSERT_EQ(c.routing, TheRoute(b) != nullptr);
    EXPECT_EQ(c.beeps, b.beeps.Count());
    if (c.routing) {
      EXPECT_EQ(c.history, TheRoute(b)->routeStateHistory.size());
      EXPECT_EQ(startSteps + int(c.history) - 1, b.Steps());
      EXPECT_FALSE(RouteOf(b)->IsLiveStepPending());
      b.Run(";");
    }
    EXPECT_EQ(QStringList(), b.MarksLeft());
    b.Undo(b.Steps());
    EXPECT_EQ(before, b.BoardXml());
  }
}

TEST_F(tRouteCommandTest, AShiftClickWithoutAMoveLeavesTheRouteAsItIs)
{
  tRouteCommandBoard b;
  b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2; ROUTE");
  b.Click(10, 5);
  b.Click(10, 8);
  ASSERT_TRUE(TheRoute(b));
  const QString placed = b.BoardXml();
  const int steps = b.Steps();
  b.Click(10, 8, Qt::ShiftModifier);
  ASSERT_TRUE(TheRoute(b));
  EXPECT_EQ(2u, TheRoute(b)->routeStateHistory.size());
  EXPECT_EQ(steps, b.Steps());
  EXPECT_EQ(placed, b.BoardXml());
  b.Click(10, 8);
  EXPECT_FALSE(TheRoute(b));
}

// ---------------------------------------------------------------------------------
// BACKSPACE

TEST_F(tRouteCommandTest, BackspaceTakesBackTheLastClickWithItsLayer)
{
  tRouteCommandBoard b;
  b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
  b.Run("ROUTE (10 5)");
  DropLiveStep(b);
  // With the start alone there is nothing to take back.
  const QString started = b.BoardXml();
  const int startSteps = b.Steps();
  b.Key(Qt::Key_Backspace);
  DropLiveStep(b);
  EXPECT_EQ(started, b.BoardXml());
  EXPECT_EQ(startSteps, b.Steps());
  ASSERT_TRUE(TheRoute(b));
  EXPECT_EQ(1u, TheRoute(b)->routeStateHistory.size());

  b.Run("(10 8)");
  const QString firstClick = b.BoardXml();
  b.Key(Qt::Key_Space);
  b.Run("(14 8)");
  ASSERT_EQ(16, b.CurrentLayer());
  ASSERT_EQ(1u, b.Vias("N4").size());
  b.Key(Qt::Key_Backspace);
  DropLiveStep(b);
  const tRouteData* route = TheRoute(b);
  ASSERT_TRUE(route);
  EXPECT_EQ(2u, route->routeStateHistory.size());
  EXPECT_EQ(1, b.CurrentLayer());
  EXPECT_EQ(1, RouteOf(b)->GetRouteLayer());
  EXPECT_EQ(1, RouteOf(b)->GetNextLayer());
  EXPECT_EQ(0u, b.Vias("N4").size());
  EXPECT_EQ(startSteps + 1, b.Steps());
  // The end of the first segment is the open end again, with its mark.
  const oWire* end = route->lastRouteObj ? route->lastRouteObj->ToWire() : nullptr;
  ASSERT_TRUE(end);
  EXPECT_EQ(At(10, 8), end->OtherEnd());
  EXPECT_NE(0, end->GetRouteMark());
  EXPECT_EQ(firstClick, b.BoardXml());
}

// ---------------------------------------------------------------------------------
// SwapEnd

TEST_F(tRouteCommandTest, SwapEndGoesOnFromTheFarEndOfTheAirwire)
{
  tRouteCommandBoard b;
  const QString before = b.BoardXml();
  b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
  b.Run("ROUTE (10 15) (14 17)");
  DropLiveStep(b);
  const int steps = b.Steps();
  b.Run("SwapEnd");
  DropLiveStep(b);
  const tRouteData* route = TheRoute(b);
  ASSERT_TRUE(route);
  EXPECT_EQ(steps + 1, b.Steps());
  ASSERT_EQ(1u, route->routeStateHistory.size());
  EXPECT_EQ(At(30, 15), route->routeStateHistory.front().mouseClick);
  EXPECT_EQ(b.ContactOf("R2", "1"), route->startObj);
  ASSERT_TRUE(route->airWire);
  EXPECT_EQ(At(30, 15), route->airWire->OneEnd());
  // What was routed so far counts as the signal's own copper now.
  for (oWire* wire : b.Wires("N1"))
    EXPECT_TRUE(wire->HasFlags(PreroutedMark));
  b.Run("(26 17) (14 17);");
  EXPECT_FALSE(TheRoute(b));
  EXPECT_EQ(1, b.beeps.Count());
  EXPECT_TRUE(b.AirWires("N1").empty());
  EXPECT_EQ(QStringList(), b.MarksLeft());
  b.Undo(b.Steps());
  EXPECT_EQ(before, b.BoardXml());
}

TEST_F(tRouteCommandTest, SwapEndWithoutAFarEndChangesNothing)
{
  const struct {
    const char* name;
    QByteArray text;
    const char* start;
    int beeps;
  } cases[] = {
      {"no airwire", RouteText(), "(10 5) (10 8)", 0},
      {"nothing at the airwire's far end", LooseAirwireText(), "(35 18) (35 16)", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b(c.text);
    b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
    b.Run(QStringLiteral("ROUTE ") + QLatin1String(c.start));
    DropLiveStep(b);
    ASSERT_TRUE(TheRoute(b));
    const QString placed = b.BoardXml();
    const int steps = b.Steps();
    const tPoint open = TheRoute(b)->routeStateHistory.back().mouseClick;
    b.Run("SwapEnd");
    ASSERT_TRUE(TheRoute(b));
    EXPECT_EQ(c.beeps, b.beeps.Count());
    EXPECT_EQ(2u, TheRoute(b)->routeStateHistory.size());
    EXPECT_EQ(open, TheRoute(b)->routeStateHistory.back().mouseClick);
    EXPECT_EQ(steps, b.Steps());
    EXPECT_EQ(placed, b.BoardXml());
  }
}

} // namespace InteractiveRouteData
