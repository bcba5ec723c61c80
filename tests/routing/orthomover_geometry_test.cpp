// The orthogonal mover's geometry, route results and graph searches, on plain numbers.
#include "routing/orthomover.h"

#include "checks/connectivitygraph.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace OrthoMover;

constexpr double kDegree = M_PI / 180;

// A line from the origin at the angle, long enough that rounding moves it by far less
// than the tolerances tested.
tPoint Toward(double degrees, double length = 1e8)
{
  return tPoint(int32_t(std::lround(length * std::cos(degrees * kDegree))),
                int32_t(std::lround(length * std::sin(degrees * kDegree))));
}

cTransformation Shift(int32_t dx, int32_t dy)
{
  cTransformation transformation;
  transformation.offsetX = dx;
  transformation.offsetY = dy;
  return transformation;
}

tVertexPosition V(int32_t x, int32_t y, uint8_t layer = 1)
{
  return tVertexPosition{x, y, layer};
}

} // namespace

TEST(OrthoMoverGeometry, IsNotParallel)
{
  const tPoint o(0, 0);
  const tPoint east(100000000, 0);
  // tan(1 degree) * 1e8 is 1745506.49: its floor lies just below one degree.
  const tPoint justUnderOneDegree(100000000, 1745506);
  struct tCase {
    const char* name;
    tPoint a1, a2, b1, b2;
    bool expected;
  };
  const std::vector<tCase> cases = {
      {"the same line", o, east, o, east, false},
      {"the same line the other way", o, east, east, o, false},
      {"one degree", o, east, o, justUnderOneDegree, false},
      {"1.01 degrees", o, east, o, Toward(1.01), true},
      {"-1.01 degrees", o, east, o, Toward(-1.01), true},
      {"a right angle", o, east, o, Toward(90), true},
      {"179.5 degrees is half a degree off", o, east, o, Toward(179.5), false},
      {"181.01 degrees", o, east, o, Toward(181.01), true},
      {"a line without length", o, east, o, o, false},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(IsNotParallel(c.a1, c.a2, c.b1, c.b2), c.expected) << c.name;
}

// The wire turns about its midpoint onto the nearest allowed direction.
TEST(OrthoMoverGeometry, SnapToOctilinear)
{
  struct tCase {
    double degrees;
    double snapped;
  };
  for (const tCase& c :
       {tCase{30, 45}, tCase{10, 0}, tCase{60, 45}, tCase{80, 90}, tCase{-30, -45}, tCase{45, 45}}) {
    const tPoint p(1000, 2000);
    const tPoint direction = Toward(c.degrees, 1e7);
    const tPoint o(p.x + direction.x, p.y + direction.y);
    const tPoint offset = SnapToOctilinear(p, o);
    const tPoint p2(p.x + offset.x, p.y + offset.y);
    const tPoint o2(o.x - offset.x, o.y - offset.y);
    const double turned = std::atan2(double(o2.y) - p2.y, double(o2.x) - p2.x) / kDegree;
    EXPECT_NEAR(turned, c.snapped, 1e-4) << c.degrees;
    EXPECT_NEAR((double(p2.x) + o2.x) / 2, (double(p.x) + o.x) / 2, 1) << c.degrees;
    EXPECT_NEAR((double(p2.y) + o2.y) / 2, (double(p.y) + o.y) / 2, 1) << c.degrees;
  }
  // At 30 degrees the offset is the difference to the 45-degree wire of the same middle.
  EXPECT_EQ(SnapToOctilinear(tPoint(0, 0), tPoint(17320508, 10000000)), tPoint(1830127, -1830127));
}

TEST(OrthoMoverGeometry, ClipMoveAtLine)
{
  struct tCase {
    const char* name;
    tPoint p;
    tPoint displacement;
    tPoint a, b;
    bool expected;
    tPoint after;
  };
  const std::vector<tCase> cases = {
      {"no displacement: nothing to clip", {0, 0}, {0, 0}, {-5, 4}, {5, 4}, true, {0, 0}},
      {"the path crosses the line: it stops there", {0, 0}, {0, 10}, {-5, 4}, {5, 4}, true, {0, 4}},
      {"the path ends on the line", {0, 0}, {0, 4}, {-5, 4}, {5, 4}, true, {0, 4}},
      {"the line runs along the path: no move", {0, 0}, {10, 0}, {0, 5}, {10, 5}, true, {0, 0}},
      {"the path does not reach the line", {0, 0}, {0, 3}, {-5, 4}, {5, 4}, false, {0, 3}},
      {"the line lies behind the point", {0, 0}, {0, 3}, {-5, -4}, {5, -4}, false, {0, 3}},
      {"a line of one point", {0, 0}, {10, 10}, {3, 4}, {3, 4}, false, {10, 10}},
  };
  for (const tCase& c : cases) {
    cTransformation transformation;
    transformation.rotation = cRotation(1024);
    transformation.offsetX = c.displacement.x + 7;
    transformation.offsetY = c.displacement.y + 9;
    transformation.originX = 7;
    transformation.originY = 9;
    EXPECT_EQ(ClipMoveAtLine(transformation, c.p, c.a, c.b), c.expected) << c.name;
    EXPECT_EQ(GetDisplacement(transformation), c.after) << c.name;
  }
  // A clip keeps the rotation word and drops the origin.
  cTransformation turned = Shift(0, 10);
  turned.rotation = cRotation(1024);
  ASSERT_TRUE(ClipMoveAtLine(turned, tPoint(0, 0), tPoint(-5, 4), tPoint(5, 4)));
  EXPECT_EQ(turned.rotation, cRotation(1024));
  EXPECT_EQ(turned.originX, 0);
  EXPECT_FALSE(turned.hasOrigin);
}

TEST(OrthoMoverGeometry, GetOrthoCandidates)
{
  // The moved line y = 200 from a point on the old line: vertical and diagonal legs,
  // never one along the line.
  std::vector<tVertexPosition> candidates;
  GetOrthoCandidates(V(0, 0), tPoint(1000, 0), tPoint(0, 0), Shift(0, 200), false, tPoint(), candidates);
  EXPECT_EQ(candidates, (std::vector<tVertexPosition>{V(0, 200), V(200, 200), V(-200, 200)}));

  // With the end test, a moved far end between two legs: the legs go to the
  // perpendicular through it instead.
  candidates.clear();
  GetOrthoCandidates(V(0, 0, 3), tPoint(100, 0), tPoint(0, 0), Shift(0, 200), true, tPoint(100, 200),
                     candidates);
  EXPECT_EQ(candidates, (std::vector<tVertexPosition>{V(100, 0, 3), V(100, 100, 3), V(100, -100, 3)}));

  // A far end outside the legs leaves them, sorted.
  candidates.clear();
  GetOrthoCandidates(V(0, 0), tPoint(1000, 0), tPoint(0, 0), Shift(0, 200), true, tPoint(1000, 200),
                     candidates);
  EXPECT_EQ(candidates, (std::vector<tVertexPosition>{V(200, 200), V(0, 200), V(-200, 200)}));
}

TEST(OrthoMoverGeometry, SmallHelpers)
{
  EXPECT_EQ(ProjectOnto(tPoint(3, 0), tPoint(1, 1)), tPoint(1, 1)) << "1.5 truncates";
  EXPECT_EQ(ProjectOnto(tPoint(-3, 0), tPoint(1, 1)), tPoint(-1, -1)) << "toward zero";
  EXPECT_EQ(ProjectOnto(tPoint(3, 4), tPoint(0, 0)), tPoint(0, 0)) << "no direction";
  EXPECT_EQ(MirrorAcrossLine(tPoint(3, 4), tPoint(0, -10), tPoint(0, 10)), tPoint(-3, 4));
  EXPECT_EQ(MirrorAcrossLine(tPoint(300, 400), tPoint(0, 0), tPoint(10, 10)), tPoint(400, 300));
  EXPECT_EQ(MirrorAcrossLine(tPoint(5, 5), tPoint(0, 0), tPoint(10, 10)), tPoint(5, 5)) << "on the line";

  struct tSide {
    tPoint p;
    bool left;
  };
  for (const tSide& c :
       {tSide{{5, 1}, true}, tSide{{5, -1}, false}, tSide{{20, 0}, false}, tSide{{-3, 2}, true}})
    EXPECT_EQ(IsLeftOf(c.p, tPoint(0, 0), tPoint(10, 0)), c.left) << c.p.x << "," << c.p.y;
  EXPECT_TRUE(IsLeftOf(tPoint(5, -1), tPoint(10, 0), tPoint(0, 0))) << "the other way round";

  struct tBetween {
    tPoint p, a, b;
    bool expected;
  };
  const std::vector<tBetween> between = {
      {{5, 0}, {0, 0}, {10, 0}, true},   {{5, 0}, {10, 0}, {0, 0}, true},   {{0, 0}, {0, 0}, {10, 0}, true},
      {{11, 0}, {0, 0}, {10, 0}, false}, {{5, 99}, {0, 0}, {10, 0}, true},  {{0, 5}, {0, 0}, {0, 10}, true},
      {{0, 11}, {0, 10}, {0, 0}, false}, {{10, -1}, {0, 0}, {10, 0}, true}, {{10, 1}, {0, 0}, {10, 0}, false},
  };
  for (const tBetween& c : between)
    EXPECT_EQ(IsBetweenInOrder(c.p, c.a, c.b), c.expected) << c.p.x << "," << c.p.y;
}

// A status is only raised; a forced one replaces. Two results that give up and take
// over one position leave it with the higher status.
TEST(OrthoMoverRouteResult, StatusesAndOperations)
{
  tVertexStatusMap map;
  SetVertexStatus(map, V(1, 1), VERSTAT_REMOVED);
  SetVertexStatus(map, V(1, 1), VERSTAT_UNMOVED);
  EXPECT_EQ(GetVertexStatus(map, V(1, 1)), VERSTAT_REMOVED);
  SetVertexStatus(map, V(1, 1), VERSTAT_TENTATIVE, true);
  EXPECT_EQ(GetVertexStatus(map, V(1, 1)), VERSTAT_TENTATIVE);
  EXPECT_EQ(GetVertexStatus(map, V(2, 2)), VERSTAT_UNDEFINED);

  oWire wire;
  wire.Set(0, 0, 0, 100, 10, 1, 0);
  tRouteResult givesUp;
  // From the wire's end (0, 100) to the crossing (0, 60); the route goes on at (0, 0).
  givesUp.AddSegment(V(0, 100), V(0, 60), &wire, false, true);
  EXPECT_EQ(givesUp.RouteStart, V(0, 0));
  EXPECT_EQ(GetVertexStatus(givesUp.VertexStatusMap, V(0, 100)), VERSTAT_REMOVED);
  EXPECT_EQ(GetVertexStatus(givesUp.VertexStatusMap, V(0, 60)), VERSTAT_TENTATIVE);
  EXPECT_EQ(*givesUp.wires.Find(V(0, 60)), &wire);

  tRouteResult takesOver;
  takesOver.JoinAt(V(5, 5), V(0, 100), true);
  EXPECT_EQ(takesOver.RouteStart, V(0, 100));
  EXPECT_EQ(GetVertexStatus(takesOver.VertexStatusMap, V(5, 5)), VERSTAT_REMOVED);

  tRouteResult combined;
  givesUp.MergeInto(combined);
  takesOver.MergeInto(combined);
  EXPECT_EQ(GetVertexStatus(combined.VertexStatusMap, V(0, 100)), VERSTAT_ROUTE_START);
  EXPECT_EQ(*combined.successors.Find(V(0, 100)), std::vector<tVertexPosition>{V(0, 60)});

  tRouteResult withPath;
  withPath.JoinAtWithPath(V(5, 5), V(9, 9), {V(9, 9), V(9, 20)}, &wire, false);
  EXPECT_TRUE(withPath.joinedWithPath);
  EXPECT_EQ(*withPath.successors.Find(V(9, 9)), (std::vector<tVertexPosition>{V(9, 9), V(9, 20)}));
  EXPECT_EQ(GetVertexStatus(withPath.VertexStatusMap, V(9, 9)), VERSTAT_ROUTE_START);
  EXPECT_FALSE(withPath.wires.Contains(V(9, 9)));
  withPath.Clear();
  EXPECT_FALSE(withPath.joinedWithPath);
  EXPECT_TRUE(withPath.successors.empty());
  EXPECT_TRUE(withPath.VertexStatusMap.empty());
}

TEST(OrthoMoverGraph, VisitDepthFirst)
{
  //   1 - 2 - 3
  //   |       |
  //   4       5 - 6
  cConnectivityGraphBase graph;
  for (int i = 1; i <= 6; ++i)
    graph.AddVertex(V(i, 0), 0);
  graph.AddEdge(V(1, 0), V(2, 0), 0, nullptr);
  graph.AddEdge(V(2, 0), V(3, 0), 0, nullptr);
  graph.AddEdge(V(1, 0), V(4, 0), 7, nullptr);
  graph.AddEdge(V(3, 0), V(5, 0), 0, nullptr);
  graph.AddEdge(V(5, 0), V(6, 0), 0, nullptr);
  graph.AddEdge(V(6, 0), V(1, 0), 0, nullptr); // closes a ring 1-2-3-5-6

  std::vector<int> order;
  const auto every = [](const cConnectivityGraphBase::tEdgeRecord&) { return true; };
  VisitDepthFirst(
      graph, V(1, 0),
      [&](const tVertexPosition& p) {
        order.push_back(p.x);
        return true;
      },
      every);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 6, 4})) << "deep first, each vertex once";

  order.clear();
  VisitDepthFirst(
      graph, V(1, 0),
      [&](const tVertexPosition& p) {
        order.push_back(p.x);
        return p.x != 3;
      },
      every);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 6, 5})) << "3 is visited but not expanded";

  order.clear();
  VisitDepthFirst(
      graph, V(1, 0),
      [&](const tVertexPosition& p) {
        order.push_back(p.x);
        return true;
      },
      [](const cConnectivityGraphBase::tEdgeRecord& edge) { return edge.weight == 0; });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 5, 6})) << "the edge of weight 7 is not followed";

  order.clear();
  VisitDepthFirst(
      graph, V(9, 0),
      [&](const tVertexPosition& p) {
        order.push_back(p.x);
        return true;
      },
      every);
  EXPECT_TRUE(order.empty()) << "no vertex at the start";
}

