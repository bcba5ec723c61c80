// The live step of ROUTE: every mouse move rolls the last attempt back and places the
// next one in one undo step, the airwire follows the open end, a refused attempt brings
// the last good one back with the fail indicator, no bend style lays copper across
// other signals while obstacles count, the live design rule check comes back as the
// settings say, and a route that is still open when the command line ends is ended
// with nothing left behind.
#include "route_command_fixture.h"

#include "Document/Observer.h"
#include "routing/d_interactiveroute.h"
#include "routing/d_singleroute.h"
#include "routing/routepath.h"
#include "scoped_setting.h"
#include "status_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace InteractiveRouteLive {

using namespace RouteCommand;

cCmdInteractiveRoute* RouteOf(tRouteCommandBoard& b)
{
  return dynamic_cast<cCmdInteractiveRoute*>(b.running());
}

bool IsRouting(tRouteCommandBoard& b)
{
  cCmdInteractiveRoute* route = RouteOf(b);
  return route && route->IsRouting();
}

tPoint At(double x, double y)
{
  return RouteBoard::At(x, y);
}

// The signal's copper: its wires and vias by place.
QStringList CopperOf(tRouteCommandBoard& b, const char* signal)
{
  QStringList names;
  for (const oWire* wire : b.Wires(signal))
    names << tRouteCommandBoard::Name(wire);
  for (const oVia* via : b.Vias(signal))
    names << tRouteCommandBoard::Name(via);
  names.sort();
  return names;
}

// A route begun with a click on the point, with no live step left behind.
void StartAt(tRouteCommandBoard& b, tSpot spot)
{
  b.Run("ROUTE");
  b.Click(spot);
  if (cCmdInteractiveRoute* route = RouteOf(b))
    route->RollBackLiveStep();
}

TEST_F(tRouteCommandTest, EveryMoveTakesTheLastAttemptBackAndPlacesTheNext)
{
  tRouteCommandBoard b;
  b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
  StartAt(b, R1Pad1);
  ASSERT_TRUE(IsRouting(b));
  const QString started = b.BoardXml();
  const int steps = b.Steps();
  const tSpot moves[] = {{14, 17}, {20, 12}, {25, 18}, {12, 11}, {14, 17}};
  for (const tSpot& move : moves) {
    SCOPED_TRACE(move.x);
    b.Move(move.x, move.y);
    EXPECT_TRUE(RouteOf(b)->IsLiveStepPending());
    EXPECT_EQ(steps + 1, b.Steps());
    // One straight wire from the start to the mouse, shown as pending.
    const std::vector<oWire*> wires = b.Wires("N1");
    ASSERT_EQ(1u, wires.size());
    EXPECT_EQ(At(10, 15), wires.front()->OneEnd());
    EXPECT_EQ(At(move.x, move.y), wires.front()->OtherEnd());
    EXPECT_EQ(1, wires.front()->GetWorkWord());
    // The airwire runs from the open end on to the target.
    const std::vector<oWire*> airWires = b.AirWires("N1");
    ASSERT_EQ(1u, airWires.size());
    EXPECT_EQ(At(move.x, move.y), airWires.front()->OneEnd());
    EXPECT_EQ(At(30, 15), airWires.front()->OtherEnd());
    const tRouteData& route = RouteOf(b)->GetRoutes().front();
    EXPECT_TRUE(route.lastGoodRoute.isValid);
    EXPECT_EQ(At(move.x, move.y), route.lastGoodRoute.endPoint);
  }
  RouteOf(b)->RollBackLiveStep();
  EXPECT_EQ(started, b.BoardXml());
  EXPECT_EQ(steps, b.Steps());

  // A click keeps the attempt as one step; its wire no longer shows as pending.
  b.Click(14, 17);
  EXPECT_EQ(steps + 1, b.Steps());
  for (oWire* wire : b.Wires("N1"))
    EXPECT_EQ(0, wire->GetWorkWord());
  // The next attempt shows as pending; the committed wire it starts from, the route's
  // anchor now, does not.
  b.Move(20, 12);
  const std::vector<oWire*> wires = b.Wires("N1");
  ASSERT_EQ(2u, wires.size());
  for (const oWire* wire : wires)
    EXPECT_EQ(wire->OneEnd() == At(14, 17) ? 1 : 0, wire->GetWorkWord());
}

