// The shared obstruction polygons: the factory functions over the object polygon map,
// and the bend-style question they ask of the drawing.
#include "routing/obstructionpolygon.h"

#include "cstools.h"
#include "model/o_pad.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/contourmaker.h"
#include "routing/routetoolutils.h"
#include "settings.h"

#include "ring_points.h"
#include "routing_board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ObstructionPolygonTest {

using namespace RingPoints;

// The map is the process's one cache: each test starts from an empty one.
class ObstructionPolygons : public ::testing::Test {
protected:
  // The cache outlives each test, so a leftover entry would upset the size checks. Clearing again
  // in TearDown drops the entries of the board's objects while the board still exists, since the
  // fixture's members are destroyed after it.
  void SetUp() override { oAnyPolyMap::Instance().Clear(); }
  void TearDown() override { oAnyPolyMap::Instance().Clear(); }

  size_t MapSize() const { return oAnyPolyMap::Instance().Size(); }

  // The object's outline on the layer grown by the clearance, rounded as the polygon
  // stores it.
  static tXYList Rounded(const oAny* object, int layer, int32_t clearance)
  {
    // A failed outline is reported but does not stop the helper, which then rounds whatever the
    // ring holds.
    tRing ring;
    EXPECT_TRUE(MakeObstaclePolygon(object, layer, clearance, ring));
    tXYList points;
    for (const tDoublePoint& point : ring)
      points.emplace_back(RoundToInt(point.x()), RoundToInt(point.y()));
    return points;
  }

  RoutingBoard::tRoutingBoard board;
};

// The caller owns the pad, and it is put into no board, so a test can vary the rotation alone. A
// rotation text that does not parse is reported, yet the pad is still built.
std::unique_ptr<oPad> SquarePad(const char* rotation)
{
  cRotation turn;
  EXPECT_TRUE(ParseRotation(QString::fromLatin1(rotation), turn));
  auto pad = std::make_unique<oPad>();
  pad->Set(0, 0, 100, 40, 0, turn, QStringLiteral("1"), true, true, false);
  return pad;
}

TEST_F(ObstructionPolygons, ANewPolygon)
{
  const cObstructionPolygon polygon;
  EXPECT_TRUE(polygon.polygon.outer().empty());
  EXPECT_TRUE(polygon.polygon.inners().empty());
  EXPECT_EQ(polygon.object, nullptr);
  EXPECT_EQ(polygon.clearance, 0);
  EXPECT_EQ(polygon.layer, 0);
  EXPECT_EQ(polygon.mode, 1);
}

// The reach is the greatest distance of a ring point from the segment asked about: it
// follows the ring when points come or go and the segment when another is asked.
TEST_F(ObstructionPolygons, TheReachFollowsTheRingAndTheSegment)
{
  cObstructionPolygon polygon;
  EXPECT_EQ(polygon.GetReachFrom(tPoint(0, 0), tPoint(100, 0)), 0) << "no ring";
  tRing& ring = polygon.polygon.outer();
  // Measured from (0, 0)-(100, 0) these points are 30, 40 and about 30.3 away, so the first row
  // gives 40. The zero-length segment at the origin is farthest from the last point, about 130.1.
  // From (-40, 0)-(130, 0) the distances are 30, 0 and 4.
  ring = {tDoublePoint(50, 30), tDoublePoint(-40, 0), tDoublePoint(130, -4)};
  const struct {
    tPoint a, b;
    double reach;
  } rows[] = {
      {tPoint(0, 0), tPoint(100, 0), 40},         // beyond the first end
      {tPoint(0, 0), tPoint(0, 0), std::hypot(130, 4)}, // a point
      {tPoint(-40, 0), tPoint(130, 0), 30},       // above the middle
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reach);
    EXPECT_DOUBLE_EQ(polygon.GetReachFrom(row.a, row.b), row.reach);
  }
  // The ring is changed in place through the reference, with no call that tells the polygon, so a
  // reach kept from the query before would be stale: (60, -50) raises the same segment's answer
  // from 30 to 50.
  ring.push_back(tDoublePoint(60, -50));
  EXPECT_DOUBLE_EQ(polygon.GetReachFrom(tPoint(-40, 0), tPoint(130, 0)), 50) << "a point more";
}

