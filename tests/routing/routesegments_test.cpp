// The wires of a dragged route segment in each bend style, and how the bend state
// follows the mouse around the start point and flips on request.
#include "model/o_wire.h"
#include "routing/routesegments.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace RouteSegmentsTest {

// Board units in a millimetre. The width below is thus 81280 / 320000 = 0.254 mm.
constexpr int32_t Mm = 320000;
constexpr int32_t Width = 81280;
constexpr int Layer = 16;

// Takes millimetres. The cast cuts off fractions of a unit, and values past about 6710 mm would
// not fit in 32 bits.
tPoint P(double x, double y)
{
  return tPoint(int32_t(x * Mm), int32_t(y * Mm));
}

// The segment's wires as owned objects, so a failing test leaks nothing.
struct tSegment {
  std::vector<std::unique_ptr<oWire>> wires;

  // Takes over the wires of the list, so the same list must not be given to two segments.
  explicit tSegment(const std::vector<oWire*>& list)
  {
    for (oWire* wire : list)
      wires.emplace_back(wire);
  }
  // The chain of points the wires run through; empty for no wire.
  std::vector<tPoint> Points() const
  {
    // Takes the first end of the first wire and then only second ends, so two wires give three
    // points and the corner is at index 1. A gap between two wires does not show here and has to
    // be checked on the wires.
    std::vector<tPoint> points;
    for (const std::unique_ptr<oWire>& wire : wires) {
      if (points.empty())
        points.push_back(wire->OneEnd());
      points.push_back(wire->OtherEnd());
    }
    return points;
  }
};

void ExpectRouteAttributes(const tSegment& segment)
{
  for (const std::unique_ptr<oWire>& wire : segment.wires) {
    EXPECT_EQ(wire->width, Width);
    EXPECT_EQ(wire->layer, Layer);
    // The wires are handed out without a parent, which is why the segment may own and delete them.
    EXPECT_EQ(wire->Parent(), nullptr);
  }
}

// The state is the caller's and is changed by the call. Dragging again with the same state
// continues the mouse's walk, while a new state starts afresh.
tSegment Drag(tBendState& state, int style, tPoint start, tPoint end, int32_t radius = 0, const oAny* previous = nullptr)
{
  tSegment segment(MakeRouteSegments(state, start, end, style, Width, Layer, radius, previous));
  ExpectRouteAttributes(segment);
  return segment;
}

std::string Show(const std::vector<tPoint>& points)
{
  // The text has six decimals. One board unit is 0.000003125 mm, so points that differ by a single
  // unit still give different texts at this size.
  std::string text;
  for (tPoint p : points)
    text += "(" + std::to_string(double(p.x) / Mm) + "," + std::to_string(double(p.y) / Mm) + ")";
  return text;
}

// The mouse goes round the start, one step after the other, on one bend state.
struct tDragStep {
  const char* what;
  int style;
  tPoint end;
  // The whole chain, with the start and the end of the segment.
  std::vector<tPoint> points;
};

TEST(RouteSegments, BendFollowsTheAxisTheMouseCrossedLast)
{
  // For 45 degrees to (10,4) the diagonal covers the shorter distance: 4 both ways to (4,4), then
  // 6 across. With the straight part first it is 10 - 4 = 6 along the axis to (6,0), then the
  // diagonal. The jump from (-10,-5) to (10,5) crosses both axes at once, so neither was crossed
  // last and the bend is that of a new state.
  const std::vector<std::vector<tDragStep>> walks = {
      {{"fresh state, right-angle: vertical first", 0, P(10, 5), {P(0, 0), P(0, 5), P(10, 5)}},
       {"across the vertical axis: still vertical first", 0, P(-10, 5), {P(0, 0), P(0, 5), P(-10, 5)}},
       {"across the horizontal axis: horizontal first", 0, P(-10, -5), {P(0, 0), P(-10, 0), P(-10, -5)}},
       {"jump to the opposite quadrant resets the choice", 0, P(10, 5), {P(0, 0), P(0, 5), P(10, 5)}}},
      {{"fresh state, 45 degrees: diagonal first", 1, P(10, 4), {P(0, 0), P(4, 4), P(10, 4)}},
       {"across the x axis: orthogonal first", 1, P(10, -4), {P(0, 0), P(6, 0), P(10, -4)}}},
      {{"style 4 is right-angle; a fresh second quadrant goes across first", 4, P(-3, 8), {P(0, 0), P(-3, 0), P(-3, 8)}}},
      {{"style 3 is 45 degrees", 3, P(3, 8), {P(0, 0), P(0, 5), P(3, 8)}}},
  };
  for (const std::vector<tDragStep>& walk : walks) {
    // One state for the whole walk: the steps depend on those before them and cannot be reordered.
    tBendState state = InitBendState();
    for (const tDragStep& step : walk) {
      const tSegment segment = Drag(state, step.style, P(0, 0), step.end);
      EXPECT_EQ(Show(segment.Points()), Show(step.points)) << step.what;
    }
  }
}

