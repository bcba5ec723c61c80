/*
 * Checks the questions asked of finished contours: area, orientation, containment, distance and
 * overlap. The lists are built with the fixture helpers and are only read once they are set up.
 * Where a result must not depend on direction, starting point or the order of the two operands,
 * the same case is run again with that changed. The modes and flags passed along decide which
 * contours of a list take part and how points on an edge count, so the tables pair the same
 * geometry with different settings.
 */
#include "contour_fixture.h"
#include "geometry/contour.h"

#include <gtest/gtest.h>

namespace {

// The block holds a header and three points: both ends and the width.
tContourList LineShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width)
{
  tContourList list(NewContour(4));
  list->SetLineShape(x1, y1, x2, y2, width);
  return list;
}

// Takes over the list, reverses it in place and returns the same block, so the square helper can
// also serve for counter-clockwise input.
tContourList Reversed(tContourList list)
{
  list->Reverse();
  return list;
}

} // namespace

TEST(ContourArea, AreasWhateverTheOrientation)
{
  const tContourList square = MakeContourList({Square(0, 0, 10)});
  const tContourList backwards = Reversed(MakeContourList({Square(0, 0, 10)}));
  // The areas are added without regard to nesting: 100 for the outer square and 16 for the inner
  // one make 116, not 84.
  const tContourList nested = MakeContourList({Square(0, 0, 10), Square(2, 2, 4)});
  const tContourList triangle = MakeContourList({{{{0, 0}, {10, 0}, {0, 5}}}});
  // The side is 1.2e9, which still fits 32 bits, but its square of 1.44e18 does not, so the sum
  // has to be formed in a wider type.
  const tContourList big = MakeContourList({Square(-600000000, -600000000, 1200000000)});
  tContourList empty(NewContour(0));
  const struct {
    const char* name;
    const cContour* list;
    bool all;
    double area;
  } cases[] = {
      {"clockwise square", square.get(), false, 100},
      {"counter-clockwise square", backwards.get(), false, 100},
      {"first of nested", nested.get(), false, 100},
      {"nested, all added", nested.get(), true, 116},
      {"triangle", triangle.get(), false, 25},
      {"whole drawing area", big.get(), false, 1.44e18},
      {"empty", empty.get(), true, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ContourListArea(c.list, c.all), c.area) << c.name;
}

// Clockwise is meant with y pointing up. In the concave case the outline turns left at (5, 3) and
// right everywhere else, so the turn at one arbitrary vertex does not tell the orientation.
TEST(ContourOrientation, ClockwiseTests)
{
  const struct {
    const char* name;
    tTestContour contour;
    bool clockwise;
  } cases[] = {
      {"square", Square(0, 0, 10), true},
      {"square reversed", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, false},
      // The leftmost vertex sits in the middle of a straight side: the turns of the
      // whole contour decide.
      {"straight leftmost corner", {{{0, 5}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}, true},
      {"straight leftmost corner reversed", {{{0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}}, false},
      {"concave", {{{0, 0}, {0, 10}, {5, 3}, {10, 10}, {10, 0}}}, true},
  };
  for (const auto& c : cases) {
    const tContourList list = MakeContourList({c.contour});
    EXPECT_EQ(list->IsClockwise(), c.clockwise) << c.name;
  }
}

TEST(ContourContainment, PointsOnVerticesAndEdgesTakeTheBoundaryResult)
{
  const tContourList square = MakeContourList({Square(0, 0, 10)});
  const tContourList backwards = Reversed(MakeContourList({Square(0, 0, 10)}));
  // A contour that starts in the middle of a vertical run.
  const tContourList runStart = MakeContourList({{{{0, 5}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}});
  const tContourList diamond = MakeContourList({{{{5, 0}, {10, 5}, {5, 10}, {0, 5}}}});
  // The slanted edge rises by 3 over 10. At x 7 its height of 2.1 is truncated to 2, so y 1 is
  // below it and inside.
  const tContourList sliver = MakeContourList({{{{0, 0}, {10, 0}, {10, 3}}}});
  enum { Out, In, Edge };
  const struct {
    const char* name;
    tPoint p;
    int where;
  } squareCases[] = {
      {"centre", {5, 5}, In},
      {"vertex", {0, 0}, Edge},
      {"far vertex", {10, 10}, Edge},
      {"vertical edge", {10, 5}, Edge},
      {"left edge", {0, 5}, Edge},
      {"horizontal edge", {5, 10}, Edge},
      {"bottom edge", {5, 0}, Edge},
      {"outside right", {11, 5}, Out},
      {"above a vertical edge", {10, 15}, Out},
      {"below a vertical edge", {10, -5}, Out},
      {"on the bottom line, outside", {-5, 0}, Out},
      {"below", {5, -1}, Out},
      {"above", {5, 11}, Out},
  };
  // The same square three times: clockwise, counter-clockwise, and starting in the middle of a
  // side. The answers must be equal for all of them.
  const cContour* squares[] = {square.get(), backwards.get(), runStart.get()};
  for (const cContour* list : squares) {
    for (const auto& c : squareCases) {
      for (bool onBoundary : {false, true}) {
        // The last argument of ContainsPoint is the answer for points on the outline. Running both
        // values also shows that it has no influence on points clearly inside or outside.
        const bool expected = c.where == Edge ? onBoundary : c.where == In;
        EXPECT_EQ(list->ContainsPoint(c.p.x, c.p.y, 0, onBoundary), expected)
            << c.name << " boundary " << onBoundary;
      }
    }
  }
  const struct {
    const char* name;
    const cContour* list;
    tPoint p;
    int where;
  } cases[] = {
      // The ray down from the point passes through the bottom vertex: one crossing.
      {"diamond centre", diamond.get(), {5, 5}, In},
      {"diamond under the bottom vertex", diamond.get(), {5, -1}, Out},
      {"diamond above the top vertex", diamond.get(), {5, 20}, Out},
      {"diamond slanted edge", diamond.get(), {7, 2}, Edge},
      {"diamond right of an edge", diamond.get(), {8, 2}, Out},
      // The edge's height at the point's x, truncated, decides: 1.5 counts as 1.
      {"sliver within a unit of the edge", sliver.get(), {5, 1}, Edge},
      {"sliver below the edge", sliver.get(), {7, 1}, In},
      {"sliver above the edge", sliver.get(), {5, 2}, Out},
  };
  for (const auto& c : cases) {
    for (bool onBoundary : {false, true}) {
      const bool expected = c.where == Edge ? onBoundary : c.where == In;
      EXPECT_EQ(c.list->ContainsPoint(c.p.x, c.p.y, 0, onBoundary), expected) << c.name;
    }
  }
}

TEST(ContourContainment, GroupingModesSelectTheContours)
{
  // Polygon 1: square with a hole; polygon 2: a square far to the right.
  const tContourList grouped = MakeContourList(
      {Square(0, 0, 10, 1), {{{3, 3}, {7, 3}, {7, 7}, {3, 7}}}, Square(20, 0, 10, 1)});
  // Mode 0 looks at the first contour only, mode 1 at the first polygon with its holes, and mode 2
  // at all polygons. That is why (5, 5) is inside only in mode 0 and (25, 5) only in mode 2.
  const struct {
    tPoint p;
    int mode;
    bool inside;
  } cases[] = {
      {{5, 5}, 0, true},    // the hole is not looked at
      {{5, 5}, 1, false},   // in the hole
      {{5, 5}, 2, false},
      {{1, 1}, 1, true},
      {{25, 5}, 0, false},  // second polygon
      {{25, 5}, 1, false},
      {{25, 5}, 2, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(grouped->ContainsPoint(c.p.x, c.p.y, c.mode, false), c.inside)
        << c.p.x << "," << c.p.y << " mode " << c.mode;

  const tContourList inner = MakeContourList({Square(2, 2, 3)});
  const tContourList touching = MakeContourList({Square(0, 2, 3)});
  const tContourList sticking = MakeContourList({Square(8, 8, 5)});
  const tContourList outer = MakeContourList({Square(0, 0, 10)});
  EXPECT_TRUE(outer->ContainsContour(inner.get(), false));
  // The inner square shares part of the left side at x 0, so the flag decides whether these
  // outline points count as contained.
  EXPECT_TRUE(outer->ContainsContour(touching.get(), true));
  EXPECT_FALSE(outer->ContainsContour(touching.get(), false));
  // This square reaches to 13, beyond the outer side at 10, so the boundary flag cannot help.
  EXPECT_FALSE(outer->ContainsContour(sticking.get(), true));
}

// With the flag set, a point inside or on an edge gives -1. Without it, an edge point gives 0, and
// an inside point still gives -1 because no edge faces it. So -1 is a marker and must be tested
// before the result is used as a length. Real distances are truncated: one unit off a corner both
// ways is 1.41 and gives 1.
TEST(ContourDistance, ToPoints)
{
  const tContourList square = MakeContourList({Square(0, 0, 10)});
  // The second contour has no start flag and is therefore a hole. A point in it counts as outside
  // and is measured to the hole's edge: from y 45 down to 40 is 5.
  const tContourList holed = MakeContourList({Square(0, 0, 100, 1), {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}}});
  const struct {
    const char* name;
    const cContour* list;
    tPoint p;
    bool insideFlag;
    int32_t distance;
  } cases[] = {
      {"inside", square.get(), {5, 5}, true, -1},
      {"on an edge, inside flag", square.get(), {10, 5}, true, -1},
      {"right of the square", square.get(), {15, 5}, true, 5},
      {"off a corner", square.get(), {13, 14}, true, 5},
      {"off a corner, truncated", square.get(), {11, 11}, true, 1},
      {"in the hole", holed.get(), {50, 45}, true, 5},
      {"outside, facing edges", square.get(), {15, 5}, false, 5},
      {"inside, no edge faces it", square.get(), {5, 5}, false, -1},
      {"on an edge", square.get(), {10, 5}, false, 0},
      {"above", square.get(), {4, 17}, false, 7},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.list->DistanceToPoint(c.p.x, c.p.y, c.insideFlag), c.distance) << c.name;
}

TEST(ContourDistance, BetweenLists)
{
  const tContourList a = MakeContourList({Square(0, 0, 10)});
  const tContourList apart = MakeContourList({Square(15, 0, 10)});
  const tContourList corner = MakeContourList({Square(10, 10, 10)});
  const tContourList diagonal = MakeContourList({Square(13, 14, 10)});
  const tContourList overlapping = MakeContourList({Square(5, 5, 10)});
  // The width is not subtracted: from the square's side at 10 to the centre segment starting at x
  // 20 is 10, although the line is 4 wide.
  const tContourList line = LineShape(20, 5, 30, 5, 4);
  // The nearer square comes second, so the flag changes the answer: 90 to the first contour, 2
  // when all are looked at.
  const tContourList two = MakeContourList({Square(100, 0, 10), Square(12, 0, 2)});
  const struct {
    const char* name;
    const cContour* other;
    bool all;
    int32_t distance;
  } cases[] = {
      {"5 apart", apart.get(), false, 5},
      {"sharing a corner", corner.get(), false, 0},
      {"diagonally apart", diagonal.get(), false, 5},
      {"overlapping", overlapping.get(), false, 0},
      {"line shape: its centre segment", line.get(), false, 10},
      {"first contour only", two.get(), false, 90},
      {"all contours", two.get(), true, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a->DistanceToContour(c.other, c.all), c.distance) << c.name;
    // Swapping the operands must not change the result. For the list of two squares this also
    // shows that the flag applies to the calling list as well as to the argument.
    EXPECT_EQ(c.other->DistanceToContour(a.get(), c.all), c.distance) << "reversed " << c.name;
  }
}

// Touching at one corner already counts as overlap. When one square lies within the other no edges
// meet, so containment has to be found as well, whichever of the two is the caller. An empty list
// overlaps nothing.
TEST(ContourOverlap, SquaresAndLineShapes)
{
  const tContourList a = MakeContourList({Square(0, 0, 10)});
  const tContourList corner = MakeContourList({Square(10, 10, 10)});
  const tContourList apart = MakeContourList({Square(11, 0, 10)});
  const tContourList inside = MakeContourList({Square(2, 2, 3)});
  const tContourList around = MakeContourList({Square(-5, -5, 20)});
  const tContourList crossing = LineShape(-5, 5, 15, 5, 2);
  const tContourList within = LineShape(2, 2, 8, 8, 2);
  const tContourList beside = LineShape(20, 0, 20, 10, 2);
  // The bounding boxes overlap (the width counts) but the centre segment is outside.
  const tContourList nearby = LineShape(12, 0, 12, 10, 6);
  tContourList empty(NewContour(0));
  const struct {
    const char* name;
    const cContour* other;
    bool overlaps;
  } cases[] = {
      {"sharing a corner", corner.get(), true},
      {"apart", apart.get(), false},
      {"inside", inside.get(), true},
      {"around", around.get(), true},
      {"line crossing", crossing.get(), true},
      {"line within", within.get(), true},
      {"line beside", beside.get(), false},
      {"line near", nearby.get(), false},
      {"empty", empty.get(), false},
  };
  // In the "line near" case the width of 6 spreads the box around x 12 to 9, past the square's
  // side at 10, yet the answer is no.
  for (const auto& c : cases) {
    EXPECT_EQ(a->Overlaps(c.other, 0), c.overlaps) << c.name;
    EXPECT_EQ(c.other->Overlaps(a.get(), 0), c.overlaps) << "reversed " << c.name;
  }
}

// A segment lying wholly inside also counts as crossing, even one shrunk to a point. For segments
// on the line of an edge the spans decide: -5 to 3 meets the side from 0 to 10, while 12 to 20
// does not. Without that check, anything on the extended line of an edge would be reported.
TEST(ContourOverlap, EdgeCrossings)
{
  const tContourList square = MakeContourList({Square(0, 0, 10)});
  const struct {
    const char* name;
    tPoint s0, s1;
    bool crosses;
  } cases[] = {
      {"through", {-5, 5}, {15, 5}, true},
      {"ending on an edge", {-5, 5}, {0, 5}, true},
      {"touching a corner", {-5, -5}, {0, 0}, true},
      {"along an edge", {2, 0}, {8, 0}, true},
      {"collinear, overlapping span", {-5, 0}, {3, 0}, true},
      {"collinear, apart", {12, 0}, {20, 0}, false},
      {"collinear vertical, apart", {0, 11}, {0, 20}, false},
      {"wholly inside", {2, 2}, {3, 8}, true},
      {"outside", {12, 2}, {13, 8}, false},
      {"a point inside", {5, 5}, {5, 5}, true},
      {"a point on the edge line, outside", {0, 20}, {0, 20}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(square->EdgeCrosses(c.s0.x, c.s0.y, c.s1.x, c.s1.y, 0), c.crosses) << c.name;
}