// Object, layer, mode and clearance together pick the polygon. Pointers are compared as well as
// rings, because equal requests must share one polygon and not merely get equal ones.
TEST_F(ObstructionPolygons, RequestsShareOnePolygonPerLayerModeAndClearance)
{
  ASSERT_TRUE(board.Board());
  oAny* wire = board.SignalObject("SLOW", "Wire");
  const tObstructionPolygonPtr first = GetObstructionPolygon(wire, 1, 1, 5000);
  ASSERT_FALSE(first->polygon.outer().empty());
  EXPECT_EQ(first->object, wire);
  EXPECT_EQ(first->clearance, 5000);
  EXPECT_EQ(first->layer, 1);
  EXPECT_EQ(first->mode, 1);
  EXPECT_EQ(XY(first->polygon.outer()), Rounded(wire, 1, 5000));
  for (const tDoublePoint& point : first->polygon.outer())
    EXPECT_TRUE(point.x() == std::round(point.x()) && point.y() == std::round(point.y())) << "whole units";
  EXPECT_EQ(MapSize(), 1u);

  EXPECT_EQ(GetObstructionPolygon(wire, 1, 1, 5000), first) << "the same request, the same polygon";
  // This variant takes no mode and lands on the mode 1 entry, so it adds nothing to the map.
  EXPECT_EQ(GetClearanceObstructionPolygon(wire, 1, 5000), first);
  const tObstructionPolygonPtr wider = GetObstructionPolygon(wire, 1, 1, 6000);
  EXPECT_NE(wider, first);
  EXPECT_EQ(wider->clearance, 6000);
  const tObstructionPolygonPtr bottom = GetObstructionPolygon(wire, 16, 1, 5000);
  EXPECT_NE(bottom, first);
  EXPECT_EQ(bottom->layer, 16);
  EXPECT_EQ(MapSize(), 3u) << "a second and a third polygon for the same object";
  EXPECT_EQ(GetObstructionPolygon(wire, 16, 1, 5000), bottom);
}

TEST_F(ObstructionPolygons, ClearingKeepsHeldPolygons)
{
  ASSERT_TRUE(board.Board());
  oAny* via = board.SignalObject("SLOW", "Via");
  const tObstructionPolygonPtr held = GetObstructionPolygon(via, 1, 1, 3000);
  // The points are copied out before the clear, so the later comparisons do not depend on the held
  // polygon.
  const tXYList ring = XY(held->polygon.outer());
  ASSERT_FALSE(ring.empty());
  oAnyPolyMap::Instance().Clear();
  EXPECT_EQ(MapSize(), 0u);
  // The map and its callers share ownership: the map's reference went with the clear, and the
  // test's pointer alone keeps the ring alive.
  EXPECT_EQ(held.use_count(), 1) << "the map let go of it";
  EXPECT_EQ(XY(held->polygon.outer()), ring);
  const tObstructionPolygonPtr again = GetObstructionPolygon(via, 1, 1, 3000);
  EXPECT_NE(again, held) << "a new polygon after the clear";
  EXPECT_EQ(XY(again->polygon.outer()), ring);
}

TEST_F(ObstructionPolygons, ACopyHasItsOwnEntries)
{
  ASSERT_TRUE(board.Board());
  oAny* wire = board.SignalObject("SLOW", "Wire");
  const tObstructionPolygonPtr original = GetObstructionPolygon(wire, 1, 1, 5000);
  const std::unique_ptr<oAny> copy(wire->Duplicate());
  // Find looks without building, so null here means that the duplicate did not inherit the entry.
  // The key is the object itself and not its shape: both rings turn out equal, yet the map ends
  // with two polygons.
  EXPECT_EQ(oAnyPolyMap::Instance().Find(copy.get(), 1, 1, 5000), nullptr);
  const tObstructionPolygonPtr copied = GetObstructionPolygon(copy.get(), 1, 1, 5000);
  EXPECT_NE(copied, original);
  EXPECT_EQ(copied->object, copy.get());
  EXPECT_EQ(XY(copied->polygon.outer()), XY(original->polygon.outer()));
  EXPECT_EQ(MapSize(), 2u);
  EXPECT_EQ(oAnyPolyMap::Instance().Find(wire, 1, 1, 5000), original);
}

TEST_F(ObstructionPolygons, AFailingOutlineIsNotKept)
{
  const auto pad = SquarePad("R0");
  // A request that cannot be met gives back a polygon with an empty ring instead of a null
  // pointer, so a caller has to test the ring. As this polygon is still held during the second
  // request, the new one cannot reuse its address, which makes the inequality below reliable.
  const tObstructionPolygonPtr none = GetObstructionPolygon(pad.get(), 20, 1, 100);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->polygon.outer().empty()) << "a pad has no outline off the copper layers";
  EXPECT_EQ(MapSize(), 0u);
  EXPECT_NE(GetObstructionPolygon(pad.get(), 20, 1, 100), none) << "asked afresh";
  // A null object ends the same way, with an empty ring and no entry.
  EXPECT_TRUE(GetObstructionPolygon(nullptr, 1, 1, 100)->polygon.outer().empty());
  EXPECT_EQ(MapSize(), 0u);
}