TEST(RouteSegments, StraightCases)
{
  struct tCase {
    const char* what;
    int style;
    tPoint end;
    size_t wires;
  };
  // A bend needs two legs with some length. To (7,0) at right angles one leg would be empty, and
  // to (-3,3) the diagonal alone reaches the end, so one wire is left.
  const tCase cases[] = {
      {"start = end, right-angle", 0, P(0, 0), 0}, {"start = end, 45 degrees", 1, P(0, 0), 0},
      {"start = end, straight", 2, P(0, 0), 0},    {"horizontal, right-angle", 0, P(7, 0), 1},
      {"vertical, 45 degrees", 1, P(0, -7), 1},    {"exact diagonal, 45 degrees", 1, P(-3, 3), 1},
      {"straight style", 2, P(3, 7), 1},           {"style 5 makes nothing", 5, P(3, 7), 0},
      {"style 6 makes nothing", 6, P(3, 7), 0},    {"style 7 without a previous wire", 7, P(3, 7), 1},
  };
  for (const tCase& c : cases) {
    tBendState state = InitBendState();
    const tSegment segment = Drag(state, c.style, P(0, 0), c.end);
    // Stops the test on a wrong count, as the lines below read the first wire.
    ASSERT_EQ(segment.wires.size(), c.wires) << c.what;
    if (c.wires == 1) {
      EXPECT_EQ(segment.wires[0]->OneEnd(), P(0, 0)) << c.what;
      EXPECT_EQ(segment.wires[0]->OtherEnd(), c.end) << c.what;
      EXPECT_EQ(segment.wires[0]->curve, 0) << c.what;
    }
  }
}

TEST(RouteSegments, TangentArcLeavesThePreviousWireAlongIt)
{
  oWire previous;
  // Runs from (-10,0) to (0,0), so it arrives at the start of the new segment heading along
  // positive x. That direction is the tangent.
  previous.Set(-10 * Mm, 0, 0, 0, Width, Layer, 0);
  struct tCase {
    const char* what;
    tPoint end;
    int32_t curve;
  };
  // The radius is (x² + y²) / 2y. For (10,10) that is 200 / 20 = 10 mm, a quarter circle, with the
  // curve given in millionths of a degree. For (10,0.01) it is about 5000 mm, above the limit, so
  // a straight wire is made.
  const tCase cases[] = {
      {"on the tangent", P(10, 0), 0},
      {"radius above 1000 mm", P(10, 0.01), 0},
      {"quarter circle to the left", P(10, 10), 90000000},
      {"quarter circle to the right", P(10, -10), -90000000},
  };
  for (const tCase& c : cases) {
    tBendState state = InitBendState();
    const tSegment segment = Drag(state, 7, P(0, 0), c.end, 0, &previous);
    ASSERT_EQ(segment.wires.size(), 1u) << c.what;
    EXPECT_EQ(segment.wires[0]->OneEnd(), P(0, 0)) << c.what;
    EXPECT_EQ(segment.wires[0]->OtherEnd(), c.end) << c.what;
    EXPECT_NEAR(segment.wires[0]->curve, c.curve, 1) << c.what;
  }
}

TEST(RouteSegments, RoundedCorners)
{
  {
    // The fillet is longer than the vertical leg and consumes it.
    tBendState state = InitBendState();
    // The legs would be (0,0) to (0,5) to (10,5). A right-angle corner of radius 8 needs 8 mm on
    // each leg, but the first has 5. The arc therefore shrinks to radius 5 and starts at (0,0),
    // and no first leg is left.
    const tSegment segment = Drag(state, 9, P(0, 0), P(10, 5), 8 * Mm);
    ASSERT_EQ(segment.wires.size(), 2u);
    EXPECT_EQ(segment.wires[0]->OneEnd(), P(0, 0));
    EXPECT_EQ(segment.wires[0]->OtherEnd(), P(5, 5));
    EXPECT_EQ(segment.wires[0]->curve, -90000000) << "a right turn is clockwise";
    EXPECT_EQ(segment.wires[1]->OneEnd(), P(5, 5));
    EXPECT_EQ(segment.wires[1]->OtherEnd(), P(10, 5));
    EXPECT_EQ(segment.wires[1]->curve, 0);
  }
  {
    // A small fillet keeps both legs and joins them with a 45-degree arc.
    tBendState state = InitBendState();
    const tSegment segment = Drag(state, 8, P(0, 0), P(10, 4), 1 * Mm);
    ASSERT_EQ(segment.wires.size(), 3u);
    const std::vector<tPoint> points = segment.Points();
    EXPECT_EQ(points.front(), P(0, 0));
    EXPECT_EQ(points.back(), P(10, 4));
    EXPECT_EQ(segment.wires[1]->curve, -45000000);
    // The arc takes radius * tan(22.5°) from each leg, half the 45 degree turn, so it ends at x =
    // 4.414 on the horizontal leg. The x value is rounded to units, hence the tolerance.
    const double tangent = 0.41421356 * Mm;
    EXPECT_NEAR(segment.wires[1]->OtherEnd().x, 4 * Mm + tangent, 2);
    EXPECT_EQ(segment.wires[1]->OtherEnd().y, 4 * Mm);
    for (size_t i = 1; i < segment.wires.size(); ++i)
      EXPECT_EQ(segment.wires[i - 1]->OtherEnd(), segment.wires[i]->OneEnd());
  }
  {
    // Flipped, the bend turns left, and rounds counter-clockwise.
    tBendState state = InitBendState();
    // Run for its effect on the state: the bend has to be chosen before it can be flipped. The
    // wires are deleted with the unused result.
    Drag(state, 9, P(0, 0), P(10, 5), 1 * Mm);
    FlipBend(state, 9);
    const tSegment segment = Drag(state, 9, P(0, 0), P(10, 5), 1 * Mm);
    ASSERT_EQ(segment.wires.size(), 3u);
    EXPECT_EQ(segment.wires[1]->curve, 90000000);
  }
}