TEST_F(tRouteCommandTest, AMoveBackToTheLastClickPlacesNoWire)
{
  const struct {
    const char* name;
    tSpot start;
    const char* signal;
    size_t wires; // the signal's copper before the route
    bool pending; // an airwire to follow makes a live step of its own
  } cases[] = {
      {"with an airwire", R1Pad1, "N1", 0, true},
      {"without an airwire", {10, 5}, "N4", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b;
    b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
    StartAt(b, c.start);
    b.Move(c.start.x + 3, c.start.y + 3);
    ASSERT_EQ(c.wires + 1, b.Wires(c.signal).size());
    b.Move(c.start.x, c.start.y);
    EXPECT_EQ(c.wires, b.Wires(c.signal).size());
    EXPECT_EQ(c.pending, RouteOf(b)->IsLiveStepPending());
    b.ClickAt(c.start.x, c.start.y);
    EXPECT_EQ(c.pending, IsRouting(b));
  }
}

// The findings that break a rule between two objects: what a route across or too near
// other copper gives.
QStringList Violations(tRouteCommandBoard& b)
{
  QStringList found;
  for (const QString& finding : b.Drc())
    if (finding.startsWith(QLatin1String("Overlap:")) || finding.startsWith(QLatin1String("Clearance:")))
      found << finding;
  return found;
}

// The straight way from R1.1 to R2.1 runs over T1's pad (N2) and beside N3's wire. Every
// bend style in every obstacle mode: while obstacles are ignored the route lays its
// copper across; while they count it never does. Styles 0 to 4 (2 in push mode as well,
// by walking around) reach R2.1; 5 and 6 make no segment; 7 to 9, whose shapes the
// obstacle model cannot lead around, stop short of T1's pad with a beep and a word on
// the status line.
TEST_F(tRouteCommandTest, EveryBendStyleKeepsClearOfOtherCopperWhileObstaclesCount)
{
  const char* const stopped = "This wire bend is not led around obstacles";
  for (const char* mode : {"IGNORE", "WALKAROUND", "PUSH"}) {
    for (int style = 0; style <= 9; ++style) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(mode)).arg(style).toStdString());
      const bool ignoring = QLatin1String(mode) == QLatin1String("IGNORE");
      const bool segments = style != 5 && style != 6;
      const bool unled = style >= 7;
      tRouteCommandBoard b;
      b.Run(QStringLiteral("SET OBSTACLE_MODE %1; ROUTE").arg(QLatin1String(mode)));
      // Set behind the command's back: its bend table would not offer every style.
      b.drawing()->GetSettings().wireBend = style;
      const int beeps = b.beeps.Count();
      cStatusTexts status;
      b.Run("(10 15) (30 15);");
      EXPECT_FALSE(IsRouting(b));
      const QString n1 = Segments(b, "N1").join(QStringLiteral("; "));
      const QStringList violations = Violations(b);
      EXPECT_EQ(ignoring && segments, !violations.isEmpty()) << violations.join(QStringLiteral("; ")).toStdString();
      const bool reaches = segments && (ignoring || !unled);
      EXPECT_EQ(reaches, b.AirWires("N1").empty()) << n1.toStdString();
      const bool stops = !ignoring && unled;
      EXPECT_EQ(stops, status.texts.filter(QLatin1String(stopped)).size() > 0)
          << status.texts.join(QStringLiteral(" | ")).toStdString();
      // A route that reaches its target beeps as it ends; one that stops short beeps as
      // it stops.
      EXPECT_EQ(reaches || stops ? 1 : 0, b.beeps.Count() - beeps);
      if (!stops)
        continue;
      // Laid from R1.1 toward T1's pad, up to where the route's copper keeps its
      // clearance from the pad (radius 0.8 mm, 0.2 mm clearance).
      double farthest = 0;
      for (const oWire* wire : b.Wires("N1"))
        for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()})
          farthest = std::max(farthest, end.x / double(Mm(1)));
      const double width = b.Wires("N1").empty() ? 0 : b.Wires("N1").front()->width / double(Mm(1));
      EXPECT_GT(farthest, 14) << n1.toStdString();
      EXPECT_LE(farthest, 16 - 0.8 - 0.2 - width / 2) << n1.toStdString();
    }
  }
}

