// Obstacle polygons: every object kind's copper grown by the swell, the lists of them
// the walk-around asks for, the axis test, the board keep-in region and the violation
// test.
#include "routing/contourmaker.h"

#include "geometry/spline.h"
#include "model/o_circle.h"
#include "model/o_hole.h"
#include "model/o_pad.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_smd.h"
#include "model/o_spline.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/obstructionpolygon.h"

#include "ring_points.h"
#include "routing_board.h"

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>

#include <algorithm>
#include <cmath>

namespace ContourMakerTest {

using namespace RingPoints;

constexpr double Pi = 3.14159265358979323846;

// A text that does not parse is reported together with the text, and the helper still returns what
// the rotation then holds, so the calling test goes on. "R30" turns by 30 degrees
// counter-clockwise; the rings expected below for "MR30" are turned by the same angle the other
// way.
cRotation Rotation(const char* text)
{
  cRotation rotation;
  EXPECT_TRUE(ParseRotation(QString::fromLatin1(text), rotation)) << text;
  return rotation;
}

// The wire lies on layer 1 with style 0. The curve is given in degrees: 180 over a chord from
// (0,0) to (100,0) is half a circle, so its radius is 50.
std::unique_ptr<oWire> Wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, double curve = 0)
{
  auto wire = std::make_unique<oWire>();
  wire->SetWithCurve(x1, y1, x2, y2, width, 1, 0, curve, true);
  return wire;
}

// The pad is centred on the origin, which lets the tests compare a rotated pad with the unrotated
// ring turned about (0, 0).
std::unique_ptr<oPad> Pad(int shape, const char* rotation = "R0", int32_t diameter = 100)
{
  auto pad = std::make_unique<oPad>();
  pad->Set(0, 0, diameter, 40, shape, Rotation(rotation), QStringLiteral("1"), true, true, false);
  return pad;
}

std::unique_ptr<oSmd> Smd(int32_t dx, int32_t dy, int roundness, const char* rotation)
{
  auto smd = std::make_unique<oSmd>();
  smd->Set(0, 0, dx, dy, 1, roundness, Rotation(rotation), QStringLiteral("1"), true, true, true);
  return smd;
}

std::unique_ptr<oVia> Via(int32_t x, int32_t y, int32_t diameter, int shape, cViaSpan span)
{
  auto via = std::make_unique<oVia>();
  via->Set(x, y, diameter, 20, shape, span, false);
  return via;
}

// The check is an EXPECT because ASSERT macros need a function that returns void. When no polygon
// can be made, the failure is recorded here and the caller compares whatever the ring holds, so
// cases that must fail call MakeObstaclePolygon directly.
tXYList Ring(const oAny& object, int layer, int32_t swell)
{
  tRing ring;
  EXPECT_TRUE(MakeObstaclePolygon(&object, layer, swell, ring));
  return XY(ring);
}

// The expected band comes from the same helper the router's band code offers, so a comparison with
// it pins which box and which swell were chosen, not how the corners are cut. The cut itself is
// checked with literal points in FivePadShapes.
tXYList BoxBand(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t swell)
{
  tRing ring;
  ObstrUtils::MakeBoxBand(tPoint(x1, y1), tPoint(x2, y2), swell, ring);
  return XY(ring);
}

// The same points from any starting point: rings compare as cycles.
tXYList FromLowest(tXYList points)
{
  // Points compare by x and then by y, so the ring starts at its leftmost point, the lower one on
  // a tie. Rotating keeps the order of the points, so a ring running the other way still compares
  // unequal.
  if (!points.empty())
    std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
  return points;
}