// Edges of the unconfirmed weight cost their full weight: the search takes the new,
// length-weighted edges. Summed in 32 bits such an edge would wrap to one unit less
// than nothing and win.
TEST(OrthoMoverGraph, CheapestPathAvoidsUnconfirmedEdges)
{
  //   S --10-- A --unconfirmed-- B
  //            \--5-- C --5--/
  cConnectivityGraph graph;
  const tVertexPosition s = V(0, 0), a = V(10, 0), b = V(20, 0), c = V(15, 5), lone = V(99, 99);
  for (const tVertexPosition& p : {s, a, b, c, lone})
    graph.AddVertex(p, 0);
  graph.AddEdge(s, a, 10, nullptr);
  graph.AddEdge(a, b, UNCONFIRMED_WEIGHT, nullptr);
  graph.AddEdge(a, c, 5, nullptr);
  graph.AddEdge(c, b, 5, nullptr);
  EXPECT_EQ(FindCheapestPath(graph, s, b), (std::vector<tVertexPosition>{s, a, c, b}));
  EXPECT_EQ(graph.FindShortestPath(s, [&](const tVertexPosition& p) { return p == b; }),
            (std::vector<tVertexPosition>{s, a, b}))
      << "the connectivity graph's own search keeps its 32-bit sums";

  // From the start an unconfirmed edge is still taken when it is the only way.
  graph.RemoveEdge(a, c);
  EXPECT_EQ(FindCheapestPath(graph, a, b), (std::vector<tVertexPosition>{a, b}));
  EXPECT_TRUE(FindCheapestPath(graph, s, lone).empty()) << "not reached";
  EXPECT_TRUE(FindCheapestPath(graph, V(1, 1), b).empty()) << "no vertex at the start";
  EXPECT_EQ(FindCheapestPath(graph, s, s), std::vector<tVertexPosition>{s});
}