TEST(RouteSegments, FlipBendTwiceGivesTheFirstSideAgain)
{
  struct tCase {
    int style;
    tPoint end;
    tPoint corner;
    tPoint flipped;
  };
  const tCase cases[] = {
      {0, P(10, 5), P(0, 5), P(10, 0)},
      {1, P(10, 4), P(4, 4), P(6, 0)},
  };
  for (const tCase& c : cases) {
    tBendState state = InitBendState();
    // The end stays the same for all three drags, so the flip alone can move the corner.
    EXPECT_EQ(Drag(state, c.style, P(0, 0), c.end).Points()[1], c.corner) << c.style;
    FlipBend(state, c.style);
    EXPECT_EQ(Drag(state, c.style, P(0, 0), c.end).Points()[1], c.flipped) << c.style;
    FlipBend(state, c.style);
    EXPECT_EQ(Drag(state, c.style, P(0, 0), c.end).Points()[1], c.corner) << c.style;
  }
}

TEST(RouteSegments, CornerByChoice)
{
  struct tCase {
    int style;
    tPoint end;
    tPoint corners[2]; // for the choice false, true
  };
  // The choice stands for the side of the turn, not for an axis. At right angles true turns right:
  // up and then across for (10,5), but across and then down for (10,-5).
  const tCase cases[] = {
      {0, P(10, 5), {P(10, 0), P(0, 5)}},
      {0, P(10, -5), {P(0, -5), P(10, 0)}},
      {1, P(10, 4), {P(6, 0), P(4, 4)}},
  };
  for (const tCase& c : cases) {
    std::vector<tPoint> seen;
    for (int choice = 0; choice < 2; ++choice) {
      tBendState state = InitBendState();
      tSegment segment(MakeRouteSegmentsWithCorner(state, P(0, 0), c.end, c.style, Width, Layer, 0, choice != 0));
      ExpectRouteAttributes(segment);
      ASSERT_EQ(segment.wires.size(), 2u);
      EXPECT_EQ(segment.Points().back(), c.end);
      seen.push_back(segment.Points()[1]);
      EXPECT_EQ(state.current, -1) << "the choice, not the state, picks the corner";
    }
    if (c.style == 1) {
      // Either choice gives one of the two octilinear corners, and they differ.
      EXPECT_NE(seen[0], seen[1]);
      EXPECT_TRUE((seen[0] == c.corners[0] && seen[1] == c.corners[1]) ||
                  (seen[0] == c.corners[1] && seen[1] == c.corners[0]));
    } else {
      EXPECT_EQ(seen[0], c.corners[0]);
      EXPECT_EQ(seen[1], c.corners[1]);
    }
  }
  tBendState state = InitBendState();
  // Straight, tangent and empty styles have no corner to choose, so no wires come back and there
  // is nothing to delete.
  for (int style : {2, 5, 6, 7})
    EXPECT_TRUE(MakeRouteSegmentsWithCorner(state, P(0, 0), P(10, 5), style, Width, Layer, 0, true).empty()) << style;
  // An exact diagonal has no corner either, but its style has bends, so it gives the single
  // straight wire.
  tSegment straight(MakeRouteSegmentsWithCorner(state, P(0, 0), P(3, 3), 1, Width, Layer, 0, true));
  EXPECT_EQ(straight.wires.size(), 1u);
}

TEST(RouteSegments, DiagonalFirstPairsMatchInEitherOrder)
{
  for (int a = 0; a < 8; ++a)
    for (int b = 0; b < 8; ++b) {
      // The pairs are 0-1, 2-3, 4-5 and 6-7, in both orders. 1 and 2 are neighbours but no pair,
      // since 1 / 2 is 0 and 2 / 2 is 1.
      const bool expected = a / 2 == b / 2 && a != b;
      EXPECT_EQ(IsDiagonalFirstPair(a, b), expected) << a << "," << b;
    }
}

} // namespace RouteSegmentsTest