TEST_F(ObstructionPolygons, ExtentBoxesOnlyForAxisAlignedObjects)
{
  const auto turned = SquarePad("R30");
  // Mode 0 asks for the extent box, but the turned pad falls back to its outline. The result is
  // filed under mode 1, which is why the explicit mode 1 request below gets the same pointer.
  const tObstructionPolygonPtr outline = GetObstructionPolygon(turned.get(), 1, 0, 10);
  EXPECT_EQ(outline->mode, 1) << "a square pad at 30 degrees gets its outline";
  EXPECT_EQ(XY(outline->polygon.outer()), Rounded(turned.get(), 1, 10));
  EXPECT_EQ(GetObstructionPolygon(turned.get(), 1, 1, 10), outline);

  const auto straight = SquarePad("R0");
  const tObstructionPolygonPtr box = GetObstructionPolygon(straight.get(), 1, 0, 10);
  EXPECT_EQ(box->mode, 0);
  tRing extent;
  MakeObstacleExtentBox(straight.get(), 10, extent);
  EXPECT_EQ(XY(box->polygon.outer()), XY(extent)) << "lower-left, upper-left, upper-right, lower-right";
  // For the unturned pad the two modes stay apart: box and outline are different polygons although
  // object, layer and clearance agree.
  EXPECT_NE(GetObstructionPolygon(straight.get(), 1, 1, 10), box);
}

// The route width is halved to the nearest unit, halves away from zero, and the wire
// clearance added; right-angle bend styles ask for the extent box.
TEST_F(ObstructionPolygons, RouteAndViaPolygons)
{
  ASSERT_TRUE(board.Board());
  oSignal* route = board.Sig("FAST");
  oAny* wire = board.SignalObject("SLOW", "Wire");
  oAny* pad = board.Contact("1");
  oAny* via = board.SignalObject("SLOW", "Via");
  oAny* smd = board.Contact("2");
  ASSERT_TRUE(route && wire && pad && via && smd);

  // The bend style is read from the drawing when a polygon is requested, so it has to be set
  // before the call. Half of width 5 is 2.5, which becomes 3 before the wire clearance is added.
  board.Drawing().GetSettings().wireBend = 1;
  const tObstructionPolygonPtr routed = GetRouteObstructionPolygon(wire, route, 1, 5);
  EXPECT_EQ(routed->clearance, 3 + ObstrUtils::GetWireClearance(route, wire));
  EXPECT_EQ(routed->mode, 1);
  board.Drawing().GetSettings().wireBend = 0;
  const tObstructionPolygonPtr boxed = GetRouteObstructionPolygon(pad, route, 1, 64000);
  EXPECT_EQ(boxed->clearance, 32000 + 2000);
  EXPECT_EQ(boxed->mode, 0) << "a round pad in a right-angle style";
  EXPECT_EQ(GetRouteObstructionPolygon(wire, route, 1, 64000)->mode, 1) << "a slanted wire keeps its outline";

  // The via form takes a diameter but no layer, as the layer comes from the object. Diameter 5
  // gives 3, plus the pad's via distance of 4000, hence the 4003 for the comparison ring. The mode
  // is 1 although bend style 0 is still set.
  const tObstructionPolygonPtr padShape = GetViaObstructionPolygon(pad, route, 5);
  EXPECT_EQ(padShape->layer, 1) << "the Pads layer asks for layer 1";
  EXPECT_EQ(padShape->clearance, 3 + 4000);
  EXPECT_EQ(padShape->mode, 1);
  EXPECT_EQ(XY(padShape->polygon.outer()), Rounded(pad, 1, 4003));
  EXPECT_EQ(GetViaObstructionPolygon(via, route, 5)->layer, 1) << "the via's first layer";
  EXPECT_EQ(GetViaObstructionPolygon(via, route, 5)->clearance, 3 + 5000);
  // An even diameter needs no rounding: 6 halves to 3, the same as 5 above.
  EXPECT_EQ(GetViaObstructionPolygon(smd, route, 6)->clearance, 3 + 4000);
  EXPECT_EQ(GetViaObstructionPolygon(smd, route, 6)->layer, 1);
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

TEST(RouteToolUtils, IsOrthogonalBendStyle)
{
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  const struct {
    int bend;
    bool orthogonal;
  } cases[] = {{0, true}, {1, false}, {4, true}, {9, false}};
  for (const auto& c : cases) {
    drawing.GetSettings().wireBend = c.bend;
    EXPECT_EQ(IsOrthogonalBendStyle(&drawing), c.orthogonal) << c.bend;
  }
  // The collector is created just before the null call, so the message found in it comes from that
  // call: a null drawing counts as not orthogonal and is reported under the source file's name.
  cMessageAnswers answers;
  EXPECT_FALSE(IsOrthogonalBendStyle(nullptr));
  EXPECT_TRUE(answers.Contains(QStringLiteral("routetoolutils.cpp")));
}

} // namespace ObstructionPolygonTest
