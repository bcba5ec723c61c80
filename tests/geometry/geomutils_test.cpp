/*
 * Pins the numeric conventions of the geometry helpers with tables of small inputs whose results
 * can be worked out by hand. The tests run from angles, distances and containment through
 * orientation and lines to corner arcs and number texts. Many helpers compute in floating point
 * and return integer points, so expected values often show how a result is rounded. Several
 * helpers return results through reference arguments, some of which are also inputs; the tests
 * preset them where an untouched value matters. Degenerate input such as equal points or parallel
 * lines has a defined answer in most groups.
 */
#include "contour_fixture.h"
#include "geometry/geomutils.h"

#include <gtest/gtest.h>

#include <climits>

#include <cmath>

// Angles of vectors run counter-clockwise from the positive x axis, from 0 up to but not including
// a full turn, and the zero vector gives 0. So (0,-1) is 3/2 pi and not -1/2 pi.
TEST(Angles, OfVectorsAndDirections)
{
  const struct {
    double dx, dy, angle;
  } cases[] = {{0, 0, 0},         {1, 0, 0},           {-1, 0, M_PI},      {0, 1, M_PI / 2},
               {0, -1, 3 * M_PI / 2}, {1, -1, 7 * M_PI / 4}, {-1, -1, 5 * M_PI / 4}, {-1, 1, 3 * M_PI / 4},
               {1, 1, M_PI / 4}};
  for (const auto& c : cases) {
    EXPECT_NEAR(AngleOfVector(c.dx, c.dy), c.angle, 1e-12) << c.dx << "," << c.dy;
    EXPECT_NEAR(AngleOfVectorDeg(c.dx, c.dy), c.angle * 180 / M_PI, 1e-9);
    // The direction is taken between two integer points, the second being the first moved by seven
    // times the vector; the common offset (5,5) must cancel out.
    EXPECT_NEAR(AngleOfDirection(tPoint(5, 5), tPoint(5 + int32_t(c.dx * 7), 5 + int32_t(c.dy * 7))), c.angle,
                1e-12)
        << c.dx << "," << c.dy;
  }
  // The first point is the apex, and the angle is measured counter-clockwise from the second point
  // to the third. Swapping those two turns 90 degrees into 270.
  EXPECT_NEAR(AngleBetween(tPoint(0, 0), tPoint(10, 0), tPoint(0, 10)), M_PI / 2, 1e-12);
  EXPECT_NEAR(AngleBetween(tPoint(0, 0), tPoint(0, 10), tPoint(10, 0)), 3 * M_PI / 2, 1e-12);
  // Unlike AngleOfVector, AngleOfPoint gives a signed angle: (-1,-1) is -135 degrees here and
  // would be 225 there.
  EXPECT_NEAR(AngleOfPoint(tPoint(-1, -1)), -3 * M_PI / 4, 1e-12);
  EXPECT_NEAR(RadiansToDegrees360(3 * M_PI), 180, 1e-9);
  // Whole turns are removed but the sign stays: -540 degrees becomes -180, not 180.
  EXPECT_NEAR(RadiansToDegrees360(-3 * M_PI), -180, 1e-9);
}

