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

} // namespace ObstrHandlerBusRoutes
