// Seeded ROUTE lines over the routed bus of the bundle fixture: the even A signals are
// routed straight up from U2 to J2, then each line starts at an odd A signal's SMD and
// clicks two to four points anywhere over the bus. In both obstacle modes the route
// must never add an Overlap or Clearance finding of the design rule check: a walk that
// goes round the whole bus and comes back to a neighbour's pad must not run through
// the neighbour's track, and a segment that cannot be walked clear is refused.
// A route toward a point walled in between two tracks cannot get there: what it lays
// must still lead toward the cursor, or nothing is laid.
#include "bus_fixture.h"
#include "command_line_run.h"

#include "routing/anypolymap.h"
#include "status_texts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

namespace ObstrHandlerBusRoutes {

using namespace RouteCommand;
using Bus::tBusBoard;

// The nine even A signals, each one straight track from U2 to J2.
QString EvenTracks()
{
  QString line = QStringLiteral("SET WIRE_BEND 1; SET OBSTACLE_MODE WALKAROUND;");
  for (int x = 22; x <= 38; x += 2)
    line += QStringLiteral(" ROUTE (%1 6) (%1 36);").arg(x);
  return line;
}

// The findings that break a rule between two objects: what a short or a route too near
// another signal's copper gives.
QStringList Violations(tRouteCommandBoard& b)
{
  QStringList found;
  for (const QString& finding : b.Drc())
    if (finding.startsWith(QLatin1String("Overlap:")) || finding.startsWith(QLatin1String("Clearance:")))
      found << finding;
  return found;
}

QString Point(double x, double y)
{
  return QStringLiteral("(%1 %2)").arg(x).arg(y);
}

// A route from an odd A signal's SMD through two to four clicks over the bus, the
// clicks on a 0.1 mm raster.
QString SeededLine(std::mt19937& random)
{
  const auto tenth = [&random](double low, double high) {
    return std::round(std::uniform_real_distribution<double>(low, high)(random) * 10) / 10;
  };
  const int start = 23 + 2 * int(random() % 8);
  QString line = QStringLiteral("ROUTE ") + Point(start, 6);
  const int clicks = 2 + int(random() % 3);
  for (int i = 0; i < clicks; ++i)
    line += QLatin1Char(' ') + Point(tenth(20, 40), tenth(4, 38));
  return line + QLatin1Char(';');
}

using BusRoutes = tRouteCommandTest;

// Three lines that made shorts: two went round the bus and back through A12's and A10's
// tracks below their SMDs, one ran across SMDs of U2.
TEST_F(BusRoutes, WalkaroundLinesThatCameBackThroughANeighbourStayClear)
{
  const char* const lines[] = {
      "ROUTE (33 6) (30.3 31.5) (34.4 12.1) (35.8 17.2);",
      "ROUTE (35 6) (33.8 28.0) (38.4 7.7) (37.9 24.6);",
      "ROUTE (29 6) (20.7 7.8) (24.4 30.8) (34.0 35.1) (39.2 9.1);",
  };
  tBusBoard b;
  b.Run(EvenTracks());
  ASSERT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
  const int base = b.Steps();
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    b.Run(line);
    EXPECT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
    b.Undo(b.Steps() - base);
  }
}

TEST_F(BusRoutes, SeededLinesInBothModesAddNoOverlapOrClearanceFinding)
{
  tBusBoard b;
  b.Run(EvenTracks());
  ASSERT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
  const QString clean = b.BoardXml();
  const int base = b.Steps();
  for (const char* mode : {"WALKAROUND", "PUSH"}) {
    std::mt19937 random(61);
    b.Run(QStringLiteral("SET OBSTACLE_MODE %1;").arg(QLatin1String(mode)));
    int routed = 0;
    for (int i = 0; i < 150; ++i) {
      const QString line = SeededLine(random);
      SCOPED_TRACE(std::string(mode) + ": " + line.toStdString());
      b.Run(line);
      routed += b.Steps() > base;
      EXPECT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
      b.Undo(b.Steps() - base);
      ASSERT_EQ(b.BoardXml(), clean);
    }
    // Most lines get somewhere: the test is not passed by refusing everything.
    EXPECT_GT(routed, 120) << mode;
  }
}

