/*
 * Checks how contours are widened by a pen and how runs of polygon points are turned back into
 * arcs. A wrapper is built on a contour list, given its pen width, then told to generate, and only
 * afterwards are its paths or its tree read. The arc tests place points on a known circle, pass
 * them in with candidate circles, and judge the result by the angle its bulges add up to. The last
 * test compares an indexed circle search with a plain one.
 */
#include "contour_fixture.h"
#include "geometry/polywrapper.h"
#include "geometry/shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Walks counter-clockwise from angle 0 and rounds each vertex to whole units, so the points can
// lie slightly off the true circle. The first point is not repeated at the end.
ClipperLib::Path ArcCirclePath(int64_t cx, int64_t cy, double radius, int vertices)
{
  ClipperLib::Path path;
  for (int i = 0; i < vertices; ++i) {
    const double a = 2 * M_PI * i / vertices;
    path.emplace_back(cx + std::llround(radius * std::cos(a)), cy + std::llround(radius * std::sin(a)));
  }
  return path;
}

} // namespace

TEST(PolygonWrapper, PenWidthGivesTheHalfWidth)
{
  tContourList list = MakeContourList({Square(0, 0, 100)});
  const struct {
    // The lower limit tests the width and not the half: widths up to 1 give a half width of 1,
    // while 1.5 is simply halved to 0.75.
    double width;
    double half;
  } cases[] = {{0.5, 1}, {1, 1}, {0, 1}, {-4, 1}, {1.5, 0.75}, {64000, 32000}};
  for (const auto& c : cases) {
    cPolygonWrapper wrapper(list.get());
    wrapper.SetPenWidth(c.width);
    EXPECT_DOUBLE_EQ(wrapper.GetHalfWidth(), c.half) << c.width;
  }
}

TEST(PolygonWrapper, SquareDrawnWithARoundPen)
{
  const int32_t mm = 320000;
  tContourList list = MakeContourList({Square(0, 0, 10 * mm)});
  for (bool tree : {false, true}) {
    cPolygonWrapper wrapper(list.get());
    wrapper.SetPenWidth(0.2 * mm);
    wrapper.SetOriginY(0);
    ClipperLib::Paths paths;
    if (tree) {
      wrapper.GenerateTree();
      const ClipperLib::PolyTree& result = wrapper.GetTree();
      ASSERT_EQ(result.ChildCount(), 1);
      EXPECT_EQ(result.Childs[0]->ChildCount(), 0);  // no holes
      paths.push_back(result.Childs[0]->Contour);
    } else {
      wrapper.Generate();
      paths = wrapper.GetPaths();
    }
    ASSERT_EQ(paths.size(), 1u) << tree;
    int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
    for (const auto& p : paths[0]) {
      minX = std::min<int64_t>(minX, p.X);
      minY = std::min<int64_t>(minY, p.Y);
      maxX = std::max<int64_t>(maxX, p.X);
      maxY = std::max<int64_t>(maxY, p.Y);
    }
    // Half of the 0.2 mm pen lies outside the square: 0.1 * 320000 = 32000 units on each side, so
    // the bounds run from -32000 to 3232000.
    EXPECT_NEAR(double(minX), -0.1 * mm, 2);
    EXPECT_NEAR(double(minY), -0.1 * mm, 2);
    EXPECT_NEAR(double(maxX), 10.1 * mm, 2);
    EXPECT_NEAR(double(maxY), 10.1 * mm, 2);
    // Near each corner the outline keeps 0.1 mm from the corner: a round corner.
    int nearCorner = 0;
    for (const auto& p : paths[0]) {
      for (int64_t cx : {int64_t(0), int64_t(10 * mm)})
        for (int64_t cy : {int64_t(0), int64_t(10 * mm)}) {
          const bool beyondX = cx == 0 ? p.X < 0 : p.X > cx;
          const bool beyondY = cy == 0 ? p.Y < 0 : p.Y > cy;
          if (beyondX && beyondY) {
            EXPECT_NEAR(std::hypot(double(p.X - cx), double(p.Y - cy)), 0.1 * mm, 330);
            ++nearCorner;
          }
        }
    }
    EXPECT_GE(nearCorner, 8) << tree;
    const double area = std::fabs(ClipperLib::Area(paths[0]));
    // A 10.2 mm square loses r² - πr²/4 at each corner, so the four corners together lose (4 -
    // π)r².
    const double expected = std::pow(10.2 * mm, 2) - (4 - M_PI) * std::pow(0.1 * mm, 2);
    EXPECT_NEAR(area, expected, expected * 1e-4) << tree;
  }
}

