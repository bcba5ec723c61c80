// ROUTE itself on data/route.brd (see route_command_fixture.h): how it picks where a
// route starts, how signal names and its own word start or end routes, where it aims
// the hockey stick (bend side, the point that never turns back over the last wire, the
// compass directions of Ctrl) and how a finished track is cleaned up.
#include "route_checks.h"
#include "route_command_fixture.h"

#include "routing/d_singleroute.h"
#include "routing/routesegments.h"

#include "scoped_setting.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace SingleRouteTests {

using namespace RouteCommand;
using RouteBoard::At;

class tSingleRouteBoard : public tRouteCommandBoard
{
public:
  explicit tSingleRouteBoard(const QByteArray& text = RouteText()) : tRouteCommandBoard(text) {}

  cCmdSingleRoute* command() { return dynamic_cast<cCmdSingleRoute*>(running()); }
  const tRouteData* route()
  {
    cCmdSingleRoute* routing = command();
    return routing && !routing->GetRoutes().empty() ? &routing->GetRoutes().front() : nullptr;
  }
  QString RoutedSignal()
  {
    const tRouteData* routed = route();
    return routed && routed->signal ? routed->signal->GetName() : QString();
  }
  // Where the command aims the hockey stick for a mouse point (millimetres).
  tPoint Aim(double x, double y, uint32_t modifiers = 0)
  {
    tPoint point = At(x, y);
    if (cCmdSingleRoute* routing = command()) {
      // As a mouse move does: the placement of the last move goes first.
      routing->RollBackLiveStep();
      EXPECT_TRUE(routing->RouteToPoint(point, modifiers));
    }
    return point;
  }
  cDrawingSettings& Settings() { return drawing()->GetSettings(); }
  // The routed wires of a signal as "x1,y1>x2,y2" in millimetres, the lower end first,
  // sorted: a track whichever way its wires run.
  QStringList Track(const char* signal)
  {
    QStringList ends;
    for (const oWire* wire : Wires(signal)) {
      QString first = QStringLiteral("%1,%2").arg(Mms(wire->x1), Mms(wire->y1));
      QString second = QStringLiteral("%1,%2").arg(Mms(wire->x2), Mms(wire->y2));
      if (std::make_pair(wire->x2, wire->y2) < std::make_pair(wire->x1, wire->y1))
        std::swap(first, second);
      ends << first + QLatin1Char('>') + second;
    }
    ends.sort();
    return ends;
  }
};

// The fixture with one line of its signals replaced by other text.
QByteArray FixtureWith(const char* line, const char* replacement)
{
  QByteArray text = RouteText();
  EXPECT_TRUE(text.contains(line)) << line;
  return text.replace(line, replacement);
}

constexpr const char* N4Wire = "<wire x1=\"10\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"1\"/>";
constexpr const char* N5Via = "<via x=\"40\" y=\"22\" extent=\"1-16\" drill=\"0.4\"/>";

QString PointText(tPoint point)
{
  return QStringLiteral("(%1 %2)").arg(RouteBoard::tRouteBoard::Mms(point.x), RouteBoard::tRouteBoard::Mms(point.y));
}

} // namespace SingleRouteTests

using SingleRouteTests::tSingleRouteBoard;
using RouteBoard::At;

class SingleRouteTest : public RouteCommand::tRouteCommandTest {};

TEST_F(SingleRouteTest, ThePromptSaysWhetherASignalIsBeingRouted)
{
  tSingleRouteBoard b;
  b.Run("ROUTE");
  ASSERT_NE(b.command(), nullptr);
  EXPECT_EQ(b.Prompt(), QStringLiteral("Left-click to select signal object to route"));
  b.Click(RouteCommand::GndFrom);
  ASSERT_EQ(b.RoutedSignal(), QStringLiteral("GND"));
  EXPECT_EQ(b.Prompt(), QStringLiteral("Left-click to place wire (double-click ends wire), Press SPACE to change "
                                       "layers, or Press ENTER to complete the route using Quick Route."));
  b.Run("Complete");
  EXPECT_EQ(b.route(), nullptr);
  EXPECT_EQ(b.Prompt(), QStringLiteral("Left-click to select signal object to route"));
}

