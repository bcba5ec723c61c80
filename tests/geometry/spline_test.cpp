/*
 * Turns splines, wires, pads and contours into point lists, outlines and polygons and checks the
 * results against areas and boxes worked out by hand. A spline is first given a piece count, then
 * flattened into points, and from those come wires or a closed outline. The contour tests cover
 * union, offset, subtraction and conversion to Boost polygons. Curved edges are approximated by
 * straight pieces, so their areas are compared with a tolerance, while straight-edged results have
 * to match exactly. Small helpers compute area and bounding box independently of the code under
 * test.
 */
#include "contour_fixture.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "model/o_smd.h"
#include "model/o_wire.h"

#include <boost/geometry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The four control points of a cubic curve; the curve starts at p[0] and ends at p[3].
struct tTestSpline {
  tPoint p[4];
};

// Evenly spaced control points on a line: the curve moves at constant speed.
tTestSpline StraightSpline(int32_t length)
{
  // Integer division cuts the fractions: 1280000 gives 426666 and 853333. The product 2 * length
  // has to fit an int32_t, which holds for the largest length used, 64000000.
  return {{{0, 0}, {length / 3, 0}, {2 * length / 3, 0}, {length, 0}}};
}

// Twice the signed area of a closed point list (positive counter-clockwise, y up).
double SplineTestDoubleArea(const std::vector<tPoint>& points)
{
  // The list has to repeat its first point at the end, since no edge is added from last to first.
  // Products are taken as double because coordinates of 1000000 multiply to 1e12, far beyond 32
  // bits.
  double sum = 0;
  for (size_t i = 1; i < points.size(); ++i)
    sum += double(points[i - 1].x) * points[i].y - double(points[i].x) * points[i - 1].y;
  return sum;
}

// Needs at least one point, as the box starts from the front one.
cBox SplineTestBox(const std::vector<tPoint>& points)
{
  cBox box(points.front().x, points.front().y, points.front().x, points.front().y);
  for (const tPoint& p : points)
    box = cBox(std::min(box.left, p.x), std::min(box.bottom, p.y), std::max(box.right, p.x),
               std::max(box.top, p.y));
  return box;
}

// A positive angle bends counter-clockwise from the first end to the second, a negative one
// clockwise.
struct tTestWire {
  int32_t x1, y1, x2, y2, width;
  double degrees; // 0 for a straight wire
};

} // namespace

