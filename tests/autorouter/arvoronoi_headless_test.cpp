#include "autorouter/arvoronoi.h"
#include "checks/drc.h"

#include "route_board_headless.h"
#include "seeded_board.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

// A placed board of about forty open signals routed by the topological router alone:
// what it wires keeps every clearance and width, and the airwires left are exactly the
// connections its statistics count as open.
TEST(VorHeadless, ASeededBoardRoutesWithoutClearanceWidthOrOverlapErrors)
{
  for (const uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    cAutoVoronoiMain job(0);
    const tHeadlessRouteResult result = RouteBoardHeadless(MakeSeededRoutingBoardText(seed, 40), job);
    ASSERT_TRUE(result.loaded && result.prepared);
    EXPECT_TRUE(result.routed);
    EXPECT_TRUE(result.written);
    EXPECT_GE(result.connections, 40);
    EXPECT_GT(result.newWires, 0);
    EXPECT_GT(result.wireLength, 0);
    EXPECT_LT(result.openConnections, result.connections) << "it really routes";
    EXPECT_EQ(result.vias, 0) << "the topological router places no vias";
    EXPECT_EQ(result.airwires, result.openConnections);
    for (const int kind : {dkClearance, dkWidth, dkOverlap})
      EXPECT_EQ(result.findings.count(kind) ? result.findings.at(kind) : 0, 0) << "kind " << kind;
  }
}

// The whole pass sequence of a topological job: the classic passes go on from the
// topological router's wiring and close connections it left open.
TEST(VorHeadless, TheClassicPassesAfterTheTopologicalOneKeepTheBoardClean)
{
  cAutoVoronoiMain alone(0);
  const tHeadlessRouteResult first = RouteBoardHeadless(MakeSeededRoutingBoardText(1, 40), alone);
  cAutoVoronoiMain job(0);
  const tHeadlessRouteResult result =
      RouteBoardHeadless(MakeSeededRoutingBoardText(1, 40), job, tHeadlessRouteStages{true, true, true});
  ASSERT_TRUE(result.prepared);
  EXPECT_TRUE(result.routed);
  EXPECT_LT(result.openConnections, first.openConnections);
  EXPECT_EQ(result.airwires, result.openConnections);
  for (const int kind : {dkClearance, dkWidth, dkOverlap})
    EXPECT_EQ(result.findings.count(kind) ? result.findings.at(kind) : 0, 0) << "kind " << kind;
}

// Without an outline the free space between the parts would all be exterior: the job's
// board box framed instead still gives the router its corridors.
TEST(VorHeadless, ABoardWithoutAnOutlineIsRoutedInsideItsBox)
{
  QString text = MakeSeededRoutingBoardText(1, 40);
  text.remove(QRegularExpression(QStringLiteral("<wire [^>]*layer=\"20\"/>\n")));
  ASSERT_FALSE(text.contains(QLatin1String("layer=\"20\"")));
  cAutoVoronoiMain job(0);
  const tHeadlessRouteResult result = RouteBoardHeadless(text, job);
  ASSERT_TRUE(result.prepared);
  EXPECT_TRUE(result.routed);
  EXPECT_GT(result.connections - result.openConnections, result.connections / 3);
  EXPECT_EQ(result.airwires, result.openConnections);
  for (const int kind : {dkClearance, dkWidth, dkOverlap})
    EXPECT_EQ(result.findings.count(kind) ? result.findings.at(kind) : 0, 0) << "kind " << kind;
}