// The routed bus in the command line's own words: no WIRE_BEND, so the tracks come out
// as the straight lines the clicks give.
QString EvenTracksOfTheCommandLine()
{
  QString line = QStringLiteral("SET OBSTACLE_MODE WALKAROUND;");
  for (int x = 22; x <= 38; x += 2)
    line += QStringLiteral(" ROUTE (%1 6) (%1 36);").arg(x);
  return line;
}

// The bus board: 70 x 45 mm, copper 0.3 mm from the outline.
constexpr double BoardWidth = 70, BoardHeight = 45, EdgeClearance = 0.3;
// A0's track gives the route its start, on the grid at (22, 33). Between A6's track at
// x 28 and A8's at x 30 the SMDs of A7 close the way in at both ends, too near for a
// 0.5 mm wire.
constexpr tSpot RouteStart{22.1, 32.7};
constexpr tSpot StartOnGrid{22, 33};
constexpr tSpot WalledIn{28.8, 16.7};
constexpr tSpot LeftOfTheBus{18.8, 20.7};

double Mm(int32_t units)
{
  return units / double(EditBoard::Mm(1));
}
double Distance(double x1, double y1, tSpot to)
{
  return std::hypot(x1 - to.x, y1 - to.y);
}
bool IsNewWire(const oWire* wire)
{
  return wire->width == EditBoard::Mm(0.5);
}
// How near the wire's copper comes to the board's outline: a straight wire inside the
// rectangle comes nearest at one of its ends.
double EdgeGap(const oWire* wire)
{
  double gap = BoardWidth;
  for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
    const double x = Mm(end.x), y = Mm(end.y);
    gap = std::min({gap, x, BoardWidth - x, y, BoardHeight - y});
  }
  return gap - Mm(wire->width) / 2;
}

// The command line routes from A0's track toward the cursor; the board it writes is
// read back into an editor, and the new wires of A0 (0.5 mm wide) must lead toward
// the cursor and keep clear of the board's edge.
TEST(UnreachableCursor, AWalkaroundThatCannotReachTheCursorLaysNothingThatLeadsAway)
{
  const struct {
    const char* name;
    tSpot cursor;
    bool reaches;
    // The point on the grid the cursor snaps to, where the route ends when it gets there.
    tSpot end;
  } rows[] = {
      {"walled in between A6's and A8's tracks", WalledIn, false, {}},
      {"left of the bus, in the open", LeftOfTheBus, true, {19, 21}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString lines =
        EvenTracksOfTheCommandLine() + QStringLiteral(" SET WIRE_BEND 2; ROUTE 0.5mm (%1 %2) (%3 %4)")
                                           .arg(RouteStart.x)
                                           .arg(RouteStart.y)
                                           .arg(row.cursor.x)
                                           .arg(row.cursor.y);
    const CommandLineRun::tResult run = CommandLineRun::Run(Bus::BusText(), QStringLiteral("b.brd"), lines);
    EXPECT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();
    ASSERT_FALSE(run.board.isEmpty()) << "no board written";

    oAnyPolyMap::Instance().Clear();
    {
      tBusBoard b(run.written);
      ASSERT_NE(b.Signal("A0"), nullptr) << "the written board does not read back";
      // The even tracks are all there.
      for (int i = 2; i <= 16; i += 2)
        EXPECT_FALSE(b.Wires(QStringLiteral("A%1").arg(i).toUtf8().constData()).empty()) << i;
      const double start = Distance(StartOnGrid.x, StartOnGrid.y, row.cursor);
      bool atCursor = false;
      for (const oWire* wire : b.Wires("A0")) {
        if (!IsNewWire(wire))
          continue;
        const QString name = tRouteCommandBoard::Name(wire);
        for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
          EXPECT_LE(Distance(Mm(end.x), Mm(end.y), row.cursor), start) << name.toStdString();
          atCursor = atCursor || (Mm(end.x) == row.end.x && Mm(end.y) == row.end.y);
        }
        EXPECT_GE(EdgeGap(wire), EdgeClearance - 1e-6) << name.toStdString();
      }
      EXPECT_EQ(atCursor, row.reaches) << Segments(b, "A0").join(QStringLiteral("; ")).toStdString();
      QStringList findings = b.Drc();
      findings = findings.filter(QRegularExpression(QStringLiteral("^(Dimension|Overlap|Clearance):")));
      EXPECT_EQ(findings.join(QStringLiteral("; ")).toStdString(), "");
    }
    oAnyPolyMap::Instance().Clear();
  }
}

