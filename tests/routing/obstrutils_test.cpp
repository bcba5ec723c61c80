// The obstruction geometry: plane functions with their tolerance and position codes,
// the octilinear snapping under the even-coordinate rule, and the ring builders.
#include "routing/obstrutils.h"

#include "ring_points.h"
#include "routing_board.h"

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>

#include <cmath>
#include <limits>

namespace ObstrUtilsTest {

using namespace RingPoints;
using namespace ObstrUtils;

constexpr double Pi = 3.14159265358979323846;

tDoublePoint P(double x, double y)
{
  return tDoublePoint(x, y);
}

// A plain pair compares exactly, so this is for results that must match to the last bit; the
// others are checked with a tolerance.
tXY XYOf(const tDoublePoint& p)
{
  return {p.x(), p.y()};
}

// The first point is handed on as the left end and the second as the right one, so the rows keep
// the smaller x first.
std::pair<tPoint, tPoint> Pair(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  return {tPoint(x1, y1), tPoint(x2, y2)};
}

// When |dx| and |dy| differ by one, exactly one of them is odd, and on that axis exactly one end
// has an odd coordinate. Moving that coordinate by one unit therefore makes the segment an exact
// diagonal without adding an odd coordinate. The same parity argument covers a |dx| or |dy| of 1,
// which becomes 0.
TEST(ObstructionGeometry, SnapNearlyAlignedMovesOneOddCoordinateByOneUnit)
{
  const struct {
    const char* what;
    std::pair<tPoint, tPoint> in, out;
  } cases[] = {
      {"|dx| - |dy| = 1 with |dx| odd: the end with the odd x shrinks dx", Pair(0, 0, 5, 4),
       Pair(0, 0, 4, 4)},
      {"|dx| = 1: the odd x moves onto the other, a vertical", Pair(1, 0, 2, 7), Pair(2, 0, 2, 7)},
      {"|dy| = 1: the odd y moves onto the other, a horizontal", Pair(0, 0, 7, 1), Pair(0, 0, 7, 0)},
      {"|dx| odd and below |dy|: the left end moves left", Pair(1, 0, 4, 4), Pair(0, 0, 4, 4)},
      {"|dy| odd and below |dx|: the odd y moves away", Pair(0, 0, 6, 5), Pair(0, 0, 6, 6)},
      {"|dy| odd and above |dx|: the odd y moves towards the other end", Pair(1, 0, 5, 5), Pair(1, 0, 5, 4)},
      {"a negative odd x counts as odd", Pair(-3, -2, 2, 2), Pair(-2, -2, 2, 2)},
      {"a general segment stays", Pair(0, 0, 10, 3), Pair(0, 0, 10, 3)},
      {"an exact diagonal stays", Pair(0, 0, 5, 5), Pair(0, 0, 5, 5)},
  };
  // The direction of the move depends on which length is greater. (0, 0)-(5, 4) has to lose a unit
  // of dx, so 5 becomes 4, while (1, 0)-(4, 4) has to gain one, so 1 becomes 0. The row with -3
  // matters because -3 % 2 is -1 in C++, so a test for a remainder of 1 would miss it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPoint left = c.in.first, right = c.in.second;
    SnapNearlyAligned(left, right);
    EXPECT_EQ(left, c.out.first);
    EXPECT_EQ(right, c.out.second);
  }
}