TEST(SplineFlattening, PieceCountFollowsFirstStepAndWidth)
{
  // The first step is the distance between the first two control points, a third of the length for
  // a straight spline: 2560000 gives about 853333. In the last three cases that step is zero and
  // the width decides: 128 pieces with one, 64 without. The tiny spline shows that this holds even
  // when the later points differ.
  const struct {
    const char* name;
    tTestSpline spline;
    int32_t width;
    int pieces;
  } cases[] = {
      {"medium step", StraightSpline(1280000), 10000, 64},
      {"long step", StraightSpline(2560000), 10000, 79},
      {"long step, two mil", StraightSpline(2560000), 16256, 79},
      {"long step, wider pen", StraightSpline(2560000), 20000, 64},
      {"long step, very wide", StraightSpline(2560000), 40000, 64},
      {"short step, fine", StraightSpline(64000), 16256, 128},
      {"width above the step", StraightSpline(256000), 6000, 96},
      {"very long", StraightSpline(64000000), 10000, 128},
      {"zero first step with a width", {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 10000, 128},
      {"zero first step without width", {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, 0, 64},
      {"tiny spline with a width", {{{5, 5}, {5, 5}, {6, 5}, {8, 5}}}, 1000, 128},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetSplineSegmentCount(c.spline.p, c.width), c.pieces) << c.name;
}

TEST(SplineFlattening, BezierPointsAndFlattenedPoints)
{
  // At 0.5 the control points weigh 1, 3, 3 and 1 eighths, so x is (3 * 300 + 300) / 8 = 150 and y
  // is (3 * 300 + 3 * 300) / 8 = 225.
  const tTestSpline s = {{{0, 0}, {0, 300}, {300, 300}, {300, 0}}};
  EXPECT_EQ(BezierPoint(s.p, 0), tPoint(0, 0));
  EXPECT_EQ(BezierPoint(s.p, 1), tPoint(300, 0));
  EXPECT_EQ(BezierPoint(s.p, 0.5), tPoint(150, 225));
  EXPECT_EQ(BezierPoint(s.p, 0.25), tPoint(47, 169));  // 46.875 and 168.75 rounded

  // The stray point shows that the list is cleared first, even for zero pieces. Otherwise n pieces
  // give n + 1 points, both ends included.
  std::vector<tPoint> points{{9, 9}};
  GetSplinePoints(s.p, 0, nullptr, points);
  EXPECT_TRUE(points.empty());
  GetSplinePoints(s.p, 1, nullptr, points);
  EXPECT_EQ(points, (std::vector<tPoint>{{0, 0}, {300, 0}}));
  GetSplinePoints(s.p, 4, nullptr, points);
  EXPECT_EQ(points, (std::vector<tPoint>{{0, 0}, {47, 169}, {150, 225}, {253, 169}, {300, 0}}));
  const cTransformation turn(cRotation(1024), 1000, 0);
  // A rotation of 1024 is a quarter turn and comes before the shift: (150, 225) turns to (-225,
  // 150) and moves to (775, 150).
  GetSplinePoints(s.p, 2, &turn, points);
  EXPECT_EQ(points, (std::vector<tPoint>{{1000, 0}, {775, 150}, {1000, 300}}));
}

TEST(SplineFlattening, WiresAlongTheSpline)
{
  const tTestSpline curve = {{{0, 0}, {0, 300000}, {300000, 300000}, {300000, 0}}};
  // The null entry has to be gone after the call, as the size check below expects exactly one wire
  // per piece.
  std::vector<oWire*> wires{nullptr};
  MakeSplineWires(curve.p, 8000, 21, wires);
  std::vector<tPoint> points;
  // Uses the same width as the wires, since the piece count depends on it and the points would not
  // line up otherwise.
  GetSplinePoints(curve.p, GetSplineSegmentCount(curve.p, 8000), nullptr, points);
  ASSERT_EQ(wires.size(), points.size() - 1);
  for (size_t i = 0; i < wires.size(); ++i) {
    EXPECT_EQ(wires[i]->GetEndPoint(false), points[i]);
    EXPECT_EQ(wires[i]->GetEndPoint(true), points[i + 1]);
    EXPECT_EQ(wires[i]->width, 8000);
    EXPECT_EQ(wires[i]->GetLayer(), 21);
    EXPECT_EQ(wires[i]->style, 0);
    EXPECT_EQ(wires[i]->curve, 0);
    // The caller owns the wires and has to delete them before the list is filled again.
    delete wires[i];
  }
  // Pieces whose ends round to the same point are left out; a dot gives no wire.
  const tTestSpline tiny = {{{0, 0}, {0, 0}, {3, 0}, {3, 0}}};
  // The rounded points can only be x = 0, 1, 2 and 3, so three wires remain however many pieces
  // were computed. The list still holds the pointers deleted above, and the count shows that they
  // are replaced.
  MakeSplineWires(tiny.p, 1000, 1, wires);
  EXPECT_EQ(wires.size(), 3u);
  for (oWire* wire : wires) {
    EXPECT_NE(wire->GetEndPoint(false), wire->GetEndPoint(true));
    delete wire;
  }
  const tTestSpline dot = {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}};
  MakeSplineWires(dot.p, 1000, 1, wires);
  EXPECT_TRUE(wires.empty());
}

TEST(SplineFlattening, OutlineOfAThickSpline)
{
  const tTestSpline s = StraightSpline(1280000);
  std::vector<tPoint> points;
  // Width 0 still draws with a one-mil pen.
  ASSERT_TRUE(GetSplineOutline(s.p, 0, 0, points, nullptr));
  EXPECT_EQ(points.front(), points.back());
  // Starting from 0 is fine here because the outline surrounds the origin, where the spline
  // begins.
  int32_t minY = 0, maxY = 0, minX = 0, maxX = 0;
  for (const tPoint& p : points) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  // A mil is 8128 units, so the pen reaches 4064 to either side. Its round ends add the same
  // amount beyond both ends of the spline.
  EXPECT_NEAR(maxY, 4064, 5);
  EXPECT_NEAR(minY, -4064, 5);
  EXPECT_NEAR(minX, -4064, 5);
  EXPECT_NEAR(maxX, 1280000 + 4064, 5);

  // Width plus twice the clearance, as a counter-clockwise polygon contour.
  tContourList contour;
  // The pen is 20000 + 2 * 5000 = 30000 wide, which puts the upper edge at 15000. The point tested
  // below at 14990 lies just within it.
  ASSERT_TRUE(GetSplineOutlineContour(s.p, 20000, 5000, contour, nullptr));
  EXPECT_EQ(contour->GetFlags(), 3);
  EXPECT_FALSE(contour->IsClockwise());
  EXPECT_TRUE(contour->Next()->IsTerminator());
  EXPECT_NEAR(contour->GetBoundingBox().top, 15000, 5);
  EXPECT_TRUE(contour->ContainsPoint(640000, 14990, 0, true));

  // Through a transformation.
  const cTransformation shift(cRotation(0), 0, 50000);
  // The spline now runs along y = 50000, and half the width of 20000 puts the lower edge at 40000.
  ASSERT_TRUE(GetSplineOutlineContour(s.p, 20000, 0, contour, &shift));
  EXPECT_NEAR(contour->GetBoundingBox().bottom, 40000, 5);

  // Coinciding control points give no outline.
  const tTestSpline dot = {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}};
  // The contour still holds the previous outline here; a failed call must clear it so that no
  // caller goes on with old data.
  EXPECT_FALSE(GetSplineOutlineContour(dot.p, 20000, 0, contour, nullptr));
  EXPECT_EQ(contour, nullptr);

  // The member form writes into the caller's block only when the outline fits.
  tContourList block(NewContour(2000, 2));
  EXPECT_EQ(block->SetSplineOutline(s.p, 20000, -1, 2000), block.get());
  EXPECT_GT(block->GetCount(), 8);
  EXPECT_EQ(block->GetFlags(), 3);
  tContourList small(NewContour(4, 2));
  // The outline has more than 8 points, as the block above shows, and can't fit a limit of 6. The
  // block then stays an empty list and is not filled in part.
  small->SetSplineOutline(s.p, 20000, -1, 6);
  EXPECT_TRUE(small->IsTerminator());
}