TEST(PolygonWrapper, EmptyListGivesEmptyResults)
{
  tContourList empty(NewContour(0));
  cPolygonWrapper wrapper(empty.get());
  wrapper.SetPenWidth(1000);
  wrapper.Generate();
  EXPECT_TRUE(wrapper.GetPaths().empty());
}

TEST(PolygonWrapper, ArcsRecoveredOnKnownCircles)
{
  const int32_t mm = 320000;
  // The radius of 0.5 mm matches a listed circle of size mm, since ArcCircle holds a diameter.
  // Neighbouring vertices are 360 / 64 = 5.625 degrees apart.
  const ClipperLib::Path circle = ArcCirclePath(5 * mm, 2 * mm, 0.5 * mm, 64);
  const struct {
    const char* name;
    std::vector<ArcCircle> circles;
    bool arcs;
  } cases[] = {
      {"matching circle", {{5 * mm, 2 * mm, mm}}, true},
      {"second circle matches", {{0, 0, mm}, {5 * mm, 2 * mm, mm}}, true},
      {"no circle", {}, false},
      {"circle elsewhere", {{0, 0, mm}}, false},
      {"diameter far off", {{5 * mm, 2 * mm, 2 * mm}}, false},
  };
  for (const auto& c : cases) {
    std::vector<ClipperLib::IntPoint> points;
    std::vector<double> bulges;
    PathToArcPolyline(points, bulges, circle, c.circles);
    ASSERT_EQ(points.size(), bulges.size()) << c.name;
    const size_t arcs = size_t(std::count_if(bulges.begin(), bulges.end(), [](double b) { return b != 0; }));
    if (c.arcs) {
      EXPECT_LT(points.size(), 16u) << c.name;
      EXPECT_GE(arcs, 1u) << c.name;
      for (double b : bulges)
        EXPECT_GE(b, 0.0) << c.name;  // counter-clockwise points turn left only
      for (const auto& p : points)
        EXPECT_NE(std::find(circle.begin(), circle.end(), p), circle.end()) << c.name;
      // The arcs and the straight edges left between them go once around.
      double turned = 0;
      // A bulge is the tangent of a quarter of the swept angle, so 4 * atan(b) gives the sweep
      // back. A straight edge adds 0 here and is counted below as one 64th of a turn.
      for (double b : bulges)
        turned += 4 * std::atan(b);
      EXPECT_NEAR(turned + (points.size() - arcs) * (2 * M_PI / 64), 2 * M_PI, 1e-3) << c.name;
    } else {
      EXPECT_EQ(points, circle) << c.name;
      EXPECT_EQ(arcs, 0u) << c.name;
    }
  }
  // Circles below 0.1 mm are never turned into arcs.
  const ClipperLib::Path tiny = ArcCirclePath(0, 0, 0.025 * mm, 64);
  std::vector<ClipperLib::IntPoint> points;
  std::vector<double> bulges;
  // The listed circle fits exactly in centre and diameter (16000 units), so its size alone must
  // keep the points straight.
  PathToArcPolyline(points, bulges, tiny, {{0, 0, int32_t(0.05 * mm)}});
  EXPECT_EQ(points, tiny);
  EXPECT_TRUE(std::all_of(bulges.begin(), bulges.end(), [](double b) { return b == 0; }));
}