// A start marks what the signal has as prerouted, shows it as the command's object and
// routes on the current layer; a pick where no signal's copper is beeps.
TEST_F(SingleRouteTest, APickStartsOnlyOnCopperOfASignal)
{
  struct tCase {
    const char* what;
    double x, y;
    const char* signal;
  };
  const tCase cases[] = {
      {"GND's airwire end", RouteCommand::GndFrom.x, RouteCommand::GndFrom.y, "GND"},
      {"N4's wire end", 30, 5, "N4"},
      {"empty board", 5, 20, nullptr},
      {"R1's pad without signal", 8, 15, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tSingleRouteBoard b;
    b.Run("ROUTE");
    b.Click(c.x, c.y);
    ASSERT_NE(b.command(), nullptr);
    if (!c.signal) {
      EXPECT_EQ(b.route(), nullptr);
      EXPECT_EQ(b.beeps.Count(), 1);
      EXPECT_TRUE(b.MarksLeft().isEmpty()) << b.MarksLeft().join('|').toStdString();
      continue;
    }
    ASSERT_EQ(b.RoutedSignal(), QLatin1String(c.signal));
    EXPECT_EQ(b.beeps.Count(), 0);
    oSignal* signal = b.Signal(c.signal);
    EXPECT_TRUE(signal->HasFlags(RouteCommand::PreroutedMark));
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next()) {
      EXPECT_TRUE(child->HasFlags(RouteCommand::PreroutedMark)) << b.Name(child).toStdString();
      // The pads the signal names sit in the packages, outside the signal.
      if (const oAny* contact = child->GetReferencedContact())
        EXPECT_TRUE(contact->HasFlags(RouteCommand::PreroutedMark)) << b.Name(contact).toStdString();
    }
    EXPECT_FALSE(b.Signal("N1")->HasFlags(RouteCommand::PreroutedMark));
    const oContainer* shown = dynamic_cast<const oContainer*>(b.canvas().GetPseudoObject());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->Contains(signal));
    EXPECT_EQ(b.command()->GetRouteLayer(), b.CurrentLayer());
    EXPECT_EQ(b.command()->GetNextLayer(), b.CurrentLayer());
  }
}