// A diagonal whose ends have one odd and one even coordinate has an odd y - x, so no point on it
// is even in both. Such a segment has to move sideways by a unit: (0, 1)-(2, 3) becomes (0, 2)-(2,
// 4). With both coordinates odd, sliding along the line is enough, as in (1, 1)-(5, 5) to (2,
// 2)-(4, 4).
TEST(ObstructionGeometry, MakeEndsEvenKeepsTheDirectionOnEvenCoordinates)
{
  const struct {
    const char* what;
    SegmentDirection direction;
    std::pair<tPoint, tPoint> in, out;
  } cases[] = {
      {"vertical: odd x shifts, odd ends move inwards", sdVertical, Pair(1, 1, 1, 7), Pair(2, 2, 2, 6)},
      {"horizontal: odd y shifts, odd ends move inwards", sdHorizontal, Pair(1, 3, 7, 3), Pair(2, 4, 6, 4)},
      {"diagonal up: ends with both odd move along it", sdDiagonalUp, Pair(1, 1, 5, 5), Pair(2, 2, 4, 4)},
      {"diagonal up: odd left x, even right x", sdDiagonalUp, Pair(1, 0, 4, 3), Pair(2, 0, 4, 2)},
      {"diagonal up: odd left y, odd right x", sdDiagonalUp, Pair(0, 1, 3, 4), Pair(0, 2, 2, 4)},
      {"diagonal up: odd left y, even right x", sdDiagonalUp, Pair(0, 1, 2, 3), Pair(0, 2, 2, 4)},
      {"diagonal down: ends with both odd move along it", sdDiagonalDown, Pair(1, 5, 5, 1), Pair(2, 4, 4, 2)},
      {"a general class is left alone", sdShallowUp, Pair(1, 1, 4, 2), Pair(1, 1, 4, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tPoint left = c.in.first, right = c.in.second;
    MakeEndsEven(c.direction, left, right);
    EXPECT_EQ(left, c.out.first);
    EXPECT_EQ(right, c.out.second);
    // The general row is left out here because its ends keep their odd coordinates. For the others
    // the call must not change the class, or the direction passed in would no longer fit the ends.
    if (c.direction != sdShallowUp) {
      EXPECT_EQ(GetSegmentDirection(left, right), c.direction);
      for (int32_t v : {left.x, left.y, right.x, right.y})
        EXPECT_EQ(v % 2, 0);
    }
  }
}

// Both corner functions split a general segment into one axis-parallel and one diagonal leg, in
// opposite orders. For (4, 10) the first goes up to (0, 6) and then diagonally, the other goes
// diagonally to (4, 4) and then up. Which order the first function uses depends on the class: for
// (10, 4) it starts with the diagonal, to (4, 4).
TEST(ObstructionGeometry, SegmentDirectionsAndTheirOctilinearCorners)
{
  const struct {
    tPoint end;
    SegmentDirection direction;
    bool hasCorner;
    tPoint corner, other;
  } cases[] = {
      {tPoint(0, 0), sdNone, false, {}, {}},
      {tPoint(0, 10), sdVertical, false, {}, {}},
      {tPoint(10, 0), sdHorizontal, false, {}, {}},
      {tPoint(10, 10), sdDiagonalUp, false, {}, {}},
      {tPoint(10, -10), sdDiagonalDown, false, {}, {}},
      {tPoint(4, 10), sdSteepUp, true, tPoint(0, 6), tPoint(4, 4)},
      {tPoint(10, 4), sdShallowUp, true, tPoint(4, 4), tPoint(6, 0)},
      {tPoint(10, -4), sdShallowDown, true, tPoint(6, 0), tPoint(4, -4)},
      {tPoint(4, -10), sdSteepDown, true, tPoint(4, -4), tPoint(0, -6)},
  };
  const tPoint start(0, 0);
  // The range test relies on the four octilinear classes standing together in the enumeration,
  // from sdVertical to sdDiagonalDown.
  const auto isOctilinear = [](tPoint a, tPoint b) {
    const SegmentDirection d = GetSegmentDirection(a, b);
    return d >= sdVertical && d <= sdDiagonalDown;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.direction));
    EXPECT_EQ(GetSegmentDirection(start, c.end), c.direction);
    // The start values match no expected corner, so a call that returns true without writing its
    // point is caught.
    tPoint corner(-99, -99), other(-99, -99);
    EXPECT_EQ(GetOctilinearCorner(start, c.end, corner), c.hasCorner);
    EXPECT_EQ(GetOtherOctilinearCorner(start, c.end, other, c.direction), c.hasCorner);
    if (!c.hasCorner)
      continue;
    EXPECT_EQ(corner, c.corner);
    EXPECT_EQ(other, c.other);
    for (tPoint via : {corner, other}) {
      EXPECT_TRUE(isOctilinear(start, via) && isOctilinear(via, c.end));
      // Two legs of the same direction would mean that the point is no bend at all.
      EXPECT_NE(GetSegmentDirection(start, via), GetSegmentDirection(via, c.end));
    }
  }
}

TEST(ObstructionGeometry, OctagonsLieOnEvenCoordinatesAroundTheEvenCentre)
{
  tRing ring;
  // Centre (4, -2), R = 5 rounded to 6, T = 2.07 rounded to 4.
  MakeOctagon(tPoint(3, -3), 10, false, 0, ring);
  EXPECT_EQ(XY(ring), (tXYList{{0, -8}, {-2, -6}, {-2, 2}, {0, 4}, {8, 4}, {10, 2}, {10, -6}, {8, -8}}));
  EXPECT_GT(boost::geometry::area(ring), 0) << "clockwise, as the polygon type expects";

  // The last number before the ring widens the octagon on every side: R = 50 + 10 = 60, and T = 60
  // tan(22.5 degrees), about 24.9, goes up to 26.
  MakeOctagon(tPoint(0, 0), 100, false, 10, ring);
  EXPECT_EQ(
      XY(ring),
      (tXYList{{-26, -60}, {-60, -26}, {-60, 26}, {-26, 60}, {26, 60}, {60, 26}, {60, -26}, {26, -60}}));

  // The exact form keeps the fractional centre and both radii as they are: R = 5 + 1 = 6 puts the
  // left side at 0.5 - 6 = -5.5. The points are no longer whole numbers, hence the comparison with
  // a tolerance.
  const double t = std::tan(Pi / 8);
  MakeExactOctagon(P(0.5, 0), 10, false, 1, ring);
  EXPECT_TRUE(Near(XY(ring), {{0.5 - 6 * t, -6},
                              {-5.5, -6 * t},
                              {-5.5, 6 * t},
                              {0.5 - 6 * t, 6},
                              {0.5 + 6 * t, 6},
                              {6.5, 6 * t},
                              {6.5, -6 * t},
                              {0.5 + 6 * t, -6}}))
      << ::testing::PrintToString(XY(ring));
  double R, T;
  // With the flag set, the width counts from corner to corner, so the distance to a side shrinks
  // by cos(22.5 degrees). T follows from R in the same way with or without the flag.
  GetOctagonRadii(10, true, 0, R, T);
  EXPECT_NEAR(R, 5 * std::cos(Pi / 8), 1e-12);
  EXPECT_NEAR(T, R * t, 1e-12);
  // Rounding up has no tolerance: a value barely above 2 already goes to 4. R and T are changed in
  // place.
  R = 7, T = 2.0000001;
  RoundUpToEven(R, T);
  EXPECT_EQ(R, 8);
  EXPECT_EQ(T, 4);
}

