// Where a route's via may stand on a small board: it stays where it is clear, moves
// onto the clearance boundary of a foreign pad, can't be placed deep inside obstacles,
// and in push mode ignores the foreign wires the router could push away. Every
// position found is checked by the design rule check with the via standing there.
#include "quickroute_fixture.h"
#include "route_board.h"

#include "model/o_drawin.h"
#include "routing/routesegments.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace RouteSegmentsViaTest {

using QuickRoute::DrcFindings;

using RouteBoard::At;
using RouteBoard::Mm;
using RouteBoard::Ref;
using RouteBoard::Signal;
using RouteBoard::Text;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;
using RouteBoard::Via;
using RouteBoard::Wire;

using ViaPlacement = tFreshPolygonMap;

double DistanceMm(tPoint a, tPoint b)
{
  return std::hypot(double(a.x) - b.x, double(a.y) - b.y) / Mm(1);
}

// Places the via where FindViaPosition says and runs the check there.
struct tPlaced {
  bool found = false;
  tPoint before;
  tPoint position;
  QStringList findings;
};

tPlaced Place(tRouteBoard& board)
{
  tPlaced placed;
  oVia* via = board.ViaOf("S", 0);
  EXPECT_NE(via, nullptr);
  if (!via)
    return placed;
  placed.before = via->Location();
  placed.found = FindViaPosition(via, placed.position);
  if (placed.found) {
    via->SetCenter(placed.position.x, placed.position.y);
    placed.findings = DrcFindings(board);
  }
  return placed;
}

TEST_F(ViaPlacement, AClearViaStays)
{
  tRouteBoard board(Text(Signal("S", Via(4, 4))));
  ASSERT_TRUE(board.ViaOf("S", 0));
  const tPlaced placed = Place(board);
  ASSERT_TRUE(placed.found);
  EXPECT_EQ(placed.position, At(4, 4));
  EXPECT_TRUE(placed.findings.isEmpty()) << placed.findings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViaPlacement, AViaInAForeignPadsClearanceMovesOntoItsBoundary)
{
  // Pad 1 of E1 (1.6 mm round) stands at (10, 10); the via starts 1 mm to its right.
  tRouteBoard board(Text(Signal("S", Via(11, 10))));
  ASSERT_FALSE(DrcFindings(board).isEmpty()) << "the via starts in the pad's clearance";
  const tPlaced placed = Place(board);
  ASSERT_TRUE(placed.found);
  EXPECT_NE(placed.position, placed.before);
  EXPECT_GT(DistanceMm(placed.position, At(10, 10)), 1.0) << "moved away from the pad";
  EXPECT_LT(DistanceMm(placed.position, placed.before), 1.0) << "to the nearest boundary, not anywhere";
  EXPECT_TRUE(placed.findings.isEmpty()) << placed.findings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ViaPlacement, AViaDeepInsideObstaclesCantBePlaced)
{
  // A 14 mm wide track of another signal: its obstruction reaches more than 5.08 mm
  // beyond the via in every direction.
  const QString wide = QStringLiteral("<wire x1=\"0\" y1=\"40\" x2=\"40\" y2=\"40\" width=\"14\" layer=\"1\"/>\n");
  tRouteBoard board(Text(Signal("S", Via(20, 40)) + Signal("T", wide)));
  ASSERT_TRUE(board.ViaOf("S", 0));
  tPoint position(-1, -1);
  EXPECT_FALSE(FindViaPosition(board.ViaOf("S", 0), position));
  EXPECT_EQ(position, tPoint(-1, -1)) << "no position is handed out";
  // A via of the track's own signal is never in its way.
  tRouteBoard own(Text(Signal("S", Via(20, 40) + wide)));
  ASSERT_TRUE(FindViaPosition(own.ViaOf("S", 0), position));
  EXPECT_EQ(position, At(20, 40));
}

TEST_F(ViaPlacement, PushModeIgnoresPushableWiresOnly)
{
  // A foreign track 0.5 mm beside the via.
  struct tCase {
    const char* what;
    int obstacleMode;
    bool locked;
    bool moves;
  };
  const tCase cases[] = {
      {"walk-around mode: the wire is an obstacle", 1, false, true},
      {"push mode: a pushable wire is no obstacle", 2, false, false},
      {"push mode: a locked wire is an obstacle", 2, true, true},
  };
  for (const tCase& c : cases) {
    tRouteBoard board(Text(Signal("S", Via(30, 30)) + Signal("T", Wire(25, 30.5, 35, 30.5))));
    board.drawing()->GetSettings().obstacleMode = c.obstacleMode;
    oWire* wire = board.WireOf("T", 0);
    ASSERT_TRUE(wire) << c.what;
    wire->locked = c.locked;
    const tPlaced placed = Place(board);
    ASSERT_TRUE(placed.found) << c.what;
    EXPECT_EQ(placed.position != At(30, 30), c.moves) << c.what;
    // Where the via stayed on the pushable wire, the check sees the conflict the push
    // will clear; where it moved, none.
    EXPECT_EQ(placed.findings.isEmpty(), c.moves) << c.what << "\n"
                                                  << placed.findings.join(QLatin1Char('\n')).toStdString();
  }
}

TEST(ViaPlacementGeometry, ProjectOntoEdge)
{
  struct tCase {
    const char* what;
    double ax, ay, bx, by;
    tPoint c;
    tPoint expected;
  };
  const tCase cases[] = {
      {"foot inside the edge", 0, 0, 100, 0, tPoint(40, 30), tPoint(40, 0)},
      {"before the first end", 0, 0, 100, 0, tPoint(-40, 30), tPoint(0, 0)},
      {"beyond the second end", 0, 0, 100, 0, tPoint(140, 30), tPoint(100, 0)},
      {"ends are rounded up", -0.5, 0.2, 99.2, 0.2, tPoint(40, 30), tPoint(40, 1)},
      {"diagonal edge", 0, 0, 100, 100, tPoint(100, 0), tPoint(50, 50)},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(ProjectOntoEdge(c.ax, c.ay, c.bx, c.by, c.c), c.expected) << c.what;
}

TEST(ViaPlacementGeometry, ObstructionSizeOfRoundAndSquareVias)
{
  oVia round;
  round.Set(0, 0, 320000, 128000, 1, ThroughViaSpan, false);
  oVia square;
  square.Set(0, 0, 320001, 128000, 0, ThroughViaSpan, false);
  EXPECT_EQ(GetViaObstructionSize(&round), round.GetDiameter(1));
  const int32_t diagonal = GetViaObstructionSize(&square);
  EXPECT_EQ(diagonal % 2, 0);
  EXPECT_NEAR(diagonal, square.GetDiameter(1) * std::sqrt(2.0), 1.5);
}

} // namespace RouteSegmentsViaTest