// In the editor the mouse comes to the walled-in point from another one: the route that
// could be laid there comes back when it ends nearer the cursor than the route's start,
// and is dropped when it leads away; the click then fixes what is shown.
TEST_F(BusRoutes, AtAWalledInCursorTheLastGoodRouteStaysOnlyWhenItLeadsTowardIt)
{
  const struct {
    const char* name;
    tSpot before;
    // Where the laid route ends; none when nothing is laid.
    bool laid;
    tSpot end;
  } rows[] = {
      {"from between A0's and A2's tracks, nearer the cursor", {23, 20}, true, {23, 20}},
      {"from above J2, farther from the cursor", {22, 41}, false, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tBusBoard b;
    b.Run(EvenTracksOfTheCommandLine());
    b.Run("SET WIRE_BEND 2;");
    b.Run(QStringLiteral("ROUTE 0.5mm (%1 %2)").arg(RouteStart.x).arg(RouteStart.y));
    b.Move(row.before.x, row.before.y);
    const std::vector<oWire*> shown = b.Wires("A0");
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), IsNewWire))
        << "the route does not reach the first point";
    b.Click(WalledIn.x, WalledIn.y);
    b.EndCommand();
    std::vector<const oWire*> laid;
    for (const oWire* wire : b.Wires("A0"))
      if (IsNewWire(wire))
        laid.push_back(wire);
    const QString segments = Segments(b, "A0").join(QStringLiteral("; "));
    ASSERT_EQ(!laid.empty(), row.laid) << segments.toStdString();
    const double start = Distance(StartOnGrid.x, StartOnGrid.y, WalledIn);
    bool atEnd = false;
    for (const oWire* wire : laid)
      for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()}) {
        EXPECT_LE(Distance(Mm(end.x), Mm(end.y), WalledIn), start) << segments.toStdString();
        atEnd = atEnd || (Mm(end.x) == row.end.x && Mm(end.y) == row.end.y);
      }
    EXPECT_EQ(atEnd, row.laid) << segments.toStdString();
  }
}

// Seeded lines as above, each in an obstacle mode and a bend style of its own, among
// them the straight segment (2) in push mode and the styles 7 to 9 that the obstacle
// model cannot lead around: none adds an Overlap or Clearance finding. The straight
// segment walks around; 7 to 9 stop short of what they meet and say so.
TEST_F(BusRoutes, SeededLinesInEveryBendStyleAddNoOverlapOrClearanceFinding)
{
  tBusBoard b;
  b.Run(EvenTracks());
  ASSERT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "");
  const QString clean = b.BoardXml();
  const int base = b.Steps();
  const int styles[] = {0, 1, 2, 3, 4, 7, 8, 9};
  std::mt19937 random(346);
  int lines = 0, withFindings = 0, led = 0, ledRouted = 0, stoppedShort = 0;
  for (int i = 0; i < 120; ++i) {
    const char* mode = random() % 2 ? "PUSH" : "WALKAROUND";
    const int style = styles[random() % 8];
    QString line = SeededLine(random);
    SCOPED_TRACE(QStringLiteral("%1, bend %2: %3").arg(QLatin1String(mode)).arg(style).arg(line).toStdString());
    b.Run(QStringLiteral("SET OBSTACLE_MODE %1;").arg(QLatin1String(mode)));
    // The points after the command's name, with the style set behind the command's back
    // once it runs: its bend table would not offer every style.
    line.remove(0, int(qstrlen("ROUTE ")));
    b.Run("ROUTE");
    b.drawing()->GetSettings().wireBend = style;
    cStatusTexts status;
    b.Run(line);
    ++lines;
    const QStringList violations = Violations(b);
    withFindings += !violations.isEmpty();
    EXPECT_EQ(violations.join(QStringLiteral("; ")).toStdString(), "");
    if (style < 7) {
      ++led;
      ledRouted += b.Steps() > base;
    } else {
      stoppedShort += status.texts.filter(QStringLiteral("This wire bend is not led around obstacles")).size() > 0;
    }
    b.Undo(b.Steps() - base);
    ASSERT_EQ(b.BoardXml(), clean);
  }
  EXPECT_EQ(withFindings, 0) << "of " << lines << " lines";
  // The lines get somewhere: the test is not passed by refusing everything, and the
  // styles that stop short meet the bus.
  EXPECT_GT(ledRouted * 10, led * 8) << ledRouted << " of " << led;
  EXPECT_GT(stoppedShort, 0);
}