TEST_F(tRouteCommandTest, TheLiveCheckComesBackAfterAMoveOnlyWhenTheSettingAsks)
{
  const struct {
    const char* liveDrc;
    const char* mode;
    bool enabled;
  } cases[] = {{"1", "WALKAROUND", true}, {"0", "WALKAROUND", false}, {"1", "IGNORE", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.liveDrc), QLatin1String(c.mode)).toStdString());
    tRouteCommandBoard b;
    cObserver* check = b.drawing()->GetObserverManager()->FindObserver(okDesignRuleCheck);
    ASSERT_TRUE(check);
    ASSERT_TRUE(check->IsEnabled());
    cScopedSetting setting("Option.LiveDrc", c.liveDrc);
    b.Run(QStringLiteral("SET OBSTACLE_MODE %1;").arg(QLatin1String(c.mode)));
    StartAt(b, R1Pad1);
    b.Move(14, 12);
    ASSERT_TRUE(RouteOf(b)->IsLiveStepPending());
    EXPECT_EQ(c.enabled, check->IsEnabled());
  }
}

TEST_F(tRouteCommandTest, ARefusedMoveBringsTheLastGoodAttemptBackWithTheFailIndicator)
{
  const struct {
    const char* name;
    bool goodFirst; // a good move comes before the refused one
  } cases[] = {{"after a good move", true}, {"at the first move", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b;
    b.Run("SET OBSTACLE_MODE WALKAROUND; SET WIRE_BEND 2;");
    StartAt(b, R1Pad1);
    cCmdInteractiveRoute* command = RouteOf(b);
    ASSERT_TRUE(command && command->IsRouting());
    // No via fits in the middle of the cut-out.
    b.Key(Qt::Key_Space);
    ASSERT_EQ(16, command->GetNextLayer());
    const tPoint goodEnd = c.goodFirst ? At(12, 11) : At(10, 15);
    // SPACE shows the via at once, at the start while the mouse has not moved.
    if (c.goodFirst)
      b.Move(12, 11);
    ASSERT_EQ(1u, b.Vias("N1").size());
    EXPECT_EQ(goodEnd, b.Vias("N1").front()->Location());
    const QStringList good = CopperOf(b, "N1");
    EXPECT_FALSE(command->GetIndicators().Contains(command->GetFailIndicator()));

    b.Move(CutOutMiddle.x, CutOutMiddle.y);
    EXPECT_EQ(good, CopperOf(b, "N1"));
    EXPECT_TRUE(command->IsLiveStepPending());
    ASSERT_TRUE(command->GetIndicators().Contains(command->GetFailIndicator()));
    EXPECT_EQ(goodEnd, command->GetFailIndicator()->center);
    EXPECT_EQ(At(CutOutMiddle.x, CutOutMiddle.y), command->GetFailIndicator()->towardPoint);

    b.Move(13, 11);
    EXPECT_FALSE(command->GetIndicators().Contains(command->GetFailIndicator()));
    bool reaches = false;
    for (const oWire* wire : b.Wires("N1"))
      reaches = reaches || wire->OtherEnd() == At(13, 11);
    EXPECT_TRUE(reaches);
  }
}

TEST_F(tRouteCommandTest, ARouteStillOpenWhenTheCommandEndsIsEndedWithNothingLeftBehind)
{
  const struct {
    const char* name;
    const char* line;
    const char* signal;
    tSpot end;           // where the committed copper ends
    bool airWireFromEnd; // the recomputed airwire leaves from there
    bool byWindow;       // the window ends the command instead of the line's end
  } cases[] = {
      {"short of the target", "ROUTE (10 15) (20 15);", "N1", {20, 15}, true, false},
      {"a live move after the last click", "ROUTE (10 15) (20 15) (22 15)", "N1", {22, 15}, true, false},
      {"started in the middle of a wire", "ROUTE (20 5) (20 8);", "N4", {20, 8}, false, false},
      {"the window ends the command", "ROUTE (10 15) (20 15)", "N1", {20, 15}, true, true},
      {"the window ends it after a split start", "ROUTE (20 5) (20 8)", "N4", {20, 8}, false, true},
      {"a split start without a click", "ROUTE (20 5);", "N4", {20, 5}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b;
    const QString before = b.BoardXml();
    b.Run("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2;");
    b.Run(c.line);
    if (IsRouting(b)) {
      b.Move(25, 18);
      if (c.byWindow)
        b.EndCommand();
      else
        b.Run(";");
    }
    EXPECT_FALSE(IsRouting(b));
    EXPECT_EQ(QStringList(), b.MarksLeft());
    EXPECT_EQ(0, b.ZeroLengthWires());
    bool reaches = false;
    for (const oWire* wire : b.Wires(c.signal)) {
      reaches = reaches || wire->OtherEnd() == At(c.end.x, c.end.y) || wire->OneEnd() == At(c.end.x, c.end.y);
      EXPECT_EQ(0, wire->GetWorkWord());
    }
    EXPECT_TRUE(reaches);
    if (c.airWireFromEnd) {
      const std::vector<oWire*> airWires = b.AirWires(c.signal);
      ASSERT_EQ(1u, airWires.size());
      const tPoint ends[] = {airWires.front()->OneEnd(), airWires.front()->OtherEnd()};
      EXPECT_TRUE((ends[0] == At(c.end.x, c.end.y) && ends[1] == At(30, 15)) ||
                  (ends[1] == At(c.end.x, c.end.y) && ends[0] == At(30, 15)));
    }
    b.Undo(b.Steps());
    EXPECT_EQ(before, b.BoardXml());
  }
}

// N1 routed round by (10, 20) and (30, 20); a new route from R1.1 that ends on that track
// at (20, 20) closes a loop with the old stretch from R1.1 to there.
TEST_F(tRouteCommandTest, LoopRemovalTakesOutTheOldStretchOfAnUnbranchedTrack)
{
  const QByteArray branched =
      RoutedN1Text().replace("<wire x1=\"10\" y1=\"20\" x2=\"30\" y2=\"20\" width=\"0.2\" layer=\"1\"/>",
                             "<wire x1=\"10\" y1=\"20\" x2=\"30\" y2=\"20\" width=\"0.2\" layer=\"1\"/>\n"
                             "<wire x1=\"10\" y1=\"20\" x2=\"5\" y2=\"20\" width=\"0.2\" layer=\"1\"/>");
  const struct {
    const char* name;
    QByteArray text;
    const char* removal;
    bool oldStretchStays;
  } cases[] = {
      {"on", RoutedN1Text(), "ON", false},
      {"off", RoutedN1Text(), "OFF", true},
      {"on, but the old track branches on the way", branched, "ON", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b(c.text);
    const QString before = b.BoardXml();
    b.Run(QStringLiteral("SET OBSTACLE_MODE IGNORE; SET WIRE_BEND 2; SET LOOP_REMOVAL %1;")
              .arg(QLatin1String(c.removal)));
    b.Run("ROUTE (10 15) (20 17) (20 20)");
    EXPECT_FALSE(IsRouting(b));
    EXPECT_EQ(1, b.beeps.Count());
    bool oldStretch = false, rest = false;
    for (const oWire* wire : b.Wires("N1")) {
      oldStretch = oldStretch || (wire->OneEnd() == At(10, 15) && wire->OtherEnd() == At(10, 20)) ||
                   (wire->OneEnd() == At(10, 20) && wire->OtherEnd() == At(10, 15));
      rest = rest || wire->OneEnd() == At(30, 15) || wire->OtherEnd() == At(30, 15);
    }
    EXPECT_EQ(c.oldStretchStays, oldStretch);
    EXPECT_TRUE(rest);
    EXPECT_EQ(QStringList(), b.MarksLeft());
    b.Undo(b.Steps());
    EXPECT_EQ(before, b.BoardXml());
  }
}

} // namespace InteractiveRouteLive

namespace InteractiveRouteLive {

// ROUTE whose obstacle model refuses every path that ends right of a line, the way a
// walkaround that finds no way refuses: the live step must come back as the last good
// attempt, and a click must keep what is shown.
class tRefusingRoute : public cCmdSingleRoute
{
public:
  explicit tRefusingRoute(int32_t refuseFromX) : refuseFromX(refuseFromX) {}
  bool ApplyRoute(tRouteData& route, cRoutePath& path, bool allowPush) override
  {
    ++asked;
    if (path.endPoint.x >= refuseFromX)
      return false;
    return cCmdSingleRoute::ApplyRoute(route, path, allowPush);
  }
  int asked = 0;

private:
  int32_t refuseFromX;
};

TEST_F(tRouteCommandTest, APathTheObstacleModelRefusesGivesWayToTheLastGoodAttempt)
{
  const struct {
    const char* name;
    bool goodFirst; // a placed move comes before the refused one
  } cases[] = {{"after a good move", true}, {"at the first move", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRouteCommandBoard b;
    tRefusingRoute* command = nullptr;
    const cCommandBuilder previous = SetCommandBuilderHook([&](int code) -> cCommand* {
      if (code != cmdRoute)
        return nullptr;
      command = new tRefusingRoute(At(20, 0).x);
      return command;
    });
    b.Run("SET OBSTACLE_MODE WALKAROUND; SET WIRE_BEND 2;");
    StartAt(b, R1Pad1);
    SetCommandBuilderHook(previous);
    ASSERT_TRUE(command && command->IsRouting());
    const int startSteps = b.Steps();
    const tPoint goodEnd = c.goodFirst ? At(15, 12) : At(10, 15);
    if (c.goodFirst)
      b.Move(15, 12);
    const QStringList good = CopperOf(b, "N1");
    EXPECT_EQ(c.goodFirst ? 1 : 0, good.size());

    const int asked = command->asked;
    b.Move(25, 12);
    EXPECT_GT(command->asked, asked) << "the path went to the obstacle model";
    // The refused wire is gone; the last good one is back in the one live step.
    EXPECT_EQ(good, CopperOf(b, "N1"));
    if (c.goodFirst)
      EXPECT_EQ(startSteps + 1, b.Steps());
    else
      EXPECT_FALSE(command->IsLiveStepPending()) << "nothing good to bring back";
    ASSERT_TRUE(command->GetIndicators().Contains(command->GetFailIndicator()));
    EXPECT_EQ(goodEnd, command->GetFailIndicator()->center);
    EXPECT_EQ(At(25, 12), command->GetFailIndicator()->towardPoint);
    EXPECT_FALSE(b.MarksLeft().isEmpty()) << "the route is still in progress";

    if (c.goodFirst) {
      // A click keeps what is shown: the good wire, one step for the click.
      b.Click({25, 12});
      ASSERT_TRUE(command->IsRouting());
      EXPECT_EQ(good, CopperOf(b, "N1"));
      EXPECT_EQ(2u, command->GetRoutes().front().routeStateHistory.size());
      EXPECT_EQ(startSteps + 1, b.Steps());
    } else {
      // Nothing was placed, so the same click ends the route without copper.
      b.Click({25, 12});
      EXPECT_FALSE(command->IsRouting());
      EXPECT_TRUE(CopperOf(b, "N1").isEmpty());
      EXPECT_EQ(QStringList(), b.MarksLeft());
    }
    // A path the model takes hides the indicator again.
    if (command->IsRouting()) {
      b.Move(18, 8);
      EXPECT_FALSE(command->GetIndicators().Contains(command->GetFailIndicator()));
    }
  }
}

} // namespace InteractiveRouteLive