// Follows contours through Clipper: union, outline, path and offset.
TEST(SplineFlattening, UnionOffsetAndPaths)
{
  // Two squares of 10000 overlap in a 50 by 50 corner, so their union measures 20000 - 2500 =
  // 17500. Its outline has 8 corners and repeats the first point, which makes 9 points.
  tContourList squares = MakeContourList({Square(0, 0, 100), Square(50, 50, 100)});
  std::vector<const cContour*> lists{squares.get()};
  tContourList united = UniteContours(lists);
  ASSERT_FALSE(united->IsTerminator());
  EXPECT_TRUE(united->Next()->IsTerminator());
  EXPECT_DOUBLE_EQ(std::fabs(ContourListArea(united.get(), false)), 17500);

  std::vector<tPoint> points;
  ASSERT_TRUE(MakeContourOutline(lists, true, points));
  EXPECT_EQ(points.front(), points.back());
  EXPECT_EQ(points.size(), 9u);
  tContourList ring = MakeContourList({Square(0, 0, 300), Square(100, 100, 100)});
  std::vector<tPoint> inner;
  // Two filled squares, one inside the other: the union is the big one only.
  EXPECT_FALSE(MakeContourOutline({ring.get()}, false, inner));

  ClipperLib::Path path;
  // The list holds two squares but the path has four points, so only the first contour is taken,
  // without a repeated closing point.
  ContourToPath(squares.get(), path);
  EXPECT_EQ(path.size(), 4u);
  EXPECT_GT(ClipperLib::Area(path), 0);

  const int32_t mm = 320000;
  tContourList square = MakeContourList({Square(0, 0, 10 * mm)});
  tContourList offset = OffsetContour(square.get(), mm);
  ASSERT_TRUE(offset);
  const cBox box = offset->GetBoundingBox();
  EXPECT_NEAR(box.left, -mm, 2);
  EXPECT_NEAR(box.top, 11 * mm, 2);
  // Growing a 10 mm square by 1 mm gives a side of 12 mm. The round corners cost a 2 mm square
  // less a disc of 1 mm radius, which is (4 - pi) square millimetres.
  const double expected = 12.0 * mm * 12 * mm - (4 - M_PI) * double(mm) * mm;
  EXPECT_NEAR(std::fabs(ContourListArea(offset.get(), false)), expected, expected * 1e-4);
  // An offset without result gives a copy of the input.
  tContourList none(NewContour(0));
  // NewContour(0) holds nothing but the terminator, so the copy has to be empty too, and not null.
  tContourList same = OffsetContour(none.get(), 1000);
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->IsTerminator());
}

