// What the orthogonal mover decides at construction: the move set, the routes its moved
// wires are cut into, and what it tells of a point.
#include "orthomover_fixture.h"

#include "model/o_contac.h"
#include "model/o_via.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OrthoMoverTest {

using BoardEditingTest::EditBoard;
using BoardEditingTest::Element;
using BoardEditingTest::tEditBoard;

namespace {

using tPlaneRoute = std::vector<std::pair<double, double>>;

// Routes in mm, each read from its smaller end, sorted: the order of the routes and
// their direction are the hash tables' business.
std::vector<tPlaneRoute> Normalized(const std::vector<cOrthoMover::tRoute>& routes)
{
  std::vector<tPlaneRoute> list;
  for (const cOrthoMover::tRoute& route : routes) {
    tPlaneRoute points;
    for (const tVertexPosition& position : route)
      points.emplace_back(double(position.x) / kMm, double(position.y) / kMm);
    if (points.back() < points.front())
      std::reverse(points.begin(), points.end());
    list.push_back(points);
  }
  std::sort(list.begin(), list.end());
  return list;
}

std::vector<oAny*> Wires(const oSignal* signal, const std::vector<std::pair<tPoint, tPoint>>& ends)
{
  std::vector<oAny*> wires;
  for (const auto& [a, b] : ends)
    wires.push_back(WireBetween(signal, a, b));
  return wires;
}

oAny* FirstVia(const oSignal* signal)
{
  oAny* via = nullptr;
  ForEachObject(signal->GetChildren(), [&](oAny* child) {
    if (!via && child->ToVia())
      via = child;
  });
  return via;
}

} // namespace

TEST(OrthoMoverRoutes, TerminalsAndRoutes)
{
  // Element A (P2) at (12, 0) has its pad 1 at (10, 0).
  const QString chain = Ref("A", "1") + Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0);
  struct tCase {
    const char* name;
    QString signal;
    std::vector<std::pair<tPoint, tPoint>> moved;
    bool movePad;
    bool moveVia;
    std::vector<tPlaneRoute> routes;
  };
  const std::vector<tCase> cases = {
      {"one moved wire between stationary ones",
       Wire(0, 0, 0, 10) + Wire(0, 10, 20, 10) + Wire(20, 10, 20, 0),
       {{P(0, 10), P(20, 10)}},
       false,
       false,
       {{{0, 10}, {20, 10}}}},
      {"a chain through a stationary pad is one route",
       chain,
       {{P(0, 0), P(10, 0)}, {P(10, 0), P(20, 0)}},
       false,
       false,
       {{{0, 0}, {10, 0}, {20, 0}}}},
      {"a moved pad in the chain is a terminal",
       chain,
       {{P(0, 0), P(10, 0)}, {P(10, 0), P(20, 0)}},
       true,
       false,
       {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}},
      {"a moved via brings its wires and is a terminal of each route",
       Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Via(10, 0) + Wire(10, 10, 20, 10),
       {},
       false,
       true,
       {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}},
      {"a branch point is a terminal",
       Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0) + Wire(10, 0, 10, 10),
       {{P(0, 0), P(10, 0)}, {P(10, 0), P(20, 0)}, {P(10, 0), P(10, 10)}},
       false,
       false,
       {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 0}, {20, 0}}}},
      {"a closed loop: the edge from its first point and the way round the rest",
       Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10) + Wire(10, 10, 0, 10) + Wire(0, 10, 0, 0) + Wire(30, 0, 40, 0),
       {{P(0, 0), P(10, 0)}, {P(10, 0), P(10, 10)}, {P(10, 10), P(0, 10)}, {P(0, 10), P(0, 0)}},
       false,
       false,
       {}},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(Element("A", "P2", 12, 0), Signal(c.signal)));
    oSignal* signal = board.Sig("N");
    std::vector<oAny*> moved = Wires(signal, c.moved);
    if (c.movePad)
      moved.push_back(board.Contact("A", "1"));
    if (c.moveVia)
      moved.push_back(FirstVia(signal));
    cOrthoMover mover(signal, moved, false);
    const std::vector<tPlaneRoute> routes = Normalized(mover.GetRoutes());
    if (std::string(c.name).rfind("a closed loop", 0) == 0) {
      // Which corner comes first is the graph's choice; the loop gives one route of
      // one wire and one of the other three.
      ASSERT_EQ(routes.size(), 2u) << c.name;
      std::vector<std::size_t> sizes{routes[0].size(), routes[1].size()};
      std::sort(sizes.begin(), sizes.end());
      EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 4})) << c.name;
      const cOrthoMover::tRoute& first = mover.GetRoutes()[0];
      const cOrthoMover::tRoute& second = mover.GetRoutes()[1];
      EXPECT_EQ(first.front(), second.front()) << c.name << ": both start at the loop's first point";
      EXPECT_EQ(first.back(), second.back()) << c.name << ": and end at its neighbour";
      continue;
    }
    EXPECT_EQ(routes, c.routes) << c.name;
  }
}

