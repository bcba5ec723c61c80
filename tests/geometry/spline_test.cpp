#include "contour_fixture.h"
#include "geometry/shapes.h"
#include "geometry/spline.h"
#include "model/o_wire.h"

#include <boost/geometry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

struct tTestSpline {
  tPoint p[4];
};

// Evenly spaced control points on a line: the curve moves at constant speed.
tTestSpline StraightSpline(int32_t length)
{
  return {{{0, 0}, {length / 3, 0}, {2 * length / 3, 0}, {length, 0}}};
}

} // namespace

TEST(SplineFlattening, PieceCountFollowsFirstStepAndWidth)
{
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
  const tTestSpline s = {{{0, 0}, {0, 300}, {300, 300}, {300, 0}}};
  EXPECT_EQ(BezierPoint(s.p, 0), tPoint(0, 0));
  EXPECT_EQ(BezierPoint(s.p, 1), tPoint(300, 0));
  EXPECT_EQ(BezierPoint(s.p, 0.5), tPoint(150, 225));
  EXPECT_EQ(BezierPoint(s.p, 0.25), tPoint(47, 169));  // 46.875 and 168.75 rounded

  std::vector<tPoint> points{{9, 9}};
  GetSplinePoints(s.p, 0, nullptr, points);
  EXPECT_TRUE(points.empty());
  GetSplinePoints(s.p, 1, nullptr, points);
  EXPECT_EQ(points, (std::vector<tPoint>{{0, 0}, {300, 0}}));
  GetSplinePoints(s.p, 4, nullptr, points);
  EXPECT_EQ(points, (std::vector<tPoint>{{0, 0}, {47, 169}, {150, 225}, {253, 169}, {300, 0}}));
  const cTransformation turn(cRotation(1024), 1000, 0);
  GetSplinePoints(s.p, 2, &turn, points);
  EXPECT_EQ(points, (std::vector<tPoint>{{1000, 0}, {775, 150}, {1000, 300}}));
}

TEST(SplineFlattening, WiresAlongTheSpline)
{
  const tTestSpline curve = {{{0, 0}, {0, 300000}, {300000, 300000}, {300000, 0}}};
  std::vector<oWire*> wires{nullptr};
  MakeSplineWires(curve.p, 8000, 21, wires);
  std::vector<tPoint> points;
  GetSplinePoints(curve.p, GetSplineSegmentCount(curve.p, 8000), nullptr, points);
  ASSERT_EQ(wires.size(), points.size() - 1);
  for (size_t i = 0; i < wires.size(); ++i) {
    EXPECT_EQ(wires[i]->GetEndPoint(false), points[i]);
    EXPECT_EQ(wires[i]->GetEndPoint(true), points[i + 1]);
    EXPECT_EQ(wires[i]->width, 8000);
    EXPECT_EQ(wires[i]->GetLayer(), 21);
    EXPECT_EQ(wires[i]->style, 0);
    EXPECT_EQ(wires[i]->curve, 0);
    delete wires[i];
  }
  // Pieces whose ends round to the same point are left out; a dot gives no wire.
  const tTestSpline tiny = {{{0, 0}, {0, 0}, {3, 0}, {3, 0}}};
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
  int32_t minY = 0, maxY = 0, minX = 0, maxX = 0;
  for (const tPoint& p : points) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
  }
  EXPECT_NEAR(maxY, 4064, 5);
  EXPECT_NEAR(minY, -4064, 5);
  EXPECT_NEAR(minX, -4064, 5);
  EXPECT_NEAR(maxX, 1280000 + 4064, 5);

  // Width plus twice the clearance, as a counter-clockwise polygon contour.
  tContourList contour;
  ASSERT_TRUE(GetSplineOutlineContour(s.p, 20000, 5000, contour, nullptr));
  EXPECT_EQ(contour->GetFlags(), 3);
  EXPECT_FALSE(contour->IsClockwise());
  EXPECT_TRUE(contour->Next()->IsTerminator());
  EXPECT_NEAR(contour->GetBoundingBox().top, 15000, 5);
  EXPECT_TRUE(contour->ContainsPoint(640000, 14990, 0, true));

  // Through a transformation.
  const cTransformation shift(cRotation(0), 0, 50000);
  ASSERT_TRUE(GetSplineOutlineContour(s.p, 20000, 0, contour, &shift));
  EXPECT_NEAR(contour->GetBoundingBox().bottom, 40000, 5);

  // Coinciding control points give no outline.
  const tTestSpline dot = {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}};
  EXPECT_FALSE(GetSplineOutlineContour(dot.p, 20000, 0, contour, nullptr));
  EXPECT_EQ(contour, nullptr);

  // The member form writes into the caller's block only when the outline fits.
  tContourList block(NewContour(2000, 2));
  EXPECT_EQ(block->SetSplineOutline(s.p, 20000, -1, 2000), block.get());
  EXPECT_GT(block->GetCount(), 8);
  EXPECT_EQ(block->GetFlags(), 3);
  tContourList small(NewContour(4, 2));
  small->SetSplineOutline(s.p, 20000, -1, 6);
  EXPECT_TRUE(small->IsTerminator());
}

TEST(SplineFlattening, UnionOffsetAndPaths)
{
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
  const double expected = 12.0 * mm * 12 * mm - (4 - M_PI) * double(mm) * mm;
  EXPECT_NEAR(std::fabs(ContourListArea(offset.get(), false)), expected, expected * 1e-4);
  // An offset without result gives a copy of the input.
  tContourList none(NewContour(0));
  tContourList same = OffsetContour(none.get(), 1000);
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->IsTerminator());
}

TEST(SplineFlattening, ContoursToMultiPolygon)
{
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
  circle->SetCircleShape(0, 0, 640000);
  std::unique_ptr<tBgMultiPolygon> disc(ContoursToMultiPolygon(circle.get(), true));
  ASSERT_EQ(disc->size(), 1u);
  EXPECT_NEAR(boost::geometry::area(*disc), M_PI * 320000.0 * 320000, 0.002 * M_PI * 320000.0 * 320000);
  tContourList line(NewContour(4));
  line->SetLineShape(0, 0, 320000, 0, 64000);
  std::unique_ptr<tBgMultiPolygon> stroke(ContoursToMultiPolygon(line.get(), true));
  ASSERT_EQ(stroke->size(), 1u);
  const double strokeArea = 320000.0 * 64000 + M_PI * 32000.0 * 32000;
  EXPECT_NEAR(boost::geometry::area(*stroke), strokeArea, 0.002 * strokeArea);
}