// The bus routed and written by one run, then in a second run A6's route from its track
// at (28 15.5) across the bus to (39 37) and on to (40.5 25.5), as a user types it. No
// wire of A6 may cross another signal's copper: the written board, read back, has no
// Overlap or Clearance finding. The straight segment in push mode walks around the bus
// as in walkaround mode, to the same copper; style 7 stops before A8's track with a
// word on the status line.
TEST(BusCommandLine, ARouteAcrossTheRoutedBusLaysNoCopperOverIt)
{
  const struct {
    const char* mode;
    int style;
  } rows[] = {{"PUSH", 2}, {"WALKAROUND", 2}, {"WALKAROUND", 7}, {"PUSH", 7}};
  const CommandLineRun::tResult bus =
      CommandLineRun::Run(Bus::BusText(), QStringLiteral("b.brd"), EvenTracksOfTheCommandLine());
  ASSERT_EQ(bus.process.exitCode, 0) << bus.process.standardError.constData();
  ASSERT_FALSE(bus.board.isEmpty()) << "no board written";
  QStringList straight;
  for (const auto& row : rows) {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(row.mode)).arg(row.style).toStdString());
    const CommandLineRun::tResult run = CommandLineRun::Run(
        bus.written, QStringLiteral("b.brd"),
        QStringLiteral("SET OBSTACLE_MODE %1; SET WIRE_BEND %2; ROUTE 0.2mm (28 15.5) (39 37) (40.5 25.5)")
            .arg(QLatin1String(row.mode))
            .arg(row.style));
    EXPECT_FALSE(run.process.timedOut);
    EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.constData();
    ASSERT_FALSE(run.board.isEmpty()) << "no board written";
    oAnyPolyMap::Instance().Clear();
    {
      tBusBoard b(run.written);
      ASSERT_NE(b.Signal("A6"), nullptr) << "the written board does not read back";
      for (int i = 0; i <= 16; i += 2)
        EXPECT_FALSE(b.Wires(QStringLiteral("A%1").arg(i).toUtf8().constData()).empty()) << i;
      const QStringList a6 = Segments(b, "A6");
      EXPECT_EQ(Violations(b).join(QStringLiteral("; ")).toStdString(), "") << a6.join(QStringLiteral("; ")).toStdString();
      // The track from A6's SMD to J2 and what the route added to it.
      ASSERT_GT(a6.size(), 2) << a6.join(QStringLiteral("; ")).toStdString();
      if (row.style == 2) {
        // Round the bus to the second point and on to the third, snapped to the grid.
        EXPECT_TRUE(a6.join(QLatin1Char(' ')).contains(QStringLiteral("39,37")))
            << a6.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(a6.join(QLatin1Char(' ')).contains(QStringLiteral("41,26")))
            << a6.join(QStringLiteral("; ")).toStdString();
        if (straight.isEmpty())
          straight = a6;
        else
          EXPECT_EQ(a6.join(QStringLiteral("; ")).toStdString(), straight.join(QStringLiteral("; ")).toStdString());
      } else {
        // Short of A8's track at x 30: 0.2 mm wide, 0.2 mm apart.
        for (const oWire* wire : b.Wires("A6"))
          for (const tPoint end : {wire->OneEnd(), wire->OtherEnd()})
            EXPECT_LE(Mm(end.x), 30 - 0.1 - 0.2 - 0.1 + 1e-6) << a6.join(QStringLiteral("; ")).toStdString();
      }
    }
    oAnyPolyMap::Instance().Clear();
  }
}

} // namespace ObstrHandlerBusRoutes