TEST(ObstaclePolygons, WiresByShape)
{
  // A zero-length wire: the octagon of its width plus the swell (R 20, T 8.3 to 10).
  EXPECT_EQ(
      Ring(*Wire(100, 100, 100, 100, 20), 1, 10),
      (tXYList{{90, 80}, {80, 90}, {80, 110}, {90, 120}, {110, 120}, {120, 110}, {120, 90}, {110, 80}}));
  // A straight wire: the band of its width plus twice the swell.
  tRing band;
  ObstrUtils::MakeSegmentBand(tPoint(0, 0), tPoint(300, 100), 40, band);
  EXPECT_EQ(Ring(*Wire(0, 0, 300, 100, 20), 1, 10), XY(band));
  // An arc of radius 50 (half a circle over (0,0)-(100,0)) of width 20: 0.55 x 40 fits.
  const auto arc = Wire(0, 0, 100, 0, 20, 180);
  tRing ring;
  ASSERT_TRUE(MakeObstaclePolygon(arc.get(), 1, 10, ring));
  EXPECT_EQ(ring.size(), 2 * 18 + 9u) << "180 degrees in 18 steps";
  // Width 80 and swell 10: 0.55 x 100 = 55 above the radius, so the box band of the
  // arc's bounding box.
  const auto thick = Wire(0, 0, 100, 0, 80, 180);
  // The box band grows the wire's bounding box by the bare swell of 10; no half width is added on
  // top of it.
  const cBox box = thick->GetBoundingBox();
  EXPECT_EQ(Ring(*thick, 1, 10), BoxBand(box.left, box.bottom, box.right, box.top, 10));
  // A straight wire that the snap collapses falls back on its box as well.
  const auto stub = Wire(0, 0, 1, 0, 20);
  const cBox stubBox = stub->GetBoundingBox();
  EXPECT_EQ(Ring(*stub, 1, 10), BoxBand(stubBox.left, stubBox.bottom, stubBox.right, stubBox.top, 10));
}