// Names are upper-cased and looked up; a name ends the route in progress first; the
// errors leave the command running.
TEST_F(SingleRouteTest, ASignalNameRoutesItsNearestAirwireOrSaysWhyNot)
{
  struct tCase {
    const char* line;
    const char* routed;
    const char* message;
  };
  const tCase cases[] = {
      {"ROUTE gnd", "GND", nullptr},
      {"ROUTE XX", nullptr, "Signal 'XX' not found"},
      {"ROUTE n4", nullptr, "Signal 'N4' has no airwires"},
      {"ROUTE N1 GND", "GND", nullptr},
      {"ROUTE N1 xx", nullptr, "Signal 'XX' not found"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    tSingleRouteBoard b;
    b.Run(c.line);
    ASSERT_NE(b.command(), nullptr);
    EXPECT_EQ(b.RoutedSignal(), c.routed ? QString::fromLatin1(c.routed) : QString());
    EXPECT_EQ(b.Messages(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    // N1's route, when there was one, has ended without leaving marks.
    if (!c.routed)
      EXPECT_TRUE(b.MarksLeft().isEmpty()) << b.MarksLeft().join('|').toStdString();
    else
      EXPECT_FALSE(b.Signal("N1")->HasFlags(RouteCommand::PreroutedMark));
  }
}

TEST_F(SingleRouteTest, ASignalNameStartsAtTheAirwireNearestToTheCursor)
{
  // GND gets a second airwire, from R3.1 up to a stub wire at (10, 29).
  tSingleRouteBoard b(SingleRouteTests::FixtureWith(
      "<wire x1=\"10\" y1=\"26\" x2=\"30\" y2=\"26\" width=\"0\" layer=\"19\"/>",
      "<wire x1=\"10\" y1=\"26\" x2=\"30\" y2=\"26\" width=\"0\" layer=\"19\"/>\n"
      "<wire x1=\"10\" y1=\"29\" x2=\"8\" y2=\"29\" width=\"0.2\" layer=\"1\"/>\n"
      "<wire x1=\"10\" y1=\"26\" x2=\"10\" y2=\"29\" width=\"0\" layer=\"19\"/>"));
  const std::vector<oWire*> airWires = b.AirWires("GND");
  ASSERT_EQ(RouteBoard::tRouteBoard::Names(airWires), QStringLiteral("A 10,26>30,26; A 10,26>10,29"));
  struct tCase {
    double x, y;
    size_t airWire;
  };
  // The route's airwire follows the live end from the first move on, so it is told by
  // identity, not by its ends.
  for (const tCase& c : {tCase{17, 25, 0}, tCase{9, 27, 1}}) {
    SCOPED_TRACE(SingleRouteTests::PointText(At(c.x, c.y)).toStdString());
    b.Run("ROUTE");
    b.Move(c.x, c.y);
    b.Run("GND");
    ASSERT_NE(b.route(), nullptr);
    EXPECT_EQ(b.route()->airWire, airWires[c.airWire]);
    EXPECT_EQ(b.route()->routeStateHistory.front().mouseClick, At(10, 26));
    b.EndCommand();
  }
}

// The right click changes the bend side only for the styles that bend; a click and a
// new start forget the choice.
TEST_F(SingleRouteTest, TheBendSideFlipsOnlyForStylesWithABend)
{
  for (int style : {0, 1, 2, 3, 4, 7, 8, 9}) {
    SCOPED_TRACE(style);
    tSingleRouteBoard b;
    b.Run("ROUTE");
    EXPECT_FALSE(b.command()->FlipBend());
    EXPECT_FALSE(b.command()->GetFlip());
    b.Click(RouteCommand::GndFrom);
    b.Settings().wireBend = style;
    const bool bends = style != 2 && style != 7;
    EXPECT_TRUE(b.command()->FlipBend());
    EXPECT_EQ(b.command()->GetFlip(), bends);
    EXPECT_TRUE(b.command()->FlipBend());
    EXPECT_FALSE(b.command()->GetFlip());
    b.command()->FlipBend();
    b.Click(15, 26);
    EXPECT_FALSE(b.command()->GetFlip());
    b.command()->FlipBend();
    b.Run("Complete");
    b.Click(RouteCommand::GndTo);
    EXPECT_FALSE(b.command()->GetFlip());
  }
}

// After a committed wire the bend side is the user's choice on the left of the wire's
// direction and the other one on its right, so that flipping turns both sides alike.
TEST_F(SingleRouteTest, TheBendSideFollowsTheSideOfTheLastWire)
{
  struct tCase {
    int style;
    double x, y;
    bool flipped;
  };
  const tCase cases[] = {
      {0, 20, 29, false}, {0, 20, 23, false}, {0, 20, 29, true}, {0, 20, 23, true},
      {1, 21, 28, false}, {1, 21, 24, false}, {1, 21, 28, true}, {1, 21, 24, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " at " << c.x << "," << c.y << " flipped "
                                    << c.flipped);
    tSingleRouteBoard b;
    b.Run("ROUTE");
    b.Click(RouteCommand::GndFrom);
    b.Settings().wireBend = c.style;
    b.Click(15, 26);
    ASSERT_EQ(b.route()->routeStateHistory.size(), 2u);
    if (c.flipped)
      b.command()->FlipBend();
    b.Aim(c.x, c.y);
    const bool left = c.y > 26;
    tBendState state = InitBendState();
    std::vector<oWire*> expected =
        MakeRouteSegmentsWithCorner(state, At(15, 26), At(c.x, c.y), c.style,
                                    GetParameterListValue(b.Settings().wireWidth, 0), b.CurrentLayer(),
                                    GetParameterListValue(b.Settings().routeRadius, 0), left ? c.flipped : !c.flipped);
    const std::vector<oWire*>& aimed = b.route()->hockeyStick;
    EXPECT_EQ(RouteBoard::tRouteBoard::Names(aimed), RouteBoard::tRouteBoard::Names(expected));
    for (oWire* wire : expected)
      delete wire;
  }
}

// A point behind the anchor wire lands on the perpendicular at the wire's end, unless
// another wire goes on from there or the style draws straight lines; Ctrl keeps the
// point in one of the eight compass directions from the open end, a diagonal one on
// the grid when the open end lies on it.
TEST_F(SingleRouteTest, TheAimedPointNeverTurnsBackAndCtrlKeepsItOnACompassLine)
{
  const QByteArray branched = SingleRouteTests::FixtureWith(
      SingleRouteTests::N4Wire,
      "<wire x1=\"10\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"1\"/>\n"
      "<wire x1=\"30\" y1=\"5\" x2=\"30\" y2=\"2\" width=\"0.2\" layer=\"1\"/>");
  const QByteArray viaOnGrid = SingleRouteTests::FixtureWith(
      SingleRouteTests::N5Via, "<via x=\"-2\" y=\"3\" extent=\"1-16\" drill=\"0.4\"/>");
  const QByteArray viaOffGrid = SingleRouteTests::FixtureWith(
      SingleRouteTests::N5Via, "<via x=\"-2.3\" y=\"3\" extent=\"1-16\" drill=\"0.4\"/>");
  const QByteArray plain = SingleRouteTests::RouteText();
  struct tCase {
    const char* what;
    const QByteArray* board;
    double startX, startY;
    int style;
    double x, y;
    uint32_t modifiers;
    double expectedX, expectedY;
  };
  const uint32_t ctrl = Qt::ControlModifier;
  const tCase cases[] = {
      {"behind the wire", &plain, 30, 5, 0, 25, 8, 0, 30, 8},
      {"behind, below", &plain, 30, 5, 1, 29, 2, 0, 30, 2},
      {"ahead of the wire", &plain, 30, 5, 0, 35, 8, 0, 35, 8},
      {"behind, straight style", &plain, 30, 5, 2, 25, 8, 0, 25, 8},
      {"behind, a wire goes on", &branched, 30, 5, 0, 25, 8, 0, 25, 8},
      {"Ctrl, nearly horizontal", &viaOnGrid, -2, 3, 1, 3, 4, ctrl, 3, 3},
      {"Ctrl, on the diagonal", &viaOnGrid, -2, 3, 1, 1, 6, ctrl, 1, 6},
      {"Ctrl, grid point beside the diagonal", &viaOnGrid, -2, 3, 1, -1, 5, ctrl, -1, 4},
      {"no Ctrl", &viaOnGrid, -2, 3, 1, -1, 5, 0, -1, 5},
      {"Ctrl, open end off the grid", &viaOffGrid, -2.3, 3, 1, -1, 5, ctrl, -0.65, 4.65},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tSingleRouteBoard b(*c.board);
    b.Run(QStringLiteral("ROUTE (%1 %2)").arg(c.startX).arg(c.startY));
    ASSERT_NE(b.route(), nullptr);
    ASSERT_EQ(b.route()->routeStateHistory.back().mouseClick, At(c.startX, c.startY));
    b.Settings().wireBend = c.style;
    EXPECT_EQ(SingleRouteTests::PointText(b.Aim(c.x, c.y, c.modifiers)),
              SingleRouteTests::PointText(At(c.expectedX, c.expectedY)));
  }
}

// The track's collinear wires become one, and with optimizing on the signal's other
// wires in line, inside the step of the last click; also when the window ends the
// command, or another command replaces it, while the route is in progress.
TEST_F(SingleRouteTest, TheFinishedTrackIsMergedInTheLastClicksStep)
{
  const QByteArray plain = SingleRouteTests::RouteText();
  // N4 in two collinear pieces.
  const QByteArray split = SingleRouteTests::FixtureWith(
      SingleRouteTests::N4Wire, "<wire x1=\"10\" y1=\"5\" x2=\"20\" y2=\"5\" width=\"0.2\" layer=\"1\"/>\n"
                                "<wire x1=\"20\" y1=\"5\" x2=\"30\" y2=\"5\" width=\"0.2\" layer=\"1\"/>");
  struct tCase {
    const char* line;
    const QByteArray* board;
    const char* signal;
    const char* optimizing;
    QStringList track;
    // The command that replaces ROUTE; none: the window ends it.
    const char* next;
  };
  const tCase cases[] = {
      {"ROUTE (10 26) (15 26) (20 26)", &plain, "GND", "1", {QStringLiteral("10,26>20,26")}, nullptr},
      {"ROUTE (10 26) (15 26) (20 26)", &plain, "GND", "0", {QStringLiteral("10,26>20,26")}, nullptr},
      {"ROUTE (10 26) (15 26) (20 26)", &plain, "GND", "0", {QStringLiteral("10,26>20,26")}, "WIRE"},
      {"ROUTE (10 5) (10 2)", &split, "N4", "1", {QStringLiteral("10,2>10,5"), QStringLiteral("10,5>30,5")}, nullptr},
      {"ROUTE (10 5) (10 2)", &split, "N4", "0",
       {QStringLiteral("10,2>10,5"), QStringLiteral("10,5>20,5"), QStringLiteral("20,5>30,5")}, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " optimizing " << c.optimizing << " then "
                                    << (c.next ? c.next : "ended"));
    cScopedSetting optimizing("Option.Optimizing", c.optimizing);
    tSingleRouteBoard b(*c.board);
    const QString before = b.BoardXml();
    const int steps = b.Steps();
    b.Run(c.line);
    ASSERT_NE(b.route(), nullptr);
    const int clicks = b.Steps() - steps - (b.command()->IsLiveStepPending() ? 1 : 0);
    if (c.next)
      b.Run(c.next);
    else
      b.EndCommand();
    EXPECT_EQ(b.command(), nullptr);
    EXPECT_EQ(b.Track(c.signal), c.track);
    EXPECT_EQ(b.Steps() - steps, clicks);
    EXPECT_TRUE(b.MarksLeft().isEmpty()) << b.MarksLeft().join('|').toStdString();
    b.Undo(b.Steps() - steps);
    EXPECT_EQ(b.BoardXml(), before);
  }
}

// "Complete" (any case) and ENTER with obstacles counted end the route and, with no
// engine to finish it, beep; the hockey stick of the last move stays, its straight leg
// merged with the clicked wire. Without a route they do nothing.
TEST_F(SingleRouteTest, CompleteEndsTheRouteAndBeeps)
{
  struct tCase {
    const char* what;
    bool key;
    const char* word;
  };
  const tCase cases[] = {
      {"word", false, "Complete"},
      {"word in lower case", false, "complete"},
      {"ENTER", true, nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tSingleRouteBoard b;
    b.Run("SET OBSTACLE_MODE WALKAROUND");
    b.Run("ROUTE");
    const auto complete = [&] {
      if (c.key)
        b.Key(Qt::Key_Return);
      else
        b.Run(c.word);
    };
    complete();
    EXPECT_EQ(b.beeps.Count(), 0);
    b.Click(RouteCommand::GndFrom);
    b.Click(15, 26);
    b.Move(20, 28);
    complete();
    ASSERT_NE(b.command(), nullptr);
    EXPECT_EQ(b.route(), nullptr);
    EXPECT_EQ(b.beeps.Count(), 1);
    EXPECT_EQ(b.Track("GND"), (QStringList{QStringLiteral("10,26>20,26"), QStringLiteral("20,26>20,28")}));
    EXPECT_TRUE(b.MarksLeft().isEmpty()) << b.MarksLeft().join('|').toStdString();
  }
}

// ROUTE offers the routing bend styles: a style that the line commands do not offer but
// routing does stays, one that routing does not offer becomes 1.
TEST_F(SingleRouteTest, RoutingOffersTheRoutingBendStyles)
{
  for (const std::pair<int, int>& styles : {std::pair<int, int>{8, 8}, {9, 9}, {5, 1}, {0, 0}}) {
    SCOPED_TRACE(styles.first);
    tSingleRouteBoard b;
    b.Settings().SetBendScheme(0);
    b.Settings().wireBend = styles.first;
    b.Run("ROUTE");
    EXPECT_EQ(b.Settings().wireBend, styles.second);
  }
}

namespace SingleRouteObstacleTests {

using namespace RouteCommand;

using SingleRouteObstacles = tRouteCommandTest;

QString ObstacleTrack(tRouteCommandBoard& b, const char* signal)
{
  QStringList ends;
  for (const oWire* wire : b.Wires(signal))
    ends << tRouteCommandBoard::Name(wire);
  return ends.join(QStringLiteral("; "));
}

// Whatever the obstacle mode makes of a move onto another signal's copper, no copper
// comes too close to it and its track stays one piece with the same open ends. N4 is a
// track on its own: once pushed into more than one wire, its end wires are wire stubs
// to the design rule check, which says nothing about the push.
TEST_F(SingleRouteObstacles, AMoveOntoForeignCopperLeavesTheOtherSignalsWhole)
{
  struct tCase {
    const char* mode;
    tSpot target;
  };
  const tCase cases[] = {
      {"PUSH", N4Middle},
      {"WALKAROUND", N4Middle},
      {"PUSH", N2Pad},
      {"WALKAROUND", N2Pad},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 to (%2, %3)").arg(c.mode).arg(c.target.x).arg(c.target.y).toStdString());
    tRouteCommandBoard b;
    b.Run(QStringLiteral("SET OBSTACLE_MODE %1; SET WIRE_BEND 1;").arg(QLatin1String(c.mode)));
    b.Run("ROUTE");
    b.Click(R1Pad1);
    const auto expectWhole = [&](const char* when) {
      SCOPED_TRACE(when);
      const std::string tracks = "N1: " + ObstacleTrack(b, "N1").toStdString() +
                                 "\nN4: " + ObstacleTrack(b, "N4").toStdString();
      QStringList findings = b.Drc();
      const QStringList stubs = findings.filter(QStringLiteral("Wire Stub: "));
      for (const QString& stub : stubs)
        findings.removeOne(stub);
      EXPECT_EQ(findings, QStringList()) << tracks;
      QStringList openEnds;
      EXPECT_EQ(RouteChecks::WireIslands(b.Wires("N4"), openEnds), 1) << tracks;
      EXPECT_EQ(openEnds, (QStringList{QStringLiteral("10,5"), QStringLiteral("30,5")})) << tracks;
      EXPECT_LE(stubs.size(), 2) << tracks;
    };
    b.Move(c.target.x, c.target.y);
    expectWhole("moved");
    b.Click(c.target.x, c.target.y);
    expectWhole("clicked");
  }
}

} // namespace SingleRouteObstacleTests