TEST(ObstructionGeometry, BoxBandsCutTheirCornersTangentToTheClearance)
{
  tRing ring;
  // The two corners may come in any order. Without a clearance the band is the plain box with four
  // points, not an octagon with cuts of length zero.
  MakeBoxBand(tPoint(100, 100), tPoint(0, 0), 0, ring);
  EXPECT_EQ(XY(ring), (tXYList{{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
  // m = 5, o = 5 + 1 as 10 and 5 differ in parity.
  MakeBoxBand(tPoint(0, 0), tPoint(100, 100), 10, ring);
  EXPECT_EQ(
      XY(ring),
      (tXYList{{-4, -10}, {-10, -4}, {-10, 104}, {-4, 110}, {104, 110}, {110, 104}, {110, -4}, {104, -10}}));
  // Moving inwards raises the low edges and lowers the high ones: 1 and -9 become 2 and -8, and
  // both 9s become 8.
  MakeBoxBand(tPoint(1, -9), tPoint(9, 9), 0, ring);
  EXPECT_EQ(XY(ring), (tXYList{{2, -8}, {2, 8}, {8, 8}, {8, -8}})) << "odd edges move inwards";
}

TEST(ObstructionGeometry, SegmentBandsAreElongatedOctagons)
{
  tRing ring;
  // A |dx| of 1 is snapped to 0, which leaves a single point without a direction. The caller gets
  // an empty ring and has to expect that for very short segments.
  MakeSegmentBand(tPoint(0, 0), tPoint(1, 0), 20, ring);
  EXPECT_TRUE(ring.empty()) << "the snap moves the odd end onto the other one";

  // Width 20: R = 10, T = 4.14 rounded to 6; the upper half moves by the segment.
  MakeSegmentBand(tPoint(0, 100), tPoint(0, 0), 20, ring);
  EXPECT_EQ(XY(ring),
            (tXYList{{-6, -10}, {-10, -6}, {-10, 106}, {-6, 110}, {6, 110}, {10, 106}, {10, -6}, {6, -10}}));
  // The eight points are those of an octagon around the left end, and the ones facing the right
  // end are shifted by the segment. Here the four right-hand points move by 100 in x: (6, 10)
  // becomes (106, 10).
  MakeSegmentBand(tPoint(0, 0), tPoint(100, 0), 20, ring);
  EXPECT_EQ(XY(ring),
            (tXYList{{-6, -10}, {-10, -6}, {-10, 6}, {-6, 10}, {106, 10}, {110, 6}, {110, -6}, {106, -10}}));
  // For a diagonal the octagon splits along the other diagonal: (-6, 10) moves to (94, 110) while
  // (-10, 6) stays. The long side between them rises 104 over 104 and so runs parallel to the
  // segment.
  MakeSegmentBand(tPoint(0, 0), tPoint(100, 100), 20, ring);
  EXPECT_EQ(
      XY(ring),
      (tXYList{{-6, -10}, {-10, -6}, {-10, 6}, {94, 110}, {106, 110}, {110, 106}, {110, 94}, {6, -10}}));
  // The left end is (0, 100), so the points belonging to it carry that offset, and those at (100,
  // 0) carry the other. The ring still starts with the octagon's lower left point, which here
  // belongs to the right end: (-6 + 100, -10).
  MakeSegmentBand(tPoint(0, 100), tPoint(100, 0), 20, ring);
  EXPECT_EQ(
      XY(ring),
      (tXYList{{94, -10}, {-10, 94}, {-10, 106}, {-6, 110}, {6, 110}, {110, 6}, {110, -6}, {106, -10}}));
  // A general direction: the horizontal band of its length turned about the left end.
  MakeSegmentBand(tPoint(30, 40), tPoint(0, 0), 20, ring);
  // The ends come right to left and are put in order first, so the band turns about (0, 0). The
  // length is 50, hence 56 and 60 at the far end, and the angle is about 53 degrees. The turned
  // points are off the grid and are compared with a tolerance.
  const double angle = std::atan2(40.0, 30.0);
  EXPECT_TRUE(
      Near(XY(ring),
           Turned({{-6, -10}, {-10, -6}, {-10, 6}, {-6, 10}, {56, 10}, {60, 6}, {60, -6}, {56, -10}}, angle)))
      << ::testing::PrintToString(XY(ring));
  EXPECT_GT(boost::geometry::area(ring), 0);
}

// An arc in n steps gives 2n + 9 points: 95 degrees need 10 steps and so 29 points, while 25 or 30
// degrees take 3 steps and 15 points. The angles go counter-clockwise from start to end, so 350 to
// 20 is a sweep of 30 degrees and not of -330.
TEST(ObstructionGeometry, ArcBandsStepAtMostTenDegrees)
{
  const struct {
    const char* what;
    double start, end;
    size_t points;
  } cases[] = {
      {"25 degrees: the minimum of 3 steps", 0, 25, 15},
      {"95 degrees: 10 steps", 0, 95, 29},
      {"across 0 degrees: 30 degrees in 3 steps", 350, 20, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tRing ring;
    ASSERT_TRUE(MakeArcBand(P(0, 0), 1000, 100, c.start * Pi / 180, c.end * Pi / 180, ring));
    EXPECT_EQ(ring.size(), c.points);
    EXPECT_GT(boost::geometry::area(ring), 0) << "clockwise";
    // The inner arc starts at the inner radius, rounded towards the centre.
    const double inner = std::hypot(ring[0].x(), ring[0].y());
    EXPECT_LE(inner, 950 + 1e-9);
    // The inner radius is 1000 - 100 / 2 = 950. Rounding both coordinates to whole units moves a
    // point by less than the square root of 2, so it stays above 948.5.
    EXPECT_GT(inner, 948.5);
    // Every outer point lies beyond the outer radius by at most the polygon's bulge.
    const size_t n = (c.points - 9) / 2;
    // Indices 0 to n are the inner arc and n + 5 to 2n + 4 the outer one; the rest close the two
    // ends.
    for (size_t i = n + 5; i < 2 * n + 5; ++i) {
      const double r = std::hypot(ring[i].x(), ring[i].y());
      EXPECT_GT(r, 1048);
      // The corners of a polygon drawn around a circle lie at radius / cos(half a step). A step of
      // at most 10 degrees gives cos(5 degrees) and about 1054; the added unit allows for
      // rounding.
      EXPECT_LT(r, 1050 / std::cos(5 * Pi / 180) + 1);
    }
  }
  tRing ring;
  // The ring starts with a point in it, so the check for emptiness shows that a refused arc clears
  // what the caller passed in.
  ring.push_back(P(1, 1));
  // 0.05 x 190 = 9.5 > 100 - 95.
  EXPECT_FALSE(MakeArcBand(P(0, 0), 100, 190, 0, Pi / 2, ring));
  EXPECT_TRUE(ring.empty());
  EXPECT_TRUE(MakeArcBand(P(0, 0), 100, 180, 0, Pi / 2, ring)) << "0.05 x 180 = 9 is below 100 - 90";
}

// Rounding to whole units moves the inner arc towards the centre and the outer arc away
// from it: no edge comes nearer to the copper than the band's half width.
TEST(ObstructionGeometry, ArcBandsNeverFallShortOfTheirWidth)
{
  // A fractional centre, radius, width and angles make sure that the rounding really moves the
  // points, and in different directions.
  const tDoublePoint centre(0.25, -0.5);
  tRing ring;
  ASSERT_TRUE(MakeArcBand(centre, 1000.3, 100.2, 0.3, 1.9, ring));
  const size_t n = (ring.size() - 9) / 2;
  // The outer arc's edges from the first to the last outer point.
  for (size_t i = n + 5; i + 1 < 2 * n + 5; ++i) {
    tDoublePoint foot;
    double distance;
    // The corners alone would not do here: an outer edge comes closest to the centre between its
    // ends, so the distance is taken to the whole edge.
    NearestPointOnSegment(ring[i], ring[i + 1], centre, foot, distance);
    EXPECT_GE(distance, 1000.3 + 50.1) << "outer edge " << i;
  }
  // For the inner arc the points are enough, because a straight edge between two points of a disc
  // stays inside that disc.
  for (size_t i = 0; i <= n; ++i)
    EXPECT_LE(Distance(ring[i], centre), 1000.3 - 50.1) << "inner point " << i;
}

// Where segments overlap along a line there is no single crossing, so the result is the shared
// point nearest to the first segment's start: A itself if it lies on the other segment, otherwise
// the nearer end of the other. From (0, 0), the ends 15 and 5 give (5, 0), whatever their order.
TEST(ObstructionGeometry, IntersectSegments)
{
  const struct {
    const char* what;
    tXY a, b, c, d;
    bool crosses;
    tXY point;
  } cases[] = {
      {"collinear overlap: the nearer end of the other", {0, 0}, {10, 0}, {4, 0}, {20, 0}, true, {4, 0}},
      {"collinear end to end", {0, 0}, {10, 0}, {10, 0}, {20, 0}, true, {10, 0}},
      {"parallel and distinct", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false, {}},
      {"collinear, apart", {0, 0}, {10, 0}, {11, 0}, {20, 0}, false, {}},
      {"collinear, A inside the other", {5, 0}, {30, 0}, {0, 0}, {10, 0}, true, {5, 0}},
      {"collinear, both ends of the other on it: the one nearer A",
       {0, 0},
       {20, 0},
       {15, 0},
       {5, 0},
       true,
       {5, 0}},
      {"A equals D", {3, 3}, {8, 9}, {-4, 0}, {3, 3}, true, {3, 3}},
      {"a plain crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {"lines cross beyond the segments", {0, 0}, {10, 10}, {20, 0}, {30, -10}, false, {}},
      {"an end exactly on a vertical segment", {5, -5}, {5, 5}, {5, 2}, {9, 7}, true, {5, 2}},
      {"an end exactly on a horizontal segment", {3, 1}, {7.5, 3}, {0, 3}, {10, 3}, true, {7.5, 3}},
      {"a horizontal crossing a vertical", {0, 5}, {10, 5}, {3, 0}, {3, 10}, true, {3, 5}},
      {"a point on the other segment", {4, 4}, {4, 4}, {0, 0}, {10, 10}, true, {4, 4}},
      {"a point beside the other segment", {4, 5}, {4, 5}, {0, 0}, {10, 10}, false, {}},
      {"two points never cross", {4, 4}, {4, 4}, {5, 5}, {5, 5}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tDoublePoint point;
    EXPECT_EQ(IntersectSegments(P(c.a.first, c.a.second), P(c.b.first, c.b.second), P(c.c.first, c.c.second),
                                P(c.d.first, c.d.second), point),
              c.crosses);
    // The point means something only after a true result. After a false one both coordinates are
    // infinite, so a distance measured to it cannot win a search for the nearest point.
    if (c.crosses) {
      EXPECT_NEAR(point.x(), c.point.first, 1e-9);
      EXPECT_NEAR(point.y(), c.point.second, 1e-9);
    } else {
      EXPECT_TRUE(std::isinf(point.x()) && std::isinf(point.y())) << "the point stays at infinity";
    }
  }
}

// A horizontal line meeting a vertical one crosses at the vertical line's x, in either
// order of the two.
TEST(ObstructionGeometry, IntersectLinesOfTheTwoAxes)
{
  tDoublePoint point;
  SegmentPosition first = psNone, second = psNone;
  ASSERT_TRUE(IntersectLines(P(0, 5), P(10, 5), P(3, 0), P(3, 10), point, first, second));
  EXPECT_EQ(XYOf(point), tXY(3, 5));
  EXPECT_EQ(first, psInside);
  EXPECT_EQ(second, psInside);
  // The lines are unlimited, so this returns true although the second segment stops at x = 10. The
  // code tells the difference, and it follows the walking direction: going from 20 to 10, the
  // crossing at 3 lies beyond the end.
  ASSERT_TRUE(IntersectLines(P(3, 0), P(3, 10), P(20, 5), P(10, 5), point, first, second));
  EXPECT_EQ(XYOf(point), tXY(3, 5));
  EXPECT_EQ(first, psInside);
  EXPECT_EQ(second, psBeyond);

  const struct {
    tXY r, s;
    SegmentPosition onPQ, onRS;
  } positions[] = {
      {{-5, -5}, {-5, 5}, psBefore, psInside}, {{0, -5}, {0, 5}, psAtStart, psInside},
      {{15, 5}, {15, 10}, psBeyond, psBefore}, {{10, -10}, {10, 0}, psAtEnd, psAtEnd},
      {{-5, 5}, {5, -5}, psAtStart, psInside},
  };
  // The first line stays (0, 0)-(10, 0) and the other one is moved along it. For (15, 5)-(15, 10)
  // the crossing is (15, 0), past the end of the first and ahead of the start of the second, so
  // the two codes differ.
  for (const auto& c : positions) {
    SCOPED_TRACE(::testing::PrintToString(c.r));
    ASSERT_TRUE(IntersectLines(P(0, 0), P(10, 0), P(c.r.first, c.r.second), P(c.s.first, c.s.second), point,
                               first, second));
    EXPECT_EQ(first, c.onPQ);
    EXPECT_EQ(second, c.onRS);
  }
  // Parallel lines have no crossing and a zero-length segment has no direction; both give false,
  // and a caller has to handle them before reading the codes.
  EXPECT_FALSE(IntersectLines(P(0, 0), P(10, 0), P(0, 1), P(10, 1), point, first, second));
  EXPECT_FALSE(IntersectLines(P(0, 0), P(0, 0), P(0, 1), P(10, 1), point, first, second));
}

// The point is the first shared one when walking from p to q. With p = 10, q = 0 and the other
// segment from 2 to 8 that is 8, not 2. Each code is seen from its own segment, so "within" on one
// side goes with "contains" on the other, and equal segments are "within" on both.
TEST(ObstructionGeometry, ClassifyCollinearOverlap)
{
  const struct {
    const char* what;
    tXY p, q, r, s;
    bool overlaps;
    tXY point;
    SegmentPosition onPQ, onRS;
  } cases[] = {
      {"equal", {0, 0}, {10, 0}, {10, 0}, {0, 0}, true, {0, 0}, psWithin, psWithin},
      {"touching at the first one's end",
       {0, 0},
       {10, 0},
       {10, 0},
       {20, 0},
       true,
       {10, 0},
       psAtEnd,
       psAtStart},
      {"touching at the first one's start",
       {0, 0},
       {10, 0},
       {-5, 0},
       {0, 0},
       true,
       {0, 0},
       psAtStart,
       psAtEnd},
      {"within", {2, 0}, {8, 0}, {0, 0}, {10, 0}, true, {2, 0}, psWithin, psContains},
      {"containing, walked backwards", {10, 0}, {0, 0}, {2, 0}, {8, 0}, true, {8, 0}, psContains, psWithin},
      {"partial, on the first one's end side",
       {0, 0},
       {10, 0},
       {5, 0},
       {15, 0},
       true,
       {5, 0},
       psOverlapAtEnd,
       psOverlapAtStart},
      {"partial, on the first one's start side",
       {0, 0},
       {10, 0},
       {5, 0},
       {-5, 0},
       true,
       {0, 0},
       psOverlapAtStart,
       psOverlapAtStart},
      {"vertical, partial", {0, 0}, {0, 10}, {0, -5}, {0, 5}, true, {0, 0}, psOverlapAtStart, psOverlapAtEnd},
      {"apart", {0, 0}, {10, 0}, {11, 0}, {15, 0}, false, {}, psNone, psNone},
  };
  // The overlap codes name the end that is covered. In the row with r = 5 and s = -5 both starts
  // lie inside the other segment, so both codes say start; reversing one segment would change its
  // code but not the overlap.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tDoublePoint point(-1, -1);
    SegmentPosition onPQ = psNone, onRS = psNone;
    EXPECT_EQ(ClassifyCollinearOverlap(P(c.p.first, c.p.second), P(c.q.first, c.q.second),
                                       P(c.r.first, c.r.second), P(c.s.first, c.s.second), point, onPQ, onRS),
              c.overlaps);
    if (!c.overlaps)
      continue;
    EXPECT_EQ(XYOf(point), c.point);
    EXPECT_EQ(onPQ, c.onPQ);
    EXPECT_EQ(onRS, c.onRS);
  }
}

// The foot lies on the unlimited line, while the nearest point is held to the segment. For (-3, 2)
// the foot is (-3, 0) but the nearest point is (0, 0), at a distance of hypot(3, 2), about 3.6. A
// segment of length zero gives its one point for both, with psAtStart.
TEST(ObstructionGeometry, ProjectionsAndNearestPoints)
{
  const struct {
    tXY a, b, p;
    tXY foot;
    SegmentPosition position;
    tXY nearest;
  } cases[] = {
      {{0, 0}, {10, 0}, {4, 7}, {4, 0}, psInside, {4, 0}},
      {{0, 0}, {10, 10}, {0, 10}, {5, 5}, psInside, {5, 5}},
      {{0, 0}, {10, 0}, {-3, 2}, {-3, 0}, psBefore, {0, 0}},
      {{0, 0}, {10, 0}, {14, -2}, {14, 0}, psBeyond, {10, 0}},
      {{0, 0}, {10, 0}, {0, 0}, {0, 0}, psAtStart, {0, 0}},
      {{0, 0}, {10, 0}, {10, 0}, {10, 0}, psAtEnd, {10, 0}},
      {{3, 3}, {3, 3}, {8, 8}, {3, 3}, psAtStart, {3, 3}},
      {{0, 0}, {0, 10}, {5, 4}, {0, 4}, psInside, {0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.p));
    tDoublePoint foot, nearest;
    SegmentPosition position = psNone;
    ProjectPointOnLine(P(c.a.first, c.a.second), P(c.b.first, c.b.second), P(c.p.first, c.p.second), foot,
                       position);
    EXPECT_NEAR(foot.x(), c.foot.first, 1e-9);
    EXPECT_NEAR(foot.y(), c.foot.second, 1e-9);
    EXPECT_EQ(position, c.position);
    double distance = -1;
    NearestPointOnSegment(P(c.a.first, c.a.second), P(c.b.first, c.b.second), P(c.p.first, c.p.second),
                          nearest, distance);
    EXPECT_NEAR(nearest.x(), c.nearest.first, 1e-9);
    EXPECT_NEAR(nearest.y(), c.nearest.second, 1e-9);
    EXPECT_NEAR(distance, std::hypot(c.p.first - c.nearest.first, c.p.second - c.nearest.second), 1e-9);
  }
  tDoublePoint nearest;
  double distance;
  // A point on the segment must give a distance of exactly zero, without rounding left over, so
  // there is no tolerance here.
  NearestPointOnSegment(P(0, 0), P(10, 0), P(5, 0), nearest, distance);
  EXPECT_EQ(distance, 0);
  NearestPointOnSegment(P(-5, 0), P(5, 0), P(0, 0), nearest, distance);
  EXPECT_EQ(XYOf(nearest), tXY(0, 0));
}

// Angles run counter-clockwise from the positive x axis, from 0 up to but not including a full
// turn. A component of 1e-8 is treated as zero: (5, 1e-8) would otherwise give 2e-9, far outside
// the tolerance of 1e-12.
TEST(ObstructionGeometry, AnglesAndRotations)
{
  const struct {
    tXY v;
    double angle;
  } vectors[] = {
      {{5, 0}, 0},          {{5, 1e-8}, 0},         {{-5, 0}, Pi},
      {{0, 3}, Pi / 2},     {{1e-8, -3}, 1.5 * Pi}, {{1, 1}, Pi / 4},
      {{-1, 1}, 0.75 * Pi}, {{-1, -1}, 1.25 * Pi},  {{1, -1}, 1.75 * Pi},
  };
  for (const auto& c : vectors)
    EXPECT_NEAR(VectorAngle(P(c.v.first, c.v.second)), c.angle, 1e-12) << ::testing::PrintToString(c.v);
  // The sweep goes counter-clockwise from the second argument to the third, so swapping the two
  // gives the rest of the full turn: a quarter becomes three quarters.
  EXPECT_NEAR(SweepAngle(P(0, 0), P(1, 0), P(0, 1)), Pi / 2, 1e-12);
  EXPECT_NEAR(SweepAngle(P(0, 0), P(0, 1), P(1, 0)), 1.5 * Pi, 1e-12);
  EXPECT_NEAR(NormalizeAngle(-Pi / 2), 1.5 * Pi, 1e-12);
  EXPECT_NEAR(NormalizeAngle(5 * Pi), Pi, 1e-12);
  // Mirroring replaces an angle by pi minus the angle, brought back into one turn, and a
  // coordinate by twice the axis minus itself: 2 * 10 - 3 = 17.
  EXPECT_NEAR(MirrorAngle(Pi / 6), 5 * Pi / 6, 1e-12);
  EXPECT_NEAR(MirrorAngle(Pi), 0, 1e-12);
  EXPECT_EQ(MirrorCoordinate(10, 3), 17);
  const tDoublePoint turned = RotatePoint(P(11, 1), P(1, 1), Pi / 2);
  EXPECT_NEAR(turned.x(), 1, 1e-12);
  EXPECT_NEAR(turned.y(), 11, 1e-12);
  // A rotation by zero has to return the point bit for bit. Subtracting and adding the centre 7
  // would already disturb the last digits of 0.1.
  EXPECT_EQ(XYOf(RotatePoint(P(0.1, 0.2), P(7, 7), 0)), tXY(0.1, 0.2));
  // The step from (1, 1) to (4, 2) is (3, 1). Turned left it is (-1, 3), which ends at (0, 4); the
  // flag turns it right instead, to (1, -3) and (2, -2).
  EXPECT_EQ(XYOf(PerpendicularPoint(P(1, 1), P(4, 2))), tXY(0, 4));
  EXPECT_EQ(XYOf(PerpendicularPoint(P(1, 1), P(4, 2), true)), tXY(2, -2));
  // Each coordinate is rounded separately towards the target: 1.5 goes down to 1 and -1.5 goes up
  // to -1.
  EXPECT_EQ(XYOf(RoundTowards(P(1.5, -1.5), P(-1, 0))), tXY(1, -1));
  EXPECT_GT(Cross(P(0, 0), P(1, 0), P(0, 1)), 0) << "left of a->b";
  EXPECT_TRUE(IsSamePoint(P(0, 0), P(0, 1e-7)));
  EXPECT_FALSE(IsSamePoint(P(0, 0), P(0, 2e-7)));
  double slope, intercept;
  // A vertical line has no y intercept, so the slope is infinite and the intercept holds its x. A
  // caller must test the slope before using the intercept. Two equal points give false.
  ASSERT_TRUE(GetLineParameters(P(2, 0), P(2, 9), slope, intercept));
  EXPECT_TRUE(std::isinf(slope));
  EXPECT_EQ(intercept, 2);
  ASSERT_TRUE(GetLineParameters(P(0, 1), P(2, 5), slope, intercept));
  EXPECT_EQ(slope, 2);
  EXPECT_EQ(intercept, 1);
  EXPECT_FALSE(GetLineParameters(P(2, 2), P(2, 2), slope, intercept));
}

// One row per object kind: the route signal FAST has class 1, every object's signal (if
// any) class 0; the class pair 1-0 demands 20000, above every base distance.
TEST(ObstructionGeometry, ClearancesByObjectKind)
{
  RoutingBoard::tRoutingBoard board;
  ASSERT_TRUE(board.Board());
  oSignal* route = board.Sig("FAST");
  ASSERT_TRUE(route);
  // Via distances are listed separately from wire distances because the two can disagree entirely:
  // vRestrict holds vias off by 7000 and leaves wires alone.
  const struct {
    const char* what;
    oAny* object;
    int32_t wire, via;
    bool classApplies;
  } cases[] = {
      {"pad", board.Contact("1"), 2000, 4000, true},
      {"SMD", board.Contact("2"), 2000, 4000, true},
      {"contact reference", board.SignalObject("SLOW", "ContactRef"), 2000, 4000, true},
      {"via", board.SignalObject("SLOW", "Via"), 3000, 5000, true},
      {"wire on a copper layer", board.SignalObject("SLOW", "Wire"), 1000, 3000, true},
      {"plain circle on a copper layer", board.Plain("Circle"), 1000, 3000, true},
      {"dimension wire", board.Plain("Wire", 20), 6000, 6000, false},
      {"hole, off the signal layers", board.Plain("Hole"), 6000, 6000, false},
      {"tRestrict", board.Plain("Rectangle", 41), 7000, 7000, false},
      {"bRestrict", board.Plain("Rectangle", 42), 7000, 7000, false},
      {"vRestrict counts for vias only", board.Plain("Rectangle", 43), 0, 7000, false},
      {"silk screen", board.Plain("Wire", 21), 0, 0, false},
  };
  for (bool pairAbove : {false, true}) {
    // A class distance of 0 leaves the base distances in force, and 20000 replaces them wherever
    // the classes apply. The search object is built after this line in each round, because answers
    // kept from the earlier rules would no longer be right.
    board.Rules().GetNetClass(1)->SetClearance(0, pairAbove ? 20000 : 0);
    // The kept answers of one search, asked twice for each object: the second time
    // from what the first kept.
    cWireClearances search(route);
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (pairAbove ? ", class pair 20000" : "") + (pass ? ", kept" : ""));
        ASSERT_TRUE(c.object);
        // The larger of the two distances wins, and the class pair counts just for copper objects.
        // Dimension, restrict and silk screen rows must stay unchanged even with the pair at
        // 20000.
        const bool raised = pairAbove && c.classApplies;
        EXPECT_EQ(GetWireClearance(route, c.object), raised ? 20000 : c.wire);
        EXPECT_EQ(GetViaClearance(route, c.object), raised ? 20000 : c.via);
        EXPECT_EQ(search.Of(c.object), raised ? 20000 : c.wire);
      }
  }
  EXPECT_TRUE(board.answers.Messages().isEmpty());
}

// Without a route signal the report names the clearance code, and the object's own
// drawing answers (3000, not the default rules' distance) with class 0: the class pair
// 1-0 does not apply.
TEST(ObstructionGeometry, ClearanceWithoutRouteSignal)
{
  RoutingBoard::tRoutingBoard board;
  ASSERT_TRUE(board.Board());
  // The high class distance is what makes the next check meaningful: 3000 can come back only if
  // the pair was left out.
  board.Rules().GetNetClass(1)->SetClearance(0, 20000);
  EXPECT_EQ(GetWireClearance(nullptr, board.SignalObject("SLOW", "Via")), 3000);
  ASSERT_EQ(board.answers.Messages().size(), 1);
  cWireClearances search(nullptr);
  EXPECT_EQ(search.Of(board.SignalObject("SLOW", "Via")), 3000);
  // The search object reports the lack of a route signal too, one more message for one more
  // question.
  EXPECT_EQ(board.answers.Messages().size(), 2);
  EXPECT_TRUE(board.answers.Contains(QStringLiteral("obstrutils.cpp")));
  // With a route signal the same via gives 20000, which shows that the class pair was in force all
  // along.
  EXPECT_EQ(GetViaClearance(board.Sig("FAST"), board.SignalObject("SLOW", "Via")), 20000);
}

} // namespace ObstrUtilsTest