TEST(SplineFlattening, ContoursToMultiPolygon)
{
  // Contours are united whatever their direction: the opposite square inside the big one cuts no
  // hole, so the area remains 10000 and there are no inner rings.
  const struct {
    const char* name;
    std::vector<tTestContour> contours;
    size_t polygons;
    double area;
  } cases[] = {
      {"overlapping squares", {Square(0, 0, 100), Square(50, 50, 100)}, 1, 17500},
      {"square and a hole inside", {Square(0, 0, 100), {{{20, 20}, {80, 20}, {80, 80}, {20, 80}}}}, 1, 10000},
      {"apart", {Square(0, 0, 100), Square(500, 0, 100)}, 2, 20000},
      {"counter-clockwise alone", {{{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}}, 1, 10000},
  };
  for (const auto& c : cases) {
    tContourList list = MakeContourList(c.contours);
    // The function hands over a new object, so the unique_ptr has to take it.
    std::unique_ptr<tBgMultiPolygon> result(ContoursToMultiPolygon(list.get(), false));
    ASSERT_EQ(result->size(), c.polygons) << c.name;
    EXPECT_DOUBLE_EQ(boost::geometry::area(*result), c.area) << c.name;
    for (const auto& polygon : *result)
      EXPECT_TRUE(polygon.inners().empty()) << c.name;
  }
  tContourList empty(NewContour(0));
  std::unique_ptr<tBgMultiPolygon> none(ContoursToMultiPolygon(empty.get(), true));
  EXPECT_TRUE(none->empty());
  // Compact shapes are expanded into their outlines when asked.
  tContourList circle(NewContour(4));
  // The size is a diameter: 640000 gives the radius of 320000 used for the expected area.
  circle->SetCircleShape(0, 0, 640000);
  std::unique_ptr<tBgMultiPolygon> disc(ContoursToMultiPolygon(circle.get(), true));
  ASSERT_EQ(disc->size(), 1u);
  EXPECT_NEAR(boost::geometry::area(*disc), M_PI * 320000.0 * 320000, 0.002 * M_PI * 320000.0 * 320000);
  tContourList line(NewContour(4));
  line->SetLineShape(0, 0, 320000, 0, 64000);
  std::unique_ptr<tBgMultiPolygon> stroke(ContoursToMultiPolygon(line.get(), true));
  ASSERT_EQ(stroke->size(), 1u);
  // The stroke is a rectangle of length by width plus two half discs, together one disc of radius
  // 32000.
  const double strokeArea = 320000.0 * 64000 + M_PI * 32000.0 * 32000;
  EXPECT_NEAR(boost::geometry::area(*stroke), strokeArea, 0.002 * strokeArea);
}

// Builds outlines around straight and curved wires. The outline grows by half the wire width on
// each side and gets round ends.
TEST(SplineFlattening, WireOutlines)
{
  const double pi = M_PI;
  const double capDisc = pi * 50000.0 * 50000; // both round ends of a 100000-wide wire
  const std::vector<tTestWire> ring = {{0, 0, 1000000, 0, 100000, 0},
                                       {1000000, 0, 1000000, 1000000, 100000, 0},
                                       {1000000, 1000000, 0, 1000000, 100000, 0},
                                       {0, 1000000, 0, 0, 100000, 0}};
  // The value 10000 widens the wire to 120000 and its end radius to 60000. The arc band is as long
  // as the half circle, pi * 1e6, times the width. Crossing wires share a 100000 by 100000 square
  // that counts once, hence the 1e10 taken off. For the ring, sides of 1000000 between centre
  // lines give 1100000 outside and 900000 inside.
  const struct {
    const char* name;
    std::vector<tTestWire> wires;
    bool largest;
    std::vector<int32_t> extensions; // empty: none given
    double area;
    cBox box; // within 1% of the wire width
  } cases[] = {
      {"straight wire", {{0, 0, 1000000, 0, 100000, 0}}, true, {}, 1e11 + capDisc,
       cBox(-50000, -50000, 1050000, 50000)},
      {"straight wire grown by its value", {{0, 0, 1000000, 0, 100000, 0}}, true, {10000},
       1.2e11 + pi * 60000.0 * 60000, cBox(-60000, -60000, 1060000, 60000)},
      // A half ring of radius 1000000 about the origin, above the x axis.
      {"arc band", {{1000000, 0, -1000000, 0, 100000, 180}}, true, {}, pi * 1e6 * 1e5 + capDisc,
       cBox(-1050000, -50000, 1050000, 1050000)},
      {"clockwise arc band", {{-1000000, 0, 1000000, 0, 100000, -180}}, true, {}, pi * 1e6 * 1e5 + capDisc,
       cBox(-1050000, -50000, 1050000, 1050000)},
      {"two crossing wires united",
       {{-500000, 0, 500000, 0, 100000, 0}, {0, -500000, 0, 500000, 100000, 0}}, true, {},
       2 * (1e11 + capDisc) - 1e10, cBox(-550000, -550000, 550000, 550000)},
      // The outer boundary alone: a square with rounded corners, hole not counted.
      {"ring of four wires, outside", ring, true, {}, 1.1e6 * 1.1e6 - (4 - pi) * 50000.0 * 50000,
       cBox(-50000, -50000, 1050000, 1050000)},
      {"ring of four wires, inner boundary", ring, false, {}, 0.9e6 * 0.9e6,
       cBox(50000, 50000, 950000, 950000)},
  };
  for (const auto& c : cases) {
    // The size is fixed before the loop because objects keeps pointers to the elements; a vector
    // that grew would leave them dangling.
    std::vector<oWire> wires(c.wires.size());
    std::vector<const oAny*> objects;
    for (size_t i = 0; i < c.wires.size(); ++i) {
      const tTestWire& w = c.wires[i];
      wires[i].SetWithCurve(w.x1, w.y1, w.x2, w.y2, w.width, 1, 0, w.degrees, true);
      objects.push_back(&wires[i]);
    }
    std::vector<tPoint> points{{7, 7}};
    ASSERT_TRUE(MakeWireOutline(objects, c.largest, points, c.extensions.empty() ? nullptr : &c.extensions))
        << c.name;
    // The outline is appended after what the list held.
    ASSERT_EQ(points.front(), tPoint(7, 7)) << c.name;
    // The marker has to go before the area is computed, or the list would no longer be closed.
    points.erase(points.begin());
    ASSERT_GT(points.size(), 4u) << c.name;
    EXPECT_EQ(points.front(), points.back()) << c.name;
    const double area = SplineTestDoubleArea(points) / 2;
    // Counter-clockwise; curves are polygonised outside the true edge, holes keep their
    // straight sides.
    EXPECT_GT(area, 0) << c.name;
    EXPECT_NEAR(area, c.area, c.area * 0.004) << c.name;
    const cBox box = SplineTestBox(points);
    EXPECT_NEAR(box.left, c.box.left, 1000) << c.name;
    EXPECT_NEAR(box.bottom, c.box.bottom, 1000) << c.name;
    EXPECT_NEAR(box.right, c.box.right, 1000) << c.name;
    EXPECT_NEAR(box.top, c.box.top, 1000) << c.name;
  }
}

// Compares two independent ways to draw the same slanted wire, so a shared formula in the
// expectation can't hide an error.
TEST(SplineFlattening, WireOutlineAgreesWithItsRoundedLine)
{
  oWire wire;
  wire.Set(0, 0, 1000000, 300000, 80000, 1, 0);
  std::vector<tPoint> points;
  ASSERT_TRUE(MakeWireOutline({&wire}, true, points));
  tContourList line(NewContour(1000, 2));
  line->SetRoundedLine(0, 0, 1000000, 300000, 80000, tmFine);
  const double lineArea = std::fabs(ContourListArea(line.get(), false));
  EXPECT_NEAR(SplineTestDoubleArea(points) / 2, lineArea, lineArea * 1e-5);
}

TEST(SplineFlattening, WireOutlineTakesOtherObjectsAndRejectsBadValues)
{
  // The pad reaches from -100000 to 100000 and hides the wire's first end. What remains is 900000
  // by 100000, or 9e10, plus half an end disc. The bottom at -100000 can only come from the pad,
  // as the wire alone ends at -50000.
  oWire wire;
  wire.Set(0, 0, 1000000, 0, 100000, 1, 0);
  oSmd pad; // a square pad on the bottom layer around the wire's first end
  pad.Set(0, 0, 200000, 200000, 16, 0, cRotation(0), QStringLiteral("1"), false, false, false);
  std::vector<tPoint> points;
  ASSERT_TRUE(MakeWireOutline({&wire, &pad}, true, points));
  // The pad plus the part of the wire and its far end outside it.
  const double expected = 4e10 + 9e10 + M_PI * 50000.0 * 50000 / 2;
  EXPECT_NEAR(SplineTestDoubleArea(points) / 2, expected, expected * 0.002);
  EXPECT_EQ(SplineTestBox(points).bottom, -100000);

  const struct {
    const char* name;
    std::vector<int32_t> values;
  } wrong[] = {{"none for two objects", {}}, {"one for two objects", {0}}, {"three for two objects", {0, 0, 0}}};
  // When values are given there has to be exactly one per object. The call refuses a wrong count
  // before it adds points, so the caller's list is unchanged.
  for (const auto& c : wrong) {
    std::vector<tPoint> none{{1, 2}};
    EXPECT_FALSE(MakeWireOutline({&wire, &pad}, true, none, &c.values)) << c.name;
    EXPECT_EQ(none, (std::vector<tPoint>{{1, 2}})) << c.name;
  }
  std::vector<tPoint> none;
  EXPECT_FALSE(MakeWireOutline({}, true, none));
  // A single wire has no inner boundary.
  EXPECT_FALSE(MakeWireOutline({&wire}, false, none));
  EXPECT_TRUE(none.empty());
}

// Areas are united, then the cuts are taken away. The result is a list in which outer contours and
// holes differ by flag and direction.
TEST(SplineFlattening, SubtractionKeepsOrientationPolygonsAndHoles)
{
  struct Case {
    const char* what;
    std::vector<tTestContour> areas, cuts;
    int polygons, contours;
    double area;
  };
  const tTestContour big = Square(0, 0, 300), small = Square(100, 100, 100);
  // The strip from y 100 to 200 takes 300 * 100 from the area of 90000, which leaves 60000 in two
  // pieces. A cut fully inside leaves one polygon of two contours, its outline and the hole.
  const Case cases[] = {
      {"cut in the middle: a hole", {big}, {small}, 1, 2, 80000},
      {"cut across: two pieces", {big}, {{{{-10, 100}, {310, 100}, {310, 200}, {-10, 200}}}}, 2, 2, 60000},
      {"overlapping areas unite first", {Square(0, 0, 100), Square(50, 0, 100)}, {}, 1, 1, 15000},
      {"cut covers all", {small}, {big}, 0, 0, 0},
      {"no cut", {small}, {}, 1, 1, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tContourList areas = MakeContourList(c.areas);
    // Without cuts the call still gets one list, which holds only the terminator.
    tContourList cuts = c.cuts.empty() ? tContourList(NewContour(0)) : MakeContourList(c.cuts);
    tContourList rest = SubtractContours({areas.get()}, {cuts.get()});
    ASSERT_TRUE(rest);
    int polygons = 0, contours = 0;
    for (const cContour* k = rest.get(); !k->IsTerminator(); k = k->Next()) {
      ++contours;
      // The flag marks the start of a polygon, that is its outer contour, which runs clockwise;
      // holes run the other way and belong to the polygon before them.
      const bool outer = k->GetFlags() & cContour::PolygonStart;
      polygons += outer;
      EXPECT_EQ(k->GetPoint(0), k->GetPoint(k->GetCount() - 1)); // closed
      EXPECT_EQ(k->IsClockwise(), outer);
    }
    EXPECT_EQ(polygons, c.polygons);
    EXPECT_EQ(contours, c.contours);
    // Holes subtract: the signed sum over the polygons is the remaining area.
    double signedArea = 0;
    // The area is taken per contour: if it covered the rest of the list as well, the two pieces of
    // 30000 would add up to 90000.
    for (const cContour* k = rest.get(); !k->IsTerminator(); k = k->Next())
      signedArea += std::fabs(ContourListArea(k, false)) * ((k->GetFlags() & cContour::PolygonStart) ? 1 : -1);
    EXPECT_DOUBLE_EQ(signedArea, c.area);
  }
}

// Cuts two crossing bars, 100 wide and longer than the square, out of its middle. Four corner
// pieces remain at any of these angles.
TEST(SplineFlattening, CrossCutTurnsWithTheRotation)
{
  tContourList area = MakeContourList({Square(-1000, -1000, 2000)});
  struct Case {
    uint16_t rotation;
    tPoint kept, cut;
  };
  // Unrotated, the bars follow the axes, so (500, 0) is cut and (500, 500) kept; at 45 degrees the
  // two swap. A quarter turn maps the cross onto itself.
  const Case cases[] = {
      {0, {500, 500}, {500, 0}},
      {512, {500, 0}, {500, 500}}, // 45 degrees: the bars lie on the diagonals
      {1024, {500, 500}, {0, -500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    tContourList rest = CutCross(area.get(), 0, 0, 100, 100000, cRotation(c.rotation));
    ASSERT_TRUE(rest);
    int pieces = 0;
    // Collected over the pieces, because the kept point lies in one of the four and the cut point
    // must lie in none.
    bool kept = false, cut = false;
    for (const cContour* k = rest.get(); !k->IsTerminator(); k = k->Next()) {
      ++pieces;
      kept |= k->ContainsPoint(c.kept.x, c.kept.y, 0, false);
      cut |= k->ContainsPoint(c.cut.x, c.cut.y, 0, false);
    }
    EXPECT_EQ(pieces, 4);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(cut);
  }
}