// The result is the counter-clockwise turn from the first segment to the second, so a right turn
// of 90 degrees appears as 270. In the reversed case the direction is (10,1) - (2,5) = (8,-4),
// which lies atan2(4,8) below the axis and is therefore counted from a full turn. A segment
// without length has no direction and gives 0.
TEST(Angles, TurnBetweenSegments)
{
  const struct {
    const char* name;
    tPoint a, b, c, d;
    double angle;
  } cases[] = {
      {"left turn", {0, 0}, {10, 0}, {10, 0}, {10, 10}, M_PI / 2},
      {"right turn", {0, 0}, {10, 0}, {10, 0}, {10, -10}, 3 * M_PI / 2},
      // A second segment that starts near b and ends near a is taken from d to c.
      {"reversed second", {0, 0}, {10, 0}, {10, 1}, {2, 5}, 2 * M_PI - std::atan2(4, 8)},
      {"not reversed", {0, 0}, {10, 0}, {10, 1}, {20, 5}, std::atan2(4, 10)},
      {"zero length", {0, 0}, {0, 0}, {10, 0}, {10, 10}, 0},
      {"zero second", {0, 0}, {10, 0}, {3, 3}, {3, 3}, 0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(TurnAngle(c.a, c.b, c.c, c.d), c.angle, 1e-12) << c.name;
}

// Start and end always describe the arc counter-clockwise, with the end not below the start. The
// clockwise quarter from (10,0) to (0,10) is thus returned as the other three quarters, from 90 to
// 360 degrees. Equal ends mean a full circle unless strict is set, which leaves the arc empty.
TEST(Angles, ArcAnglesAndEnds)
{
  const struct {
    const char* name;
    tPoint p1, p2;
    bool ccw, strict;
    double start, end;
  } cases[] = {
      {"counter-clockwise quarter", {10, 0}, {0, 10}, true, false, 0, M_PI / 2},
      {"clockwise quarter", {10, 0}, {0, 10}, false, false, M_PI / 2, 2 * M_PI},
      {"full turn", {10, 0}, {10, 0}, true, false, 0, 2 * M_PI},
      {"strict: equal ends stay", {10, 0}, {10, 0}, true, true, 0, 0},
      {"across zero", {0, -10}, {10, 0}, true, true, 3 * M_PI / 2, 2 * M_PI},
  };
  for (const auto& c : cases) {
    // The values -1 cannot be a correct result, so an output that is not written shows up.
    double start = -1, end = -1, radius = -1;
    GetArcAngles(c.p1.x, c.p1.y, c.p2.x, c.p2.y, 0, 0, c.ccw, start, end, &radius, c.strict);
    EXPECT_NEAR(start, c.start, 1e-12) << c.name;
    EXPECT_NEAR(end, c.end, 1e-12) << c.name;
    EXPECT_NEAR(radius, 10, 1e-12) << c.name;
  }
  double start, end;
  // The radius is optional and may be a null pointer.
  GetArcAnglesDeg(10, 0, 0, 10, 0, 0, false, start, end, nullptr);
  EXPECT_NEAR(start, 90, 1e-9);
  EXPECT_NEAR(end, 360, 1e-9);

  tPoint first, second;
  // The two lengths are separate radii for x and y: at 45 degrees the point is 100 + 10*0.707 and
  // 100 + 20*0.707.
  GetArcEndPoints(100, 100, 10, 20, 0, M_PI / 4, first, second);
  EXPECT_EQ(first, tPoint(110, 100));
  EXPECT_EQ(second, tPoint(107, 114));  // 7.07 and 14.14 rounded
}

// Two kinds of rounding are fixed here. When the foot of the perpendicular lies on the segment,
// the distance is rounded to nearest: (0,5) to the diagonal is 50/14.14 = 3.54 and gives 4. When
// an end point is nearest, the fraction is dropped: 2.83 gives 2. A change to one common rule
// would break one of the two groups.
TEST(Distances, PointToSegmentRoundsAndTruncates)
{
  const struct {
    tPoint a, b, p;
    int32_t distance;
  } cases[] = {
      {{0, 0}, {10, 0}, {5, 3}, 3},
      {{0, 0}, {10, 0}, {-3, 4}, 5},
      {{0, 0}, {10, 0}, {13, 4}, 5},
      {{0, 0}, {0, 10}, {4, 5}, 4},
      {{0, 10}, {0, 0}, {-2, 12}, 2},   // 2.83 truncated at the end point
      {{0, 0}, {4, 3}, {3, -4}, 5},     // perpendicular, exactly 5
      {{0, 0}, {10, 10}, {0, 5}, 4},    // 3.54 rounded to nearest
      {{0, 0}, {10, 10}, {-2, -2}, 2},  // 2.83 truncated at the end point
      {{0, 0}, {4, 2}, {0, 5}, 4},      // 4.47 rounded
      {{0, 0}, {4, 2}, {1, 3}, 2},      // 2.236 rounded
      {{0, 0}, {2, 1}, {1, 3}, 2},      // 2.236
      {{0, 0}, {3, 1}, {0, 1}, 1},      // 0.95 rounds up to 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(DistancePointSegment(c.a.x, c.a.y, c.b.x, c.b.y, c.p.x, c.p.y), c.distance)
        << c.p.x << "," << c.p.y << " to " << c.a.x << "," << c.a.y << "-" << c.b.x << "," << c.b.y;
}

TEST(Distances, SegmentToSegment)
{
  EXPECT_EQ(SegmentDistance(0, 0, 10, 10, 0, 10, 10, 0), 0);  // crossing
  EXPECT_EQ(SegmentDistance(0, 0, 10, 0, 0, 5, 10, 5), 5);
  // The nearest points are the ends (10,0) and (13,4), a 3-4-5 triangle.
  EXPECT_EQ(SegmentDistance(0, 0, 10, 0, 13, 4, 20, 4), 5);
  EXPECT_EQ(SegmentDistance(0, 0, 10, 0, 5, 0, 5, 10), 0);  // touching
}

TEST(Distances, SmallTests)
{
  EXPECT_DOUBLE_EQ(VectorLength(tPoint(-3, 4)), 5);
  // The two checks bracket the tolerance between 1e-8 and 1e-6 without fixing its exact value.
  EXPECT_TRUE(NearlyEqual(1.0, 1.0 + 1e-8));
  EXPECT_FALSE(NearlyEqual(1.0, 1.0 + 1e-6));
  double x1 = 3, y1 = 4, x2 = 0, y2 = -2;
  // Each vector is divided by its own length in place, and the length of the second is returned:
  // (3,4) has length 5 and becomes (0.6,0.8), while (0,-2) gives the 2.
  EXPECT_DOUBLE_EQ(NormalizeVectors(x1, y1, x2, y2), 2);
  EXPECT_DOUBLE_EQ(x1, 0.6);
  EXPECT_DOUBLE_EQ(y1, 0.8);
  EXPECT_DOUBLE_EQ(y2, -1);
  // The border belongs to the rectangle; this point is a corner.
  EXPECT_TRUE(PointInRect(0, 10, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(11, 10, 0, 0, 10, 10));
  const struct {
    cBox a, b;
    bool overlap;
  } boxes[] = {{{0, 0, 10, 10}, {10, 10, 20, 20}, true},
               {{0, 0, 10, 10}, {5, 5, 6, 6}, true},
               {{0, 0, 10, 10}, {11, 0, 20, 10}, false},
               {{0, 0, 10, 10}, {0, -5, 10, -1}, false}};
  // Boxes that share a single corner point overlap, and so does one box inside the other. The
  // second call swaps the boxes, as the answer must not depend on their order.
  for (const auto& c : boxes) {
    EXPECT_EQ(BoxesOverlap(c.a.left, c.a.bottom, c.a.right, c.a.top, c.b.left, c.b.bottom, c.b.right, c.b.top),
              c.overlap);
    EXPECT_EQ(BoxesOverlap(c.b.left, c.b.bottom, c.b.right, c.b.top, c.a.left, c.a.bottom, c.a.right, c.a.top),
              c.overlap);
  }
}

// Points on an edge or a vertex count as inside. The difficult points lie at the height of a
// vertex or of a horizontal edge, where counting crossings can easily count one twice or miss it.
// The table keeps bare pointers, so the three contours must live until the last loop ends.
TEST(PointInPolygon, EdgesVerticesAndTheVertexLine)
{
  const tContourList square = MakeContourList({{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}});
  // A contour that starts on a vertex and runs along the line of a test point.
  const tContourList notch = MakeContourList({{{{0, 5}, {5, 5}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}}});
  const tContourList diamond = MakeContourList({{{{5, 0}, {10, 5}, {5, 10}, {0, 5}}}});
  const struct {
    const char* name;
    const cContour* contour;
    tPoint p;
    bool inside;
  } cases[] = {
      {"centre", square.get(), {5, 5}, true},
      {"right edge", square.get(), {10, 5}, true},
      {"vertex", square.get(), {0, 0}, true},
      {"outside right", square.get(), {11, 5}, false},
      {"top edge", square.get(), {5, 10}, true},
      {"on the top line, outside", square.get(), {-1, 10}, false},
      {"on the top line, right", square.get(), {11, 10}, false},
      {"above", square.get(), {5, 11}, false},
      // The run from (0,5) to (5,5) lies left of the point: the contour comes up from
      // below at (5,0)..(5,5) and leaves upward from (0,5) around the start: a crossing.
      {"behind a run through the start", notch.get(), {8, 5}, true},
      {"on the run", notch.get(), {3, 5}, true},
      {"in the notch", notch.get(), {2, 2}, false},
      {"left of the notch run", notch.get(), {-1, 5}, false},
      // A vertex on the ray that the contour only touches is no crossing.
      {"through the left vertex", diamond.get(), {7, 5}, true},
      {"beyond the right vertex", diamond.get(), {12, 5}, false},
      {"left of the left vertex", diamond.get(), {-1, 5}, false},
      {"on a slanted edge", diamond.get(), {7, 2}, true},
      {"right of a slanted edge", diamond.get(), {8, 2}, false},
      {"diamond inside", diamond.get(), {5, 8}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PointInPolygon(c.p.x, c.p.y, c.contour), c.inside) << c.name;
  // Both orientations answer the same.
  tContourList reversed = MakeContourList({{{{0, 5}, {5, 5}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}}});
  reversed->Reverse();
  for (const auto& c : cases) {
    // Repeats just the notch cases, picked by comparing the pointer, against the same outline
    // walked the other way.
    if (c.contour == notch.get()) {
      EXPECT_EQ(PointInPolygon(c.p.x, c.p.y, reversed.get()), c.inside) << "reversed " << c.name;
    }
  }
}

// A point counts when it is close enough to the ideal line, since integer points seldom hit a
// slanted one. For (0,0)-(10,4) the point (3,1) is accepted, 0.19 away, while (5,3) is 0.93 away
// and refused. The ends belong to the segment, but (15,6), exactly on the line beyond the end,
// does not.
TEST(PointOnSegment, AxesDiagonalsAndOtherSlopes)
{
  const struct {
    tPoint a, b, p;
    bool on;
  } cases[] = {
      {{0, 0}, {10, 10}, {5, 5}, true},  {{0, 0}, {10, 10}, {5, 6}, false},
      {{0, 0}, {10, 10}, {11, 11}, false}, {{0, 0}, {10, 10}, {-1, -1}, false},
      {{0, 0}, {10, 10}, {10, 10}, true}, {{0, 0}, {10, 4}, {5, 2}, true},
      {{0, 0}, {10, 4}, {5, 3}, false},  {{0, 0}, {10, 4}, {3, 1}, true},  // 0.19 from the line
      {{0, 0}, {10, 4}, {15, 6}, false}, {{0, 0}, {0, 10}, {0, 10}, true},
      {{0, 0}, {0, 10}, {1, 5}, false},  {{5, 3}, {-5, 3}, {0, 3}, true},
      {{5, 3}, {-5, 3}, {6, 3}, false},  {{10, 0}, {0, 10}, {5, 5}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPointOnSegment(c.p.x, c.p.y, c.a.x, c.a.y, c.b.x, c.b.y), c.on)
        << c.p.x << "," << c.p.y << " on " << c.a.x << "," << c.a.y << "-" << c.b.x << "," << c.b.y;
}

TEST(NearestPoint, OnSegmentsAndBoxSides)
{
  const struct {
    tPoint a, b, p, nearest;
  } cases[] = {
      {{0, 0}, {0, 10}, {5, 20}, {0, 10}}, {{0, 0}, {0, 10}, {5, 4}, {0, 4}},
      {{10, 0}, {0, 0}, {4, 7}, {4, 0}},   {{10, 0}, {0, 0}, {-4, 7}, {0, 0}},
      {{0, 0}, {10, 10}, {0, 10}, {5, 5}}, {{0, 0}, {10, 10}, {20, 30}, {10, 10}},
      {{10, 10}, {0, 0}, {-5, -1}, {0, 0}},
  };
  for (const auto& c : cases) {
    // x and y carry the point in and the nearest point out, so copies are passed and the table
    // entry remains for the message.
    int32_t x = c.p.x, y = c.p.y;
    NearestPointOnSegment(x, y, c.a.x, c.a.y, c.b.x, c.b.y);
    EXPECT_EQ(tPoint(x, y), c.nearest) << c.p.x << "," << c.p.y;
  }

  // Sides are numbered 0 bottom, 1 right, 2 top, 3 left. The position is measured from the middle
  // of the side and limited to half its length: for (200,40) it is 40 - 25 = 15, while (500,100)
  // would give 75 and is cut to 25.
  const struct {
    tPoint p;
    int side;
    int32_t position;
  } sides[] = {{{50, -10}, 0, 0},  {{110, 25}, 1, 0},  {{50, 60}, 2, 0},   {{-10, 25}, 3, 0},
               {{20, -5}, 0, -30}, {{200, 40}, 1, 15}, {{500, 100}, 1, 25}, {{80, 51}, 2, 30},
               {{-10, -1}, 3, -25}};
  for (const auto& c : sides) {
    int side = -1;
    int32_t position = -99;
    GetNearestBoxSide(c.p.x, c.p.y, 0, 0, 100, 50, side, position);
    EXPECT_EQ(side, c.side) << c.p.x << "," << c.p.y;
    EXPECT_EQ(position, c.position) << c.p.x << "," << c.p.y;
  }
}

// Two codings of the same fact meet here: Orientation gives 1 for left, -1 for right and 0 for
// collinear, whereas GetTurn gives 0, 1 and 2. Mixing them up swaps left turns with collinear
// points.
TEST(Orientation, ConventionsAndSmallOperations)
{
  const tPoint a(0, 0), b(10, 0);
  const struct {
    tPoint c;
    int orientation, turn;
  } cases[] = {{{5, 5}, 1, 0}, {{5, -5}, -1, 1}, {{20, 0}, 0, 2}, {{-5, 0}, 0, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(Orientation(a, b, c.c), c.orientation);
    EXPECT_EQ(GetTurn(a, b, c.c), c.turn);
    EXPECT_EQ(Sign(Cross(a, b, c.c)), c.orientation);
  }
  // Differences of 1280000000 multiply to about 1.6e18, which still fits into 64 bits; the cases
  // below do not.
  EXPECT_EQ(Orientation(tPoint(-640000000, -640000000), tPoint(640000000, 640000000), tPoint(640000000, -640000000)), -1);
  // Across the whole coordinate range the two products pass 2^63.
  const tPoint low(INT32_MIN, INT32_MIN), high(INT32_MAX, INT32_MAX);
  // The differences reach 2^32 - 1 and overflow 32 bits as well, so both the subtraction and the
  // product need a wider type to keep the sign right.
  EXPECT_EQ(Orientation(low, high, tPoint(INT32_MIN, INT32_MAX)), 1);
  EXPECT_EQ(Orientation(low, high, tPoint(INT32_MAX, INT32_MIN)), -1);
  EXPECT_EQ(Orientation(high, low, tPoint(INT32_MIN, INT32_MAX)), -1);
  EXPECT_EQ(Orientation(low, high, tPoint(0, 0)), 0);
  EXPECT_TRUE(AreCollinear(a, b, tPoint(20, 0), tPoint(-3, 0)));
  EXPECT_FALSE(AreCollinear(a, b, tPoint(20, 0), tPoint(-3, 1)));
  EXPECT_EQ(Sign(int64_t(-5)), -1);
  EXPECT_EQ(Sign(int32_t(0)), 0);
  EXPECT_TRUE(PointsEqual(tPoint(1, 2), tPoint(1, 2)));
  // The point moves by the step from the second argument to the third: (1,1) + (5,-5).
  EXPECT_EQ(TranslatePoint(tPoint(1, 1), tPoint(10, 10), tPoint(15, 5)), tPoint(6, -4));
  // The centre comes first here, and true means clockwise. RotatePoint below takes the point first
  // and the centre second, so the argument orders must not be confused.
  EXPECT_EQ(RotatePoint90(tPoint(10, 10), tPoint(20, 10), false), tPoint(10, 20));
  EXPECT_EQ(RotatePoint90(tPoint(10, 10), tPoint(20, 10), true), tPoint(10, 0));
  EXPECT_EQ(RotatePoint(tPoint(20, 10), tPoint(10, 10), M_PI / 4), tPoint(17, 17));
  tPoint toward(30, 40);
  // The second point is both the direction and the result: (30,40) has length 50, and 10/50 of it
  // is (6,8). With two equal points there is no direction and the point stays as it was.
  PointAtDistance(tPoint(0, 0), toward, 10);
  EXPECT_EQ(toward, tPoint(6, 8));
  tPoint same(3, 3);
  PointAtDistance(tPoint(3, 3), same, 10);
  EXPECT_EQ(same, tPoint(3, 3));
  tPoint moved(100, 100);
  // The first two points give just the direction; the step of 5 along (3,-4) is added to the last
  // argument.
  MovePointAlong(tPoint(0, 0), tPoint(3, -4), 5, moved);
  EXPECT_EQ(moved, tPoint(103, 96));
  MovePointAlong(tPoint(0, 0), tPoint(0, 0), 5, moved);
  EXPECT_EQ(moved, tPoint(103, 96));
  EXPECT_DOUBLE_EQ(Lerp(2, 4, 0.25), 2.5);
  const struct {
    int32_t value;
    bool up;
    int32_t result;
  } evens[] = {{3, true, 4}, {3, false, 2}, {-3, true, -2}, {-3, false, -4}, {4, true, 4}, {0, false, 0}};
  // Odd values go to the next even number up or down on the number line and not toward or away
  // from zero: -3 becomes -2 upward and -4 downward. Even values stay.
  for (const auto& e : evens) {
    int32_t v = e.value;
    MakeEven(v, e.up);
    EXPECT_EQ(v, e.result) << e.value << " " << e.up;
  }
}

TEST(Lines, PointsAnglesAndIntersections)
{
  const cLine horizontal = cLine::FromPoints(tPoint(0, 0), tPoint(10, 0));
  const cLine vertical = cLine::FromPoints(tPoint(5, -5), tPoint(5, 5));
  const cLine diagonal = cLine::FromPoints(tPoint(0, 0), tPoint(10, 10));
  EXPECT_DOUBLE_EQ(diagonal.slope, 1);
  // A vertical line stores slope 0, the same as a horizontal one, so the slope alone cannot tell
  // them apart.
  EXPECT_EQ(vertical.slope, 0);
  EXPECT_NEAR(horizontal.AngleTo(vertical), M_PI / 2, 1e-12);
  // The signed angle takes the short way round. The directions lie just below and just above the
  // negative x axis, so a plain difference would be nearly a full turn; the result is a small
  // negative angle instead. Exactly opposite directions give +pi.
  EXPECT_NEAR(cLine::FromPoints(tPoint(0, 0), tPoint(-10, -1)).AngleTo(cLine::FromPoints(tPoint(0, 0), tPoint(-10, 1))),
              -2 * std::atan2(1, 10), 1e-12);
  EXPECT_NEAR(horizontal.AngleTo(cLine::FromPoints(tPoint(0, 0), tPoint(-10, 0))), M_PI, 1e-12);

  // Distances are counted from the first point toward the second, so the direction in which a line
  // was made matters: the two vertical cases go up from -5 to -2 and down from 5 to 2. Through()
  // with true gives the perpendicular to the line, here going up from (1,1).
  const struct {
    cLine line;
    double distance;
    tPoint point;
  } distances[] = {{diagonal, 10, {7, 7}},
                   {cLine::FromPoints(tPoint(0, 0), tPoint(-10, 0)), 5, {-5, 0}},
                   {vertical, 3, {5, -2}},
                   {cLine::FromPoints(tPoint(5, 5), tPoint(5, -5)), 3, {5, 2}},
                   {cLine::Through(tPoint(1, 1), horizontal, true), 4, {1, 5}}};
  for (const auto& d : distances)
    EXPECT_EQ(d.line.PointAtDistance(d.distance), d.point) << d.distance;

  tPoint p(99, 99);
  EXPECT_TRUE(diagonal.PointAtX(int32_t(4), p));
  EXPECT_EQ(p, tPoint(4, 4));
  // The half is rounded up in both coordinates, from 2.5 to 3.
  EXPECT_TRUE(diagonal.PointAtX(2.5, p));
  EXPECT_EQ(p, tPoint(3, 3));
  // A vertical line has no single y for an x, and a horizontal one no single x for a y, so these
  // calls fail even though (5,y) lies on the line.
  EXPECT_FALSE(vertical.PointAtX(int32_t(5), p));
  EXPECT_FALSE(horizontal.PointAtY(3, p));
  EXPECT_TRUE(vertical.PointAtY(3, p));
  EXPECT_EQ(p, tPoint(5, 3));
  EXPECT_TRUE(diagonal.PointAtY(-7, p));
  EXPECT_EQ(p, tPoint(-7, -7));
  const cLine steep = cLine::FromPoints(tPoint(0, 0), tPoint(1, 1000));
  // At x = 700000 the line is at y = 700000000. The next check fails by its x alone, so both
  // coordinates are limited.
  EXPECT_FALSE(steep.PointAtX(int32_t(700000), p));       // y leaves the drawing area
  EXPECT_FALSE(horizontal.PointAtX(int32_t(640000001), p));

  EXPECT_TRUE(horizontal.Intersect(vertical, p));
  EXPECT_EQ(p, tPoint(5, 0));
  EXPECT_TRUE(vertical.Intersect(diagonal, p));
  EXPECT_EQ(p, tPoint(5, 5));
  EXPECT_TRUE(diagonal.Intersect(cLine::FromPoints(tPoint(0, 10), tPoint(10, 0)), p));
  EXPECT_EQ(p, tPoint(5, 5));
  EXPECT_FALSE(horizontal.Intersect(cLine::FromPoints(tPoint(0, 3), tPoint(7, 3)), p));
  EXPECT_FALSE(vertical.Intersect(cLine::FromPoints(tPoint(1, 0), tPoint(1, 3)), p));
}

// The lines are extended without end, so a point can be found outside both segments. The classes
// tell where it lies on each: 1 before the start, 2 at the start, 3 between, 4 at the end, 5
// beyond the end, and 0 if there is no intersection. In "beyond", (20,0) is past the end of the
// first segment, class 5, and within the second, class 3.
TEST(Lines, IntersectionClassesAndProjections)
{
  const struct {
    const char* name;
    tPoint a1, a2, b1, b2;
    bool found;
    tPoint point;
    int classA, classB;
  } cases[] = {
      {"cross", {0, 0}, {10, 0}, {5, -5}, {5, 5}, true, {5, 0}, 3, 3},
      {"beyond", {0, 0}, {10, 0}, {20, -5}, {20, 5}, true, {20, 0}, 5, 3},
      {"before", {0, 0}, {10, 0}, {-4, 1}, {-4, 9}, true, {-4, 0}, 1, 1},
      {"at ends", {0, 0}, {10, 0}, {10, 0}, {10, 8}, true, {10, 0}, 4, 2},
      {"at start", {0, 0}, {10, 10}, {0, 0}, {10, -3}, true, {0, 0}, 2, 2},
      {"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {0, 0}, 0, 0},
      {"both vertical", {0, 0}, {0, 10}, {1, 0}, {1, 10}, false, {0, 0}, 0, 0},
      {"rounded", {0, 0}, {3, 1}, {1, -5}, {1, 5}, true, {1, 0}, 3, 3},
  };
  for (const auto& c : cases) {
    tPoint p(0, 0);
    int classA = -1, classB = -1;
    EXPECT_EQ(IntersectLines(c.a1, c.a2, c.b1, c.b2, p, classA, classB), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(p, c.point) << c.name;
    }
    EXPECT_EQ(classA, c.classA) << c.name;
    EXPECT_EQ(classB, c.classB) << c.name;
  }

  tPoint foot;
  int position;
  ProjectPointOnLine(tPoint(5, 7), tPoint(0, 0), tPoint(10, 0), foot, position);
  EXPECT_EQ(foot, tPoint(5, 0));
  EXPECT_EQ(position, lpBetween);
  // The foot is not limited to the segment: it stays at (-5,0), and the position reports that it
  // lies before the start.
  ProjectPointOnLine(tPoint(-5, 7), tPoint(0, 0), tPoint(10, 0), foot, position);
  EXPECT_EQ(foot, tPoint(-5, 0));
  EXPECT_EQ(position, lpBefore);
  // Two equal points define no direction; the foot is then that point itself and its position the
  // start.
  ProjectPointOnLine(tPoint(3, 3), tPoint(2, 2), tPoint(2, 2), foot, position);
  EXPECT_EQ(foot, tPoint(2, 2));
  EXPECT_EQ(position, lpAtStart);
}

// The two circle points come in the order in which the line passes them, so swapping a and b swaps
// the results. For the chord at height 6 they are at x = +-sqrt(100 - 36) = +-8.
TEST(Lines, CirclesAndRays)
{
  const struct {
    const char* name;
    tPoint a, b, centre;
    double radius;
    int count;
    tPoint first, second;
  } circles[] = {
      {"miss", {0, 20}, {10, 20}, {0, 0}, 10, 0, {}, {}},
      {"tangent", {-5, 10}, {5, 10}, {0, 0}, 10, 1, {0, 10}, {}},
      {"through the centre", {-20, 0}, {20, 0}, {0, 0}, 10, 2, {-10, 0}, {10, 0}},
      {"through the centre, from the right", {20, 0}, {-20, 0}, {0, 0}, 10, 2, {10, 0}, {-10, 0}},
      {"chord", {-20, 6}, {20, 6}, {0, 0}, 10, 2, {-8, 6}, {8, 6}},
  };
  for (const auto& c : circles) {
    tPoint first(-1, -1), second(-1, -1);
    EXPECT_EQ(IntersectLineCircle(c.a, c.b, c.centre, c.radius, first, second), c.count) << c.name;
    if (c.count >= 1) {
      EXPECT_EQ(first, c.first) << c.name;
    }
    // The second point is compared just when there are two intersections; for a tangent it is not
    // looked at.
    if (c.count == 2) {
      EXPECT_EQ(second, c.second) << c.name;
    }
  }

  // The first argument is a direction and not a second point. A ray runs forward alone, so a
  // segment behind its origin is missed, and a segment end exactly on the ray counts as a hit.
  const struct {
    const char* name;
    tPoint direction, start, end, ray;
    bool found;
    tPoint point;
  } rays[] = {
      {"hit", {1, 0}, {10, -5}, {10, 5}, {0, 0}, true, {10, 0}},
      {"behind", {-1, 0}, {10, -5}, {10, 5}, {0, 0}, false, {}},
      {"past the end", {1, 0}, {10, 1}, {10, 5}, {0, 0}, false, {}},
      {"at the end", {1, 0}, {10, 0}, {10, 5}, {0, 0}, true, {10, 0}},
      {"parallel", {0, 1}, {10, -5}, {10, 5}, {0, 0}, false, {}},
      {"slanted", {1, 1}, {0, 10}, {10, 0}, {0, 0}, true, {5, 5}},
  };
  for (const auto& r : rays) {
    tPoint p(-1, -1);
    EXPECT_EQ(IntersectRaySegment(r.direction, r.start, r.end, r.ray, p), r.found) << r.name;
    if (r.found) {
      EXPECT_EQ(p, r.point) << r.name;
    }
  }
}

// The result is 0 or 1 for the turn seen in the order corner, a, b, and 2 when no arc is possible,
// the same numbers as GetTurn. For a right angle the tangent points lie one radius from the
// corner. A leg of length 5 cannot hold a tangent point at 10, so the arc shrinks to radius 5.
TEST(Corners, ArcsRoundingACorner)
{
  const struct {
    const char* name;
    tPoint corner, a, b;
    int32_t radius;
    int result;
    tPoint tangentA, tangentB, centre;
  } cases[] = {
      {"right angle, left turn", {0, 0}, {100, 0}, {0, 100}, 10, 0, {10, 0}, {0, 10}, {10, 10}},
      {"right angle, right turn", {0, 0}, {0, 100}, {100, 0}, 10, 1, {0, 10}, {10, 0}, {10, 10}},
      {"radius 0", {0, 0}, {100, 0}, {0, 100}, 0, 2, {0, 0}, {0, 0}, {0, 0}},
      {"straight", {0, 0}, {100, 0}, {-100, 0}, 10, 2, {0, 0}, {0, 0}, {0, 0}},
      {"short leg", {0, 0}, {5, 0}, {0, 100}, 10, 0, {5, 0}, {0, 5}, {5, 5}},
  };
  for (const auto& c : cases) {
    tPoint t1, t2, centre;
    EXPECT_EQ(ComputeCornerArc(c.corner, c.a, c.b, c.radius, t1, t2, centre), c.result) << c.name;
    EXPECT_EQ(t1, c.tangentA) << c.name;
    EXPECT_EQ(t2, c.tangentB) << c.name;
    // Without an arc both tangent points are the corner, and the centre is not checked.
    if (c.result != 2) {
      EXPECT_EQ(centre, c.centre) << c.name;
    }
  }
}

// The legs of length 100 at a right angle allow at most radius 100, whose arc crosses the bisector
// near (29,29). A cursor farther in gives that maximum, one beside a leg gives its distance along
// the leg, and one behind the corner gives 0. For (20,20) the arc through the point has an exact
// radius of about 68.3; the expected 67 fixes the integer result too. The variant uses the chord x
// + y = 40 instead, which meets the legs at 40.
TEST(Corners, BendRadiusFollowsTheCursor)
{
  const tPoint corner(0, 0), a(100, 0), b(0, 100);
  const struct {
    const char* name;
    tPoint cursor;
    bool variant;
    int32_t radius;
  } cases[] = {
      {"behind the corner", {-10, -10}, false, 0},
      {"outside the first leg", {50, -10}, false, 50},
      {"outside the second leg", {-10, 30}, false, 30},
      {"beyond the tangent points", {150, 150}, false, 100},
      {"on the default arc's far side", {80, 80}, false, 100},
      // Construction 1: the arc through the cursor at (20, 20) on the bisector.
      {"inside the angle", {20, 20}, false, 67},
      {"variant: beyond the chord", {80, 80}, true, 100},
      // Construction 2: the tangent chord through (20, 20).
      {"variant: before the chord", {20, 20}, true, 40},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeBendRadius(corner, a, b, c.cursor, c.variant), c.radius) << c.name;
    // The legs may come in either order.
    EXPECT_EQ(ComputeBendRadius(corner, b, a, c.cursor, c.variant), c.radius) << "swapped " << c.name;
  }
  // Unequal legs: the longer one is cut to the shorter length.
  EXPECT_EQ(ComputeBendRadius(corner, tPoint(300, 0), b, tPoint(150, 150), false), 100);
  // The legs form a straight line, so there is no corner to round.
  EXPECT_EQ(ComputeBendRadius(corner, a, tPoint(-100, 0), tPoint(0, 50), false), 0);
}

// A numeric text needs just a number at its beginning, after blanks and an optional sign, and
// whatever follows is ignored: " -.5x" passes, "." has no digit and fails. An integer text must
// match as a whole, so a trailing blank or a decimal point makes it fail.
TEST(Texts, NumericAndIntegerTexts)
{
  const struct {
    const char* text;
    bool numeric, integer;
  } cases[] = {
      {" -.5x", true, false}, {"-", false, false}, {".", false, false},   {"x1", false, false},
      {"+12", true, true},    {"1.0", true, false}, {"-7", true, true},   {"", false, false},
      {"12 ", true, false},   {"  3abc", true, false}, {"+-1", false, false}, {"0", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNumericText(QString::fromLatin1(c.text)), c.numeric) << c.text;
    EXPECT_EQ(IsIntegerText(QString::fromLatin1(c.text)), c.integer) << c.text;
  }
}