TEST(PolygonWrapper, FitArcsTurnsRunsIntoArcs)
{
  // A quarter circle turning one way becomes one arc.
  std::vector<ClipperLib::IntPoint> run;
  // Nine points 11.25 degrees apart, from (0, 0) at 180 degrees to (100000, -100000) at 270
  // degrees.
  for (int i = 0; i <= 8; ++i) {
    const double a = M_PI + i * (M_PI / 2) / 8;
    run.emplace_back(std::llround(100000 + 100000 * std::cos(a)), std::llround(100000 * std::sin(a)));
  }
  std::vector<ClipperLib::IntPoint> points;
  std::vector<double> bulges;
  const ArcCircle circle{100000, 0, 200000};
  FitArcs(points, bulges, run, circle);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], run.front());
  EXPECT_EQ(points[1], run.back());
  // A quarter of the quarter turn: the bulge of a 90 degree arc.
  EXPECT_NEAR(bulges[0], std::tan(M_PI / 8), 1e-4);
  EXPECT_EQ(bulges[1], 0);
  // Three quarters of a turn: no arc passes half a turn, and together they turn as far
  // as the points do.
  std::vector<ClipperLib::IntPoint> longRun;
  for (int i = 0; i <= 24; ++i) {
    const double a = i * (1.5 * M_PI) / 24;
    longRun.emplace_back(std::llround(100000 + 100000 * std::cos(a)), std::llround(100000 * std::sin(a)));
  }
  points.clear();
  bulges.clear();
  FitArcs(points, bulges, longRun, circle);
  ASSERT_EQ(points.size(), bulges.size());
  double turned = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // A bulge of 1 is tan(45 degrees), a sweep of 180 degrees.
    EXPECT_LE(std::fabs(bulges[i]), 1.0 + 1e-9) << i;
    turned += 4 * std::atan(bulges[i]);
  }
  // Each arc brings its own start and end point, so n points mean n / 2 arcs with n / 2 - 1 edges
  // between them. Four points would be two arcs and one edge of 11.25 degrees.
  const double straight = (points.size() / 2 - 1) * (1.5 * M_PI) / 24;  // the edges between the arcs
  EXPECT_NEAR(turned + straight, 1.5 * M_PI, 1e-3);
  EXPECT_EQ(points.front(), longRun.front());
  EXPECT_EQ(points.back(), longRun.back());
  // Short runs and small circles stay straight.
  points.clear();
  bulges.clear();
  FitArcs(points, bulges, {run.begin(), run.begin() + 2}, circle);
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(bulges, (std::vector<double>{0, 0}));
  points.clear();
  bulges.clear();
  // This diameter is one unit below 0.1 mm, which is 32000 units.
  FitArcs(points, bulges, run, {100000, 0, 31999});
  EXPECT_EQ(points, run);
}

// The grid of circles finds for every point the circle that trying each one in list
// order finds: circles of many sizes, concentric and overlapping ones, a few far larger
// than the rest, negative coordinates, and points on, near and off the rims.
TEST(PolygonWrapper, TheCircleIndexFindsTheFirstCircleOfTheList)
{
  const int32_t mm = 320000;
  uint32_t state = 7;
  const auto next = [&state](int64_t range) {
    // The fixed start value makes every run see the same numbers. Unsigned arithmetic wraps by
    // definition, and the shift drops the lowest bits, which repeat soonest in such a generator.
    state = state * 1664525u + 1013904223u;
    return int64_t(state >> 4) % range;
  };
  std::vector<ArcCircle> circles;
  for (int i = 0; i < 400; ++i) {
    const int64_t x = next(20 * mm) - 10 * mm, y = next(20 * mm) - 10 * mm;
    const int32_t diameter = i % 50 == 0 ? int32_t(40 * mm + next(mm)) : int32_t(next(2 * mm));
    circles.push_back({x, y, diameter});
    if (i % 10 == 0)
      circles.push_back({x, y, diameter / 2});  // concentric
  }
  circles.push_back({0, 0, -4 * mm});  // no point lies on a negative rim
  const cArcCircleIndex index(circles);
  int onRims = 0;
  for (int i = 0; i < 20000; ++i) {
    ClipperLib::IntPoint point;
    if (i % 2) {
      // On or within a few micrometres of a rim.
      const ArcCircle& c = circles[size_t(next(int64_t(circles.size())))];
      // Angles go in steps of 0.1 degree, and the radius is off by -10000 to 9999 units, so points
      // fall on both sides of the rim.
      const double angle = next(3600) * M_PI / 1800;
      const double radius = c.diameter / 2.0 + double(next(20000) - 10000);
      point = {c.x + std::llround(radius * std::cos(angle)), c.y + std::llround(radius * std::sin(angle))};
    } else {
      point = {next(30 * mm) - 15 * mm, next(30 * mm) - 15 * mm};
    }
    // The plain search is the reference; both searches give an index into the list, or -1 where no
    // circle is found.
    const int expected = index.FindPlain(point);
    if (expected >= 0)
      ++onRims;
    ASSERT_EQ(index.Find(point), expected) << point.X << " " << point.Y;
  }
  // Agreement on -1 alone would prove little, so more than a quarter of the points must hit a rim.
  EXPECT_GT(onRims, 5000);
  EXPECT_EQ(cArcCircleIndex(std::vector<ArcCircle>()).Find({0, 0}), -1);
}