// A spline is told apart before the wire it also is: its ring follows the curve, whose
// top lies well above the chord between its ends.
TEST(ObstaclePolygons, SplinesFollowTheirCurve)
{
  oSpline spline;
  const tPoint controls[4] = {tPoint(0, 0), tPoint(0, 320000), tPoint(640000, 320000), tPoint(640000, 0)};
  for (int i = 0; i < 4; ++i)
    spline.SetControlPoint(controls[i], i);
  spline.width = 32000;
  spline.layer = 20;
  std::vector<tPoint> outline;
  // The expected outline is taken straight from the spline code with the same width and swell, so
  // the test shows that MakeObstaclePolygon passes the spline's own values on rather than treating
  // the object as a wire.
  ASSERT_TRUE(GetSplineOutline(spline.GetControlPoints(), spline.width, 16000, outline, nullptr));
  tRing ring;
  ASSERT_TRUE(MakeObstaclePolygon(&spline, 20, 16000, ring));
  ASSERT_EQ(ring.size() + 1, outline.size()) << "open: the closing point is not repeated";
  EXPECT_GT(boost::geometry::area(ring), 0) << "clockwise";
  tXYList expected;
  // The loop stops one short because the last outline point repeats the first, while the ring
  // leaves the closing point out.
  for (size_t i = 0; i + 1 < outline.size(); ++i)
    expected.emplace_back(outline[i].x, outline[i].y);
  tXYList points = XY(ring);
  // Sorting drops both the starting point and the direction of the two lists. The direction is
  // therefore pinned apart from this, by the sign of the area above.
  std::sort(points.begin(), points.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(points, expected);
  // The control points mirror each other about x = 320000, so parameter 0.5 is the crest of the
  // curve. PointInRing gives 1 there for inside and -1 for the chord's middle straight below it,
  // which a band along the chord would have covered.
  const tPoint top = spline.PointAt(0.5);
  EXPECT_EQ(PointInRing(tDoublePoint(top.x, top.y), ring), 1);
  EXPECT_EQ(PointInRing(tDoublePoint(320000, 0), ring), -1) << "the chord's middle is no copper";
}

// Diameter 100, swell 10: exact rings at 0 degrees, the same rings turned at 30.
TEST(ObstaclePolygons, FivePadShapes)
{
  // Half the diameter plus the swell is 60, and 60 x tan(22.5) = 24.9 goes up to 26: these are the
  // 60 and 26 of the round pad. The long pad spans the octagons about x = -50 and x = 50, so it
  // reaches 110 and 76; the offset pad spans those about 0 and 100, so it reaches 160 and 126 on
  // the right.
  const struct {
    const char* what;
    int shape;
    tXYList ring;
  } cases[] = {
      {"square", 0, {{-54, -60}, {-60, -54}, {-60, 54}, {-54, 60}, {54, 60}, {60, 54}, {60, -54}, {54, -60}}},
      {"round", 1, {{-26, -60}, {-60, -26}, {-60, 26}, {-26, 60}, {26, 60}, {60, 26}, {60, -26}, {26, -60}}},
      {"octagon",
       2,
       {{-26, -60}, {-60, -26}, {-60, 26}, {-26, 60}, {26, 60}, {60, 26}, {60, -26}, {26, -60}}},
      {"long",
       3,
       {{-76, -60}, {-110, -26}, {-110, 26}, {-76, 60}, {76, 60}, {110, 26}, {110, -26}, {76, -60}}},
      {"offset",
       4,
       {{-26, -60}, {-60, -26}, {-60, 26}, {-26, 60}, {126, 60}, {160, 26}, {160, -26}, {126, -60}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Ring(*Pad(c.shape), 1, 10), c.ring);
    // The turned pad is asked for on layer 16 and the straight one on layer 1, so the loop also
    // shows that a pad gives the same ring on both. Turned corners are fractional, hence a
    // comparison with a tolerance.
    const tXYList turned = Ring(*Pad(c.shape, "R30"), 16, 10);
    EXPECT_TRUE(Near(turned, Turned(c.ring, Pi / 6))) << ::testing::PrintToString(turned);
  }
  tRing ring;
  // The temporary pad lives until the end of the full expression, so its raw pointer is valid for
  // this call but must not be kept beyond it.
  EXPECT_FALSE(MakeObstaclePolygon(Pad(1).get(), 20, 10, ring))
      << "a pad is no obstacle off the copper layers";
}

TEST(ObstaclePolygons, SmdsViasHolesCirclesAndRectangles)
{
  // 100 by 60 with roundness 50: corner radius 15, so the box shrinks by 15 and grows by
  // the swell plus 15.
  EXPECT_EQ(Ring(*Smd(100, 60, 50, "R0"), 1, 10), BoxBand(-35, -15, 35, 15, 25));
  EXPECT_TRUE(Near(Ring(*Smd(100, 60, 0, "R90"), 1, 10), Turned(BoxBand(-50, -30, 50, 30, 10), Pi / 2)));
  tRing ring;
  EXPECT_FALSE(MakeObstaclePolygon(Smd(100, 60, 0, "R0").get(), 16, 10, ring)) << "the SMD lies on layer 1";

  // This span covers layers 1 and 2: the checks below get a ring on each of them and none on layer
  // 3. Shape 0 gives the box band, shape 1 the octagon.
  const cViaSpan span12 = 0x10;
  EXPECT_EQ(Ring(*Via(0, 0, 100, 0, span12), 2, 10), BoxBand(-50, -50, 50, 50, 10));
  tRing octagon;
  ObstrUtils::MakeOctagon(tPoint(0, 0), 100, false, 10, octagon);
  EXPECT_EQ(Ring(*Via(0, 0, 100, 1, span12), 1, 10), XY(octagon));
  EXPECT_FALSE(MakeObstaclePolygon(Via(0, 0, 100, 1, span12).get(), 3, 10, ring)) << "beyond the span";

  oHole hole;
  hole.Set(0, 0, 100);
  EXPECT_EQ(Ring(hole, 1, 10), XY(octagon));
  oCircle circle;
  // Radius 40 plus half of the width 20 is 50, half the diameter of the octagon above, so the same
  // ring serves the via, the hole and the circle.
  circle.Set(0, 0, 40, 20, 1);
  EXPECT_EQ(Ring(circle, 1, 10), XY(octagon)) << "the disk of the radius plus half the width";

  oRectangle rectangle;
  rectangle.Set(-51, -30, 50, 30, 1, Rotation("R30"));
  // The pivot in integer division: (-51 + 50) / 2 = 0.
  EXPECT_TRUE(Near(Ring(rectangle, 1, 10), Turned(BoxBand(-51, -30, 50, 30, 10), Pi / 6)));
  rectangle.Set(-51, -30, 50, 30, 1, Rotation("MR30"));
  EXPECT_TRUE(Near(Ring(rectangle, 1, 10), Turned(BoxBand(-51, -30, 50, 30, 10), -Pi / 6)));
}

// A left-aligned text lies right of its origin; mirrored it reads to the left of it.
TEST(ObstaclePolygons, MirroredText)
{
  const int32_t ox = 10 * RoutingBoard::kMm, oy = 5 * RoutingBoard::kMm;
  oText text;
  text.Set(ox, oy, 406400, 8, 0, Rotation("R0"), 21, QStringLiteral("ABC"), 0);
  int32_t left, bottom, right, top;
  // The four edges hold no value until the call succeeds, so a failure has to end the test here
  // before they are read.
  ASSERT_TRUE(text.GetLayoutBox(left, bottom, right, top));
  const int32_t swell = 1000;
  EXPECT_EQ(Ring(text, 21, swell), BoxBand(left, bottom, right, top, swell));
  text.Set(ox, oy, 406400, 8, 0, Rotation("MR0"), 21, QStringLiteral("ABC"), 0);
  const tXYList mirrored = Ring(text, 21, swell);
  // Mirroring maps x to 2 * ox - x, which swaps the two sides. With ox = 100 and a box from 102 to
  // 130 the mirrored box runs from 70 to 98: the old right edge becomes the new left one.
  EXPECT_EQ(mirrored, BoxBand(2 * ox - right, bottom, 2 * ox - left, top, swell));
  EXPECT_LE(std::max_element(mirrored.begin(), mirrored.end())->first, ox + (ox - left) + swell);
  EXPECT_LT(std::min_element(mirrored.begin(), mirrored.end())->first, ox - (right - ox));
  text.Set(ox, oy, 406400, 8, 0, Rotation("MR30"), 21, QStringLiteral("ABC"), 0);
  // The expected ring turns about the text's origin, not about (0, 0), and the other way because
  // of the mirroring. The coordinates are in the millions here, so the tolerance is given
  // explicitly.
  EXPECT_TRUE(Near(Ring(text, 21, swell), Turned(mirrored, -Pi / 6, {ox, oy}), 1e-3));
}

TEST(ObstaclePolygons, PolygonsBlockTheirInterior)
{
  RoutingBoard::tRoutingBoard board(RoutingBoard::Text(QStringLiteral(
      "<signal name=\"GND\">\n<polygon width=\"0.2\" layer=\"16\">\n<vertex x=\"10\" y=\"10\"/>\n"
      "<vertex x=\"20\" y=\"10\"/>\n<vertex x=\"20\" y=\"20\"/>\n<vertex x=\"10\" y=\"20\"/>\n"
      "</polygon>\n</signal>\n")));
  ASSERT_TRUE(board.Board());
  const oAny* polygon = board.SignalObject("GND", "Polygon");
  ASSERT_TRUE(polygon);
  tRing ring;
  ASSERT_TRUE(MakeObstaclePolygon(polygon, 16, 32000, ring));
  const double mm = RoutingBoard::kMm;
  EXPECT_EQ(PointInRing(tDoublePoint(15 * mm, 15 * mm), ring), 1) << "the holes of the union are dropped";
  // Half the wire width plus the swell is 64000: the band reaches that far out.
  double minX = 1e18, maxY = -1e18;
  for (const tDoublePoint& point : ring) {
    minX = std::min(minX, point.x());
    maxY = std::max(maxY, point.y());
  }
  // Exact comparison of doubles works because the bounds are whole numbers far below the range
  // where a double loses units.
  EXPECT_EQ(minX, 10 * mm - 64000);
  EXPECT_EQ(maxY, 20 * mm + 64000);
  // Two probes, 1000 units to either side of the boundary at 64000, show that the ring's interior
  // ends there along the edge and not just at an extreme corner.
  EXPECT_EQ(PointInRing(tDoublePoint(10 * mm - 63000, 15 * mm), ring), 1);
  EXPECT_EQ(PointInRing(tDoublePoint(10 * mm - 65000, 15 * mm), ring), -1);
  EXPECT_TRUE(board.answers.Messages().isEmpty()) << "one polygon all along";
}

TEST(ObstaclePolygons, ExtentBoxesOutlinesAndBoundingBands)
{
  const auto wire = Wire(0, 0, 100, 0, 20);
  const cBox extent = wire->GetExtent();
  tRing ring;
  ASSERT_TRUE(MakeObstacleExtentBox(wire.get(), 5, ring));
  // The extent box keeps its four sharp corners, clockwise from the lower left, where the other
  // bands have theirs cut. It also takes no layer.
  EXPECT_EQ(XY(ring), (tXYList{{extent.left - 5.0, extent.bottom - 5.0},
                               {extent.left - 5.0, extent.top + 5.0},
                               {extent.right + 5.0, extent.top + 5.0},
                               {extent.right + 5.0, extent.bottom - 5.0}}));
  ASSERT_TRUE(MakeObstacleExtentBox(wire.get(), 3, ring)) << "odd: no rounding";
  EXPECT_EQ(ring[0].x(), extent.left - 3.0);

  // A general wire's band has fractional vertices; the outline rounds them and appends.
  const auto slanted = Wire(0, 0, 300, 100, 20);
  std::vector<tPoint> points{tPoint(7, 7)};
  ASSERT_TRUE(MakeObstacleOutline(slanted.get(), 1, 10, points));
  ASSERT_TRUE(MakeObstaclePolygon(slanted.get(), 1, 10, ring));
  ASSERT_EQ(points.size(), ring.size() + 1);
  EXPECT_EQ(points[0], tPoint(7, 7));
  // The index is shifted by one because the outline is appended behind the point that was already
  // in the list.
  for (size_t i = 0; i < ring.size(); ++i)
    EXPECT_EQ(points[i + 1], tPoint(int32_t(std::lround(ring[i].x())), int32_t(std::lround(ring[i].y()))));
  EXPECT_FALSE(MakeObstacleOutline(Pad(1).get(), 20, 10, points));

  const cBox bounds = slanted->GetBoundingBox();
  ASSERT_TRUE(MakeBoundingBoxBand(slanted.get(), 10, ring));
  EXPECT_EQ(XY(ring), BoxBand(bounds.left, bounds.bottom, bounds.right, bounds.top, 10));
}

TEST(ObstaclePolygons, ObstacleListsFailAsAWhole)
{
  const auto wire = Wire(0, 0, 1000, 0, 20);
  const auto via = Via(500, 500, 100, 1, 0x10);
  const std::vector<oAny*> objects{wire.get(), via.get()};
  std::vector<tPolygon> polygons;
  // The wire lies on layer 1 yet yields a polygon for layer 16, so the via alone makes the call
  // fail. The one polygon left shows that a failed call may leave a partial list; callers must go
  // by the return value.
  EXPECT_FALSE(MakeObstaclePolygons(false, objects, {50, 60}, 0, 16, polygons))
      << "the via spans layers 1 and 2";
  EXPECT_EQ(polygons.size(), 1u);
  // The two polygons replace the one left by the failed call. The reduction of 4 comes off each
  // object's own swell, so the wire gets 50 - 4 = 46.
  ASSERT_TRUE(MakeObstaclePolygons(false, objects, {50, 60}, 4, 1, polygons));
  ASSERT_EQ(polygons.size(), 2u);
  tRing ring;
  MakeObstaclePolygon(wire.get(), 1, 46, ring);
  EXPECT_EQ(XY(polygons[0].outer()), XY(ring)) << "swell less the reduction";
  EXPECT_TRUE(polygons[0].inners().empty());
  // Bending at right angles, axis-aligned objects take their extent boxes.
  ASSERT_TRUE(MakeObstaclePolygons(true, objects, {50, 60}, 0, 1, polygons));
  MakeObstacleExtentBox(via.get(), 60, ring);
  EXPECT_EQ(XY(polygons[1].outer()), XY(ring));
  EXPECT_EQ(polygons[0].outer().size(), 4u);

  cMessageAnswers answers;
  // One swell for two objects is refused as a whole: the list is emptied, unlike after the failure
  // above, and the mismatch is reported. The collector is declared before the call so that it
  // hears the report.
  EXPECT_FALSE(MakeObstaclePolygons(false, objects, {50}, 0, 1, polygons));
  EXPECT_TRUE(polygons.empty());
  EXPECT_TRUE(answers.Contains(QStringLiteral("contourmaker.cpp")));
}

TEST(ObstaclePolygons, AxisAlignment)
{
  oRectangle rectangle;
  oText text;
  oHole hole;
  hole.Set(0, 0, 100);
  oCircle circle;
  circle.Set(0, 0, 100, 10, 1);
  // The tolerance is a slope of about 0.1: tan(5.7) = 0.0998 passes and tan(5.8) = 0.1016 does
  // not, just as wires pass at 0.09 and fail at 0.11. A round pad, a via and a fully rounded
  // square SMD pass at the angles tested, whereas a hole and a circle answer false although they
  // are round too.
  const struct {
    const char* what;
    // Called in the loop, not while the table is built, so each row can prepare its object at that
    // moment. The rectangle and the text are shared by two rows each, and the row's own Set
    // decides which rotation is tested.
    std::function<bool()> aligned;
    bool expected;
  } cases[] = {
      {"1 mm square SMD, roundness 100, at 30",
       [] { return IsAxisAligned(Smd(320000, 320000, 100, "R30").get()); }, true},
      {"1 mm square SMD, roundness 69, at 5.7",
       [] { return IsAxisAligned(Smd(320000, 320000, 69, "R5.7").get()); }, true},
      {"1 mm square SMD, roundness 69, at 5.8",
       [] { return IsAxisAligned(Smd(320000, 320000, 69, "R5.8").get()); }, false},
      {"1 mm square SMD, roundness 69, at 30",
       [] { return IsAxisAligned(Smd(320000, 320000, 69, "R30").get()); }, false},
      {"1 mm square SMD, roundness 69, at 90",
       [] { return IsAxisAligned(Smd(320000, 320000, 69, "R90").get()); }, true},
      {"oblong SMD, roundness 100, at 30",
       [] { return IsAxisAligned(Smd(320000, 160000, 100, "R30").get()); }, false},
      {"wire at a slope of 0.09", [] { return IsAxisAligned(Wire(0, 0, 100, 9, 10).get()); }, true},
      {"wire at a slope of 0.11", [] { return IsAxisAligned(Wire(0, 0, 100, 11, 10).get()); }, false},
      {"vertical wire", [] { return IsAxisAligned(Wire(5, 0, 5, 100, 10).get()); }, true},
      {"round pad at 30", [] { return IsAxisAligned(Pad(1, "R30").get()); }, true},
      {"square pad at 30", [] { return IsAxisAligned(Pad(0, "R30").get()); }, false},
      {"long pad at 90", [] { return IsAxisAligned(Pad(3, "R90").get()); }, true},
      {"offset pad at 45", [] { return IsAxisAligned(Pad(4, "R45").get()); }, false},
      {"via", [] { return IsAxisAligned(Via(0, 0, 100, 0, 0xF0).get()); }, true},
      {"rectangle at 30",
       [&] {
         rectangle.Set(0, 0, 10, 10, 1, Rotation("R30"));
         return IsAxisAligned(&rectangle);
       },
       false},
      {"mirrored rectangle at 180",
       [&] {
         rectangle.Set(0, 0, 10, 10, 1, Rotation("MR180"));
         return IsAxisAligned(&rectangle);
       },
       true},
      {"mirrored text at 0",
       [&] {
         text.Set(0, 0, 1000, 8, 0, Rotation("MR0"), 1, QStringLiteral("A"), 0);
         return IsAxisAligned(&text);
       },
       true},
      {"mirrored text at 30",
       [&] {
         text.Set(0, 0, 1000, 8, 0, Rotation("MR30"), 1, QStringLiteral("A"), 0);
         return IsAxisAligned(&text);
       },
       false},
      {"hole", [&] { return IsAxisAligned(&hole); }, false},
      {"circle", [&] { return IsAxisAligned(&circle); }, false},
      {"nothing", [] { return IsAxisAligned(nullptr); }, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.aligned(), c.expected) << c.what;
}

// Route width 0.2 mm and a copper-to-dimension distance of 40 mil keep 357116 units from
// the rectangular outline of 50 by 40 mm.
TEST(ObstaclePolygons, BoardKeepInContour)
{
  RoutingBoard::tRoutingBoard board;
  ASSERT_TRUE(board.Board());
  // The distance kept is half the route width plus this rule less 4 units: 32000 + 325120 - 4 =
  // 357116.
  board.Rules().mdCopperDimension = 325120;
  tRing ring;
  ASSERT_TRUE(MakeBoardKeepInContour(board.Board(), 64000, ring));
  const double c = 357116, w = 50 * RoutingBoard::kMm, h = 40 * RoutingBoard::kMm;
  // The ring may start at any corner, so it is rotated to its lowest point first; the order that
  // follows, up the left side and then along the top, still fixes the direction.
  EXPECT_EQ(FromLowest(XY(ring)), (tXYList{{c, c}, {c, h - c}, {w - c, h - c}, {w - c, c}}))
      << "the inner ring, clockwise";

  // With a route width of 0 the rule alone counts: 11 - 4 = 7 is refused and the ring emptied, 12
  // - 4 = 8 is the smallest distance that works.
  board.Rules().mdCopperDimension = 11;
  EXPECT_FALSE(MakeBoardKeepInContour(board.Board(), 0, ring)) << "7 units or less";
  EXPECT_TRUE(ring.empty());
  board.Rules().mdCopperDimension = 12;
  EXPECT_TRUE(MakeBoardKeepInContour(board.Board(), 0, ring));

  RoutingBoard::tRoutingBoard open(BoardFileTest::BoardDocument([](const QString& empty) { return empty; }));
  ASSERT_TRUE(open.Board());
  EXPECT_FALSE(MakeBoardKeepInContour(open.Board(), 64000, ring)) << "no outline";
}

TEST(ObstaclePolygons, SplitCircleIntoArcs)
{
  RoutingBoard::tRoutingBoard board;
  ASSERT_TRUE(board.Board());
  // The cast is unchecked and relies on the lookup by the name "Circle" returning an object of
  // that type.
  auto* circle = static_cast<oCircle*>(board.Plain("Circle"));
  ASSERT_TRUE(circle);
  std::unique_ptr<oWire> first, second;
  ASSERT_TRUE(SplitCircleIntoArcs(circle, first, second));
  const int32_t x = circle->GetX(), y = circle->GetY(), r = circle->GetRadius();
  const struct {
    oWire* wire;
    // Both halves run counter-clockwise, so the first goes from the right end over the top to the
    // left end and the second returns underneath. The end of one is the start of the other, and
    // together they close the circle.
    tPoint from, to;
  } halves[] = {{first.get(), tPoint(x + r, y), tPoint(x - r, y)},
                {second.get(), tPoint(x - r, y), tPoint(x + r, y)}};
  for (const auto& half : halves) {
    ASSERT_TRUE(half.wire);
    EXPECT_EQ(half.wire->OneEnd(), half.from);
    EXPECT_EQ(half.wire->OtherEnd(), half.to);
    // The stored curve counts millionths of a degree, so 180 degrees read 180000000.
    EXPECT_EQ(half.wire->curve, 180000000) << "counter-clockwise";
    EXPECT_EQ(half.wire->width, circle->GetWidth());
    EXPECT_EQ(half.wire->layer, circle->GetLayer());
    EXPECT_EQ(half.wire->style, 0);
    EXPECT_EQ(half.wire->cap, 1);
    // The halves name the board as their parent without being among its children, as the count of
    // wires at the end shows. They stay owned by the two unique pointers.
    EXPECT_EQ(half.wire->Parent(), board.Board());
    double cx, cy;
    half.wire->GetArcCenter(cx, cy);
    EXPECT_NEAR(cx, x, 1e-6);
    EXPECT_NEAR(cy, y, 1e-6);
  }
  EXPECT_TRUE(board.Objects(board.Board()->GetChildren(), "Wire").size() == 5)
      << "not inserted: the outline and silk";
}

TEST(ObstaclePolygons, ViolatesObstacleWithFourUnitsToSpare)
{
  const auto wire = Wire(0, 0, 1000, 0, 20);
  cObstructionPolygon obstacle;
  // The obstacle holds a bare pointer, so the wire has to outlive it. Its polygon would use the
  // full clearance of 40, while the violation test takes 4 off it.
  obstacle.object = wire.get();
  obstacle.clearance = 40;
  obstacle.layer = 1;
  obstacle.mode = 1;
  // The outline for the test reaches 10 + 36 = 46 from the centre line, its corners cut
  // from (-46, 20) to (-20, 46); the polygon itself reaches 50.
  const struct {
    const char* what;
    tLineString line;
    bool violates;
  } cases[] = {
      {"crossing", MakeLine({{500, -200}, {500, 200}}), true},
      {"along the polygon's own boundary", MakeLine({{0, 50}, {1000, 50}}), false},
      {"just inside the polygon", MakeLine({{0, 47}, {1000, 47}}), false},
      {"inside the reduced outline", MakeLine({{0, 45}, {1000, 45}}), true},
      {"apart", MakeLine({{0, 500}, {1000, 500}}), false},
  };
  // The limit is the 46 of the comment above: the line at 47 passes although it lies inside the
  // polygon that reaches 50, and the line at 45 violates. A path laid along the polygon's boundary
  // thus keeps 4 units in hand against rounding.
  for (const auto& c : cases)
    EXPECT_EQ(ViolatesObstacle(c.line, obstacle), c.violates) << c.what;
  // Outline kind 0 tests the extent box: the corner of the box counts, the band's cut
  // corner would not.
  const tLineString corner = MakeLine({{-44, 30}, {-30, 44}});
  EXPECT_FALSE(ViolatesObstacle(corner, obstacle));
  obstacle.mode = 0;
  EXPECT_TRUE(ViolatesObstacle(corner, obstacle));
  const auto pad = Pad(1);
  obstacle.object = pad.get();
  obstacle.layer = 20;
  obstacle.mode = 1;
  EXPECT_FALSE(ViolatesObstacle(MakeLine({{0, 0}, {1, 1}}), obstacle)) << "no outline, no violation";
}

} // namespace ContourMakerTest