// However the moved wires are meshed, each route is a chain between terminals: in a
// grid every point but the four corners is a terminal, so each wire is a route of its
// own but for the two at each corner, which make one.
TEST(OrthoMoverRoutes, AMovedMeshGivesOneRoutePerWire)
{
  constexpr int kSide = 8;
  QString text;
  for (int i = 0; i <= kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      text += Wire(j, i, j + 1, i);
      text += Wire(i, j, i, j + 1);
    }
  text += Wire(-5, 0, 0, 0); // something that stays
  tEditBoard board(EditBoard(QString(), Signal(text)));
  oSignal* signal = board.Sig("N");
  std::vector<oAny*> moved;
  for (oWire* wire : WiresOf(signal))
    if (wire->x1 >= 0)
      moved.push_back(wire);
  ASSERT_EQ(moved.size(), std::size_t(2 * kSide * (kSide + 1)));
  cOrthoMover mover(signal, moved, false);
  EXPECT_EQ(mover.GetRoutes().size(), moved.size() - 4);
  std::size_t wires = 0;
  for (const cOrthoMover::tRoute& route : mover.GetRoutes()) {
    wires += route.size() - 1;
    if (route.size() == 3) {
      const tVertexPosition& corner = route[1];
      EXPECT_TRUE((corner.x == 0 || corner.x == Units(kSide)) && (corner.y == 0 || corner.y == Units(kSide)));
    } else {
      EXPECT_EQ(route.size(), 2u);
    }
  }
  EXPECT_EQ(wires, moved.size());
}

TEST(OrthoMoverRoutes, LockedObjectsStayOutOfTheMoveSet)
{
  tEditBoard board(EditBoard(
      QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 20, 0, 1, " locked=\"yes\"") + Wire(20, 0, 20, 10))));
  oSignal* signal = board.Sig("N");
  oWire* free = WireBetween(signal, P(0, 0), P(10, 0));
  oWire* locked = WireBetween(signal, P(10, 0), P(20, 0));
  ASSERT_TRUE(locked && locked->IsLocked());
  cOrthoMover mover(signal, {free, locked}, false);
  EXPECT_TRUE(mover.GetMoveSet().Contains(free));
  EXPECT_FALSE(mover.GetMoveSet().Contains(locked));
  EXPECT_EQ(Normalized(mover.GetRoutes()), (std::vector<tPlaneRoute>{{{0, 0}, {10, 0}}}));
  EXPECT_EQ(mover.ClassifyPoint(tVertexPosition{Units(10), 0, 1}), 2) << "a locked wire holds the point";
}

TEST(OrthoMoverRoutes, ClassifyPoint)
{
  // The moved wire runs from (0, 0) to (10, 0); what meets it at (10, 0) decides.
  const double rise = 10 * std::tan(0.5 * M_PI / 180); // half a degree over 10 mm
  struct tCase {
    const char* name;
    QString atEnd;
    int expected;
  };
  const std::vector<tCase> cases = {
      {"nothing stationary: free", QString(), 1},
      {"only another moved wire: free", Wire(10, 0, 10, 10, 1), 1},
      {"a stationary wire at a right angle: bend", Wire(10, 0, 10, -10), 0},
      {"a stationary wire at 45 degrees: bend", Wire(10, 0, 20, 10), 0},
      {"a stationary wire straight on: fixed", Wire(10, 0, 20, 0), 2},
      {"straight on within one degree: fixed", Wire(10, 0, 20, rise), 2},
      {"straight on and one at an angle: bend", Wire(10, 0, 20, 0) + Wire(10, 0, 10, -10), 0},
      {"a stationary via: fixed", Via(10, 0), 2},
      {"a stationary wire on another layer: free", Wire(10, 0, 10, -10, 16), 1},
  };
  for (const tCase& c : cases) {
    tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + c.atEnd + Wire(50, 0, 60, 0))));
    oSignal* signal = board.Sig("N");
    std::vector<oAny*> moved{WireBetween(signal, P(0, 0), P(10, 0))};
    if (oWire* other = WireBetween(signal, P(10, 0), P(10, 10)))
      moved.push_back(other);
    cOrthoMover mover(signal, moved, false);
    EXPECT_EQ(mover.ClassifyPoint(tVertexPosition{Units(10), 0, 1}), c.expected) << c.name;
  }
}

// The objects at a point are read once: what the signal's graph says later does not
// change the answer while the mover lives.
TEST(OrthoMoverRoutes, ObjectsAtAPointAreThoseOfTheFirstRequest)
{
  tEditBoard board(EditBoard(QString(), Signal(Wire(0, 0, 10, 0) + Wire(10, 0, 10, 10))));
  oSignal* signal = board.Sig("N");
  cOrthoMover mover(signal, {WireBetween(signal, P(0, 0), P(10, 0))}, false);
  const tVertexPosition corner{Units(10), 0, 1};
  const std::vector<oAny*> first = mover.GetObjectsAt(corner);
  EXPECT_EQ(first.size(), 2u);
  oWire extra(signal);
  extra.Set(Units(10), 0, Units(20), 0, Units(0.2), 1, 0);
  signal->AddToGraph(&extra);
  EXPECT_EQ(mover.GetObjectsAt(corner), first);
  signal->RemoveFromGraph(&extra);
  EXPECT_EQ(mover.GetContactsAndViasAt(corner), std::vector<oAny*>{});
}

} // namespace OrthoMoverTest
