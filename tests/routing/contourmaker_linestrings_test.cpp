// Line strings of wire paths and their crossings with rings: building, cutting and
// measuring them, probing along them, cleaning them, and the intersection records.
#include "routing/contourmaker.h"

#include "model/o_wire.h"

#include "message_answers.h"
#include "ring_points.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/relate.hpp>
#include <boost/geometry/algorithms/within.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace LineStringsTest {

using namespace RingPoints;

constexpr double Infinity = std::numeric_limits<double>::infinity();

tDoublePoint P(double x, double y)
{
  return tDoublePoint(x, y);
}

tXY XYOf(const tDoublePoint& p)
{
  return {p.x(), p.y()};
}

// A clockwise square from (0, 0) to (10, 10).
tRing Square()
{
  return MakeRing({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
}

tIntersection At(double x, double y, uint32_t segment)
{
  tIntersection intersection;
  intersection.point = P(x, y);
  intersection.lineStringPosn = segment;
  return intersection;
}

TEST(LineStrings, MakeLineStringJoinsWiresInPathOrder)
{
  const auto wire = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2, double curve = 0) {
    auto made = std::make_unique<oWire>();
    made->SetWithCurve(x1, y1, x2, y2, 10, 1, 0, curve, true);
    return made;
  };
  const auto a = wire(0, 0, 10, 0), b = wire(10, 0, 10, 10), zero = wire(5, 5, 5, 5);
  const auto arc = wire(10, 10, 0, 10, 90), apart = wire(0, 20, 0, 30);
  const struct {
    const char* what;
    std::vector<oWire*> wires;
    tXYList points;
  } cases[] = {
      {"two joined wires", {a.get(), b.get()}, {{0, 0}, {10, 0}, {10, 10}}},
      {"a zero-length wire alone", {zero.get()}, {{5, 5}}},
      {"an arc gives its ends", {a.get(), b.get(), arc.get()}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {"a gap adds the next wire's first end", {b.get(), apart.get()}, {{10, 0}, {10, 10}, {0, 20}, {0, 30}}},
      {"no wires", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XY(MakeLineString(c.wires)), c.points) << c.what;
    // One wire on its own gives what a list of it gives.
    if (c.wires.size() == 1)
      EXPECT_EQ(XY(MakeLineString(c.wires.front())), c.points) << c.what;
  }
  for (const oWire* one : {a.get(), arc.get(), zero.get()})
    EXPECT_EQ(XY(MakeLineString(one)), XY(MakeLineString(std::vector<oWire*>{const_cast<oWire*>(one)})));
  EXPECT_TRUE(MakeLineString(static_cast<const oWire*>(nullptr)).empty());
}

TEST(LineStrings, CuttingAndMeasuring)
{
  const tLineString line = MakeLine({{0, 0}, {10, 0}, {10, 10}, {20, 10}});
  tLineString out;
  ASSERT_TRUE(CutLineStringAt(line, At(10, 4, 1), out));
  EXPECT_EQ(XY(out), (tXYList{{0, 0}, {10, 0}, {10, 4}}));
  ASSERT_TRUE(CutLineStringAt(line, At(10, 0, 1), out));
  EXPECT_EQ(XY(out), (tXYList{{0, 0}, {10, 0}})) << "the point equals the last kept one";
  EXPECT_TRUE(CutLineStringAt(line, At(20, 10, 3), out)) << "the last index: a copy ending at the point";
  EXPECT_EQ(XY(out), XY(line));
  EXPECT_FALSE(CutLineStringAt(line, At(5, 5, 3), out)) << "the last index, another point";
  EXPECT_FALSE(CutLineStringAt(line, At(5, 5, 4), out)) << "beyond the last point";

  ASSERT_TRUE(GetSubLineString(line, 0, P(4, 0), 2, P(15, 10), out));
  EXPECT_EQ(XY(out), (tXYList{{4, 0}, {10, 0}, {10, 10}, {15, 10}}));
  ASSERT_TRUE(GetSubLineString(line, 0, P(10, 0), 1, P(10, 10), out));
  EXPECT_EQ(XY(out), (tXYList{{10, 0}, {10, 10}})) << "A equal to point a + 1 is not repeated";
  ASSERT_TRUE(GetSubLineString(line, 1, P(10, 2), 1, P(10, 8), out));
  EXPECT_EQ(XY(out), (tXYList{{10, 2}, {10, 8}}));
  EXPECT_FALSE(GetSubLineString(line, 2, P(10, 2), 1, P(10, 8), out)) << "b before a";
  EXPECT_FALSE(GetSubLineString(line, 0, P(0, 0), 3, P(20, 10), out)) << "b names the last point";

  EXPECT_DOUBLE_EQ(GetPathLength(line, 0, P(4, 0), 2, P(15, 10)), 6 + 10 + 5);
  EXPECT_DOUBLE_EQ(GetPathLength(line, 0, P(4, 0), 1, P(10, 3)), 6 + 3);
  EXPECT_EQ(GetPathLength(line, 0, P(4, 0), 3, P(20, 10)), 0) << "j beyond size - 2";
  EXPECT_EQ(GetPathLength(MakeLine({{0, 0}}), 0, P(0, 0), 0, P(0, 0)), 0);
  double length = -1;
  EXPECT_TRUE(IsLengthWithin(line, 30, length));
  EXPECT_EQ(length, 30);
  EXPECT_FALSE(IsLengthWithin(line, 25, length));
  EXPECT_EQ(length, 30) << "the sum that passed the limit";
  EXPECT_FALSE(IsLengthWithin(line, 15, length));
  EXPECT_EQ(length, 20);
}

// Both points on one segment: the way between them, not round the segment's ends.
TEST(LineStrings, PathLengthOnOneSegment)
{
  const tLineString line = MakeLine({{0, 0}, {100, 0}});
  EXPECT_DOUBLE_EQ(GetPathLength(line, 0, P(40, 0), 0, P(60, 0)), 20);
  EXPECT_DOUBLE_EQ(GetPathLength(line, 0, P(0, 0), 0, P(100, 0)), 100);
}

TEST(LineStrings, StepAlongLineString)
{
  const tLineString line = MakeLine({{0, 0}, {10, 0}, {10, 0}, {10, 10}});
  const struct {
    const char* what;
    int segment;
    tXY from;
    bool stepped;
    tXY to;
  } cases[] = {
      {"half a unit along the segment", 0, {4, 0}, true, {4.5, 0}},
      {"0.3 before a vertex: the vertex", 0, {9.7, 0}, true, {10, 0}},
      {"at a vertex: past the repeated point onto the next segment", 0, {10, 0}, true, {10, 0.5}},
      {"the last index: the last point", 3, {10, 10}, true, {10, 10}},
      {"beyond the last point", 4, {10, 10}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tDoublePoint q(-1, -1);
    EXPECT_EQ(StepAlongLineString(line, c.segment, P(c.from.first, c.from.second), q), c.stepped);
    if (c.stepped) {
      EXPECT_NEAR(q.x(), c.to.first, 1e-12);
      EXPECT_NEAR(q.y(), c.to.second, 1e-12);
    }
  }
}

TEST(LineStrings, FirstIntersectionWithPolygon)
{
  const tRing square = Square();
  tDoublePoint point;
  // The first segment only touches the corner; the second enters through the left edge.
  ASSERT_TRUE(FirstIntersectionWithPolygon(MakeLine({{-5, 5}, {0, 10}, {-5, 5}, {20, 5}}), square, point));
  EXPECT_EQ(XYOf(point), tXY(0, 5));
  ASSERT_TRUE(FirstIntersectionWithPolygon(MakeLine({{5, 20}, {5, 5}}), square, point));
  EXPECT_EQ(XYOf(point), tXY(5, 10)) << "nearest to the segment's start";
  ASSERT_TRUE(FirstIntersectionWithPolygon(MakeLine({{5, 5}, {5, 20}}), square, point));
  EXPECT_EQ(XYOf(point), tXY(5, 10)) << "from inside: the way out";
  EXPECT_FALSE(FirstIntersectionWithPolygon(MakeLine({{-5, 0}, {-5, 20}}), square, point));
  EXPECT_EQ(XYOf(point), tXY(-5, 0)) << "the line string's first point";
  EXPECT_FALSE(FirstIntersectionWithPolygon(MakeLine({{0, -5}, {0, 20}}), square, point)) << "along an edge";
}

// An empty line string has no first point: reported, answered false, the point left.
TEST(LineStrings, FirstIntersectionOfAnEmptyLineString)
{
  cMessageAnswers answers;
  tDoublePoint point(3, 4);
  EXPECT_FALSE(FirstIntersectionWithPolygon(tLineString(), Square(), point));
  EXPECT_EQ(XYOf(point), tXY(3, 4));
  EXPECT_TRUE(answers.Contains(QStringLiteral("contourmaker_linestrings.cpp")));
}

TEST(LineStrings, EnteringPolygons)
{
  const tRing square = Square();
  const struct {
    const char* what;
    tLineString line;
    bool interior, crosses;
    double distance;
  } cases[] = {
      {"crossing", MakeLine({{-5, 5}, {15, 5}}), true, true, 5},
      {"entering from the boundary", MakeLine({{0, 5}, {5, 5}}), true, true, 0},
      {"leaving from the boundary", MakeLine({{0, 5}, {-5, 5}}), false, false, Infinity},
      {"along an edge", MakeLine({{0, 2}, {0, 8}}), false, false, Infinity},
      {"touching a corner", MakeLine({{-5, 5}, {0, 10}}), false, false, std::sqrt(50.0)},
      {"inside", MakeLine({{2, 2}, {8, 8}}), true, true, 0},
      {"outside", MakeLine({{20, 20}, {30, 30}}), false, false, Infinity},
      {"ending on the boundary", MakeLine({{-5, 5}, {0, 5}}), false, false, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IntersectsInterior(c.line, square), c.interior);
    bool interiorsMeet = !c.interior;
    EXPECT_EQ(IntersectsInterior(c.line, square, interiorsMeet), c.interior);
    EXPECT_EQ(interiorsMeet, c.interior) << "a segment's answer is its interior's";
    // Told that the segment enters, the search for its crossing finds what it finds alone.
    if (c.interior) {
      tDoublePoint alone(-1, -1), told(-2, -2);
      EXPECT_EQ(FirstIntersectionWithPolygon(c.line, square, told, true),
                FirstIntersectionWithPolygon(c.line, square, alone));
      EXPECT_EQ(XYOf(told), XYOf(alone));
    }
    EXPECT_EQ(CrossesPolygon(c.line[0], c.line[1], square), c.crosses);
    EXPECT_DOUBLE_EQ(DistanceToPolygon(c.line[0], c.line[1], square), c.distance);
  }
  EXPECT_TRUE(IntersectsInterior(MakeLine({{5, 5}}), square)) << "a single point strictly inside";
  bool pointMeets = true;
  EXPECT_TRUE(IntersectsInterior(MakeLine({{5, 5}}), square, pointMeets));
  EXPECT_FALSE(pointMeets) << "the point alone answers, not an interior of the line string";
  EXPECT_FALSE(IntersectsInterior(MakeLine({{-5, 5}, {15, 5}}), MakeRing({{0, 0}, {0, 10}}))) << "no ring";
  EXPECT_TRUE(IsPointOnClosedSegment(P(5, 0), P(0, 0), P(10, 0)));
  EXPECT_TRUE(IsPointOnClosedSegment(P(10, 0), P(0, 0), P(10, 0)));
  EXPECT_FALSE(IsPointOnClosedSegment(P(11, 0), P(0, 0), P(10, 0)));
  EXPECT_FALSE(IsPointOnClosedSegment(P(5, 1e-9), P(0, 0), P(10, 0)));
}

// A band as a long diagonal wire's outline, from near (0, 0) to near (1000, 1000), 14
// units wide: its envelope holds much that lies far from it. Its long sides run on
// y = x + 14 and y = x - 14.
tRing Band(double offset)
{
  return MakeRing({{offset - 7, offset + 7},
                   {offset + 993, offset + 1007},
                   {offset + 1007, offset + 993},
                   {offset + 7, offset - 7}});
}

tLineString Shifted(const tLineString& line, double offset)
{
  tLineString shifted;
  for (const tDoublePoint& p : line)
    shifted.push_back(P(p.x() + offset, p.y() + offset));
  return shifted;
}

// The quick test answers only where the line string keeps more than a unit clear of the
// ring, outside it; nearer, touching, crossing or inside it leaves the answer to the
// full test, which the interior test gives in every row.
TEST(LineStrings, TheQuickOutsideTestAnswersOnlyWhenSure)
{
  const struct {
    const char* what;
    tLineString line;
    bool clear, interior;
  } rows[] = {
      {"beside the band, inside its envelope", MakeLine({{600, 100}, {900, 400}}), true, false},
      {"across the band's line, beyond its end", MakeLine({{1100, 1000}, {1000, 1100}}), true, false},
      {"ending 1.41 units short of the side", MakeLine({{500, 600}, {500, 516}}), true, false},
      {"ending 0.71 units short of the side", MakeLine({{500, 600}, {500, 515}}), false, false},
      {"ending on a corner", MakeLine({{1107, 993}, {1007, 993}}), false, false},
      {"crossing the band", MakeLine({{500, 600}, {500, 400}}), false, true},
      {"inside the band", MakeLine({{100, 101}, {200, 201}}), false, true},
      {"a bent line passing the end", MakeLine({{1100, 900}, {1100, 1100}, {900, 1100}}), true, false},
      {"a bent line whose second leg crosses", MakeLine({{1100, 900}, {1100, 1100}, {500, 500}}), false, true},
      {"a bent line far beside a long side at first, then across the band",
       MakeLine({{0, 200}, {100, 300}, {500, 400}}), false, true},
      {"a bent line far beside a long side, then 1.2 units from it",
       MakeLine({{0, 200}, {100, 300}, {600, 615.697}}), true, false},
      {"one point far from it", MakeLine({{600, 100}}), true, false},
      {"a point 1.5 units beyond a corner, out of the band's box", MakeLine({{1008.5, 993}}), true, false},
      {"a point 0.5 units beyond a corner, out of the band's box", MakeLine({{1007.5, 993}}), false, false},
      {"a line 0.5 units beside the band's box at a corner", MakeLine({{1007.5, 993}, {1100, 900}}), false, false},
      {"one point inside", MakeLine({{500, 500}}), false, true},
      {"no point", MakeLine({}), false, false},
  };
  for (const double offset : {0.0, 3.2e7}) {
    const tRing band = Band(offset);
    for (const auto& row : rows) {
      SCOPED_TRACE(::testing::Message() << row.what << " at " << offset);
      const tLineString line = Shifted(row.line, offset);
      EXPECT_EQ(IsClearlyOutside(line, band), row.clear);
      EXPECT_EQ(IntersectsInterior(line, band), row.interior);
      if (line.size() == 2)
        EXPECT_EQ(CrossesPolygon(line[0], line[1], band), row.interior);
    }
  }
  // A ring that goes round the square twice holds its inside point twice over: an even
  // count of crossings, but no clear answer.
  const tRing twice = MakeRing({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}});
  EXPECT_FALSE(IsClearlyOutside(MakeLine({{5, 5}}), twice));
  EXPECT_FALSE(IsClearlyOutside(MakeLine({{4, 4}, {6, 6}}), twice));
  EXPECT_TRUE(IsClearlyOutside(MakeLine({{20, 5}, {30, 5}}), twice));
  EXPECT_FALSE(IsClearlyOutside(MakeLine({{20, 5}, {30, 5}}), MakeRing({{0, 0}, {0, 10}}))) << "no ring";
}

// Against the relate of the geometry library on its own, as the interior tests were made
// before the quick test came in front of it: seeded bands and stars far out on the
// board, and line strings that end within a few units of their boundaries, inside the
// margin and beyond it.
TEST(LineStrings, InteriorTestsAgreeWithTheFullRelate)
{
  std::mt19937 random(186);
  const auto uniform = [&random](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  constexpr double Centre = 3.2e7;
  int clear = 0, meeting = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    tRing ring;
    if (trial % 2 == 0) {
      // A wire's band at any angle, clockwise.
      const double angle = uniform(0, 2 * M_PI), length = uniform(1e4, 2e5), half = uniform(500, 5000);
      const double dx = std::cos(angle), dy = std::sin(angle);
      const double nx = -dy * half, ny = dx * half;
      const double x = Centre + uniform(-1e4, 1e4), y = Centre + uniform(-1e4, 1e4);
      ring = MakeRing({{x - nx, y - ny},
                       {x + nx, y + ny},
                       {x + nx + dx * length, y + ny + dy * length},
                       {x - nx + dx * length, y - ny + dy * length}});
      if (boost::geometry::area(ring) < 0)
        std::reverse(ring.begin(), ring.end());
    } else {
      // A star of 5 to 12 points: not convex.
      const int points = 5 + trial % 8;
      for (int k = points; k > 0; --k) {
        const double angle = 2 * M_PI * k / points, radius = uniform(2e3, 2e4) * (k % 2 ? 1 : 0.4);
        ring.push_back(P(Centre + radius * std::cos(angle), Centre + radius * std::sin(angle)));
      }
    }
    double left = ring.front().x(), right = left, bottom = ring.front().y(), top = bottom;
    for (const tDoublePoint& p : ring) {
      left = std::min(left, p.x());
      right = std::max(right, p.x());
      bottom = std::min(bottom, p.y());
      top = std::max(top, p.y());
    }
    // An end in the grown envelope, or a few units off a point of an edge along its normal.
    const auto end = [&]() {
      if (random() % 2)
        return P(uniform(left - (right - left) / 2, right + (right - left) / 2),
                 uniform(bottom - (top - bottom) / 2, top + (top - bottom) / 2));
      const size_t k = random() % ring.size();
      const tDoublePoint& a = ring[k];
      const tDoublePoint& b = ring[(k + 1) % ring.size()];
      const double t = uniform(0, 1), off = uniform(-3, 3);
      const double ex = b.x() - a.x(), ey = b.y() - a.y(), length = std::hypot(ex, ey);
      return P(a.x() + t * ex - ey / length * off, a.y() + t * ey + ex / length * off);
    };
    tLineString line;
    const int points = 1 + trial % 3;
    for (int k = 0; k < points; ++k)
      line.push_back(end());
    tPolygon polygon;
    polygon.outer() = ring;
    const bool related = line.size() >= 2 && boost::geometry::relate(line, polygon, boost::geometry::de9im::mask("T********"));
    const bool pointInside = std::any_of(line.begin(), line.end(),
                                         [&ring](const tDoublePoint& p) { return boost::geometry::within(p, ring); });
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    EXPECT_EQ(IntersectsInterior(line, ring), related || pointInside);
    if (line.size() == 2)
      EXPECT_EQ(CrossesPolygon(line[0], line[1], ring), related);
    if (IsClearlyOutside(line, ring)) {
      ++clear;
      EXPECT_FALSE(related || pointInside);
    }
    meeting += related || pointInside;
  }
  // Both answers come up often enough for the comparison to mean something.
  EXPECT_GT(clear, 300);
  EXPECT_GT(meeting, 300);
}

TEST(LineStrings, RemoveCollinearPoints)
{
  const struct {
    const char* what;
    tLineString line;
    bool removed;
    tXYList points;
    int first, last;
  } cases[] = {
      {"one point on its neighbours' segment",
       MakeLine({{0, 0}, {5, 0}, {10, 0}, {10, 5}}),
       true,
       {{0, 0}, {10, 0}, {10, 5}},
       1,
       1},
      {"a run of them, and a later one",
       MakeLine({{0, 0}, {2, 0}, {4, 0}, {10, 0}, {10, 5}, {10, 8}, {10, 9}}),
       true,
       {{0, 0}, {10, 0}, {10, 9}},
       1,
       5},
      {"a doubled point", MakeLine({{0, 0}, {5, 5}, {5, 5}, {9, 0}}), true, {{0, 0}, {5, 5}, {9, 0}}, 1, 1},
      {"nothing to remove", MakeLine({{0, 0}, {5, 5}, {9, 0}}), false, {{0, 0}, {5, 5}, {9, 0}}, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tLineString line = c.line;
    int first = -1, last = -1;
    EXPECT_EQ(RemoveCollinearPoints(line, first, last), c.removed);
    EXPECT_EQ(XY(line), c.points);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

TEST(LineStrings, RemoveFirstLoop)
{
  tLineString line = MakeLine({{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, -10}});
  int first = -1, last = -1;
  tDoublePoint crossing;
  ASSERT_TRUE(RemoveFirstLoop(line, first, last, crossing));
  EXPECT_EQ(XY(line), (tXYList{{0, 0}, {5, 0}, {5, -10}}));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(XYOf(crossing), tXY(5, 0));

  // Two loops on the first segment: the last crossing wins; only one loop per call.
  line = MakeLine({{0, 0}, {20, 0}, {20, 5}, {15, 5}, {15, -5}, {10, -5}, {10, 5}, {5, 5}, {5, -5}});
  ASSERT_TRUE(RemoveFirstLoop(line, first, last, crossing));
  EXPECT_EQ(XY(line), (tXYList{{0, 0}, {5, 0}, {5, -5}}));
  EXPECT_EQ(last, 7);

  line = MakeLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_FALSE(RemoveFirstLoop(line, first, last, crossing)) << "no loop";
  line = MakeLine({{0, 0}, {10, 0}, {5, -5}});
  EXPECT_FALSE(RemoveFirstLoop(line, first, last, crossing)) << "fewer than four points";
  // A crossing at the point that now follows is not inserted twice.
  line = MakeLine({{0, 0}, {10, 0}, {10, 10}, {5, 0}});
  ASSERT_TRUE(RemoveFirstLoop(line, first, last, crossing));
  EXPECT_EQ(XY(line), (tXYList{{0, 0}, {5, 0}}));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
}

namespace {

// The loop cut by its definition: the first segment that meets a later one (not its
// neighbour), the last segment it meets, every pair asked.
bool LoopByEveryPair(tLineString& line, int& first, int& last, tDoublePoint& crossing)
{
  for (size_t b = 0; b + 1 < line.size(); ++b) {
    bool found = false;
    size_t end = 0;
    tDoublePoint point;
    for (size_t j = b + 2; j + 1 < line.size(); ++j) {
      tDoublePoint candidate;
      if (ObstrUtils::IntersectSegments(line[b], line[b + 1], line[j], line[j + 1], candidate)) {
        found = true;
        end = j;
        point = candidate;
      }
    }
    if (!found)
      continue;
    line.erase(line.begin() + std::ptrdiff_t(b) + 1, line.begin() + std::ptrdiff_t(end) + 1);
    if (!IsSamePointExact(point, line[b]) && !IsSamePointExact(point, line[b + 1]))
      line.insert(line.begin() + std::ptrdiff_t(b) + 1, point);
    first = int(b) + 1;
    last = int(end);
    crossing = point;
    return true;
  }
  return false;
}

} // namespace

// Pairs of segments far apart are not asked, but the segment test lets two segments on
// lines of slopes and intercepts equal within its tolerance meet although they lie a
// little apart, the further from the origin the more, and a segment barely longer than
// the tolerance meet what lies on the line it is taken for: such pairs must still cut.
TEST(LineStrings, RemoveFirstLoopCutsWhereverTheSegmentTestMeets)
{
  // Powers of two keep every coordinate, slope and intercept exact: both lines pass
  // through the origin, their slopes differ by 2^-25, and near 2^30 they lie 32 apart.
  // The first segment and the third overlap by 16 along the lines, and their boxes keep
  // 24 apart; the string then turns away.
  const double X = std::ldexp(1.0, 30), steeper = 0.5 + std::ldexp(1.0, -25);
  const auto onSteeper = [&](double x) { return tDoublePoint(x, steeper * x); };
  const tDoublePoint turn = onSteeper(X + 4080);
  tLineString far{tDoublePoint(X, 0.5 * X), tDoublePoint(X + 4096, 0.5 * (X + 4096)), onSteeper(X + 8192), turn,
                  tDoublePoint(turn.x(), turn.y() + 2000)};
  tDoublePoint unused;
  ASSERT_TRUE(ObstrUtils::IntersectSegments(far[0], far[1], far[2], far[3], unused));
  ASSERT_GT(turn.y() - far[1].y(), 20) << "the boxes keep apart";

  std::mt19937 random(186);
  std::uniform_real_distribution<double> step(-30, 30);
  // A segment a little longer than the tolerance along a diagonal counts as part of an
  // upright line, which meets a segment 580,000 units away.
  const tLineString speck{tDoublePoint(12197398, 2306048), tDoublePoint(12386048, 2117398),
                          tDoublePoint(12227886, 1692440), tDoublePoint(12227886.000000071, 1692439.9999999292),
                          tDoublePoint(12227886, 1600000)};
  ASSERT_TRUE(ObstrUtils::IntersectSegments(speck[0], speck[1], speck[2], speck[3], unused));
  std::vector<std::pair<const char*, tLineString>> cases = {{"far from the origin, nearly on one line", far},
                                                            {"a speck of a segment", speck}};
  for (int n = 0; n < 300; ++n) {
    // Short random walks, some near the origin and some far out, that often cross,
    // touch or run along one another.
    const double origin = n % 2 ? 0 : 2e8;
    tLineString walk{tDoublePoint(origin, origin)};
    const int points = 4 + n % 12;
    for (int k = 1; k < points; ++k) {
      const tDoublePoint& last = walk.back();
      const double dx = std::round(step(random)), dy = n % 3 ? std::round(step(random)) : dx;
      walk.push_back(tDoublePoint(last.x() + dx, last.y() + dy));
    }
    cases.emplace_back("a random walk", walk);
  }
  int cut = 0;
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    tLineString expected = line, got = line;
    int expectedFirst = -1, expectedLast = -1, first = -1, last = -1;
    tDoublePoint expectedCrossing(0, 0), crossing(0, 0);
    const bool expectedCut = LoopByEveryPair(expected, expectedFirst, expectedLast, expectedCrossing);
    ASSERT_EQ(RemoveFirstLoop(got, first, last, crossing), expectedCut);
    cut += expectedCut;
    EXPECT_EQ(XY(got), XY(expected));
    EXPECT_EQ(first, expectedFirst);
    EXPECT_EQ(last, expectedLast);
    if (expectedCut)
      EXPECT_EQ(XYOf(crossing), XYOf(expectedCrossing));
  }
  EXPECT_GT(cut, 50) << "the walks cross often enough to show the cut";
}

TEST(LineStrings, RingSidesAndPushingOut)
{
  const tRing square = Square();
  const struct {
    const char* what;
    tXY point;
    int side;
    tXY nearest;
    int edge;
  } cases[] = {
      {"outside beside the left edge", {-2, 5}, 1, {0, 5}, 0},
      {"inside near the top edge", {5, 9}, -1, {5, 10}, 1},
      {"on the right edge", {10, 4}, 0, {10, 4}, 2},
      {"outside beyond a corner", {12, 13}, 1, {10, 10}, 1},
      {"inside near a corner", {1, 1}, -1, {0, 1}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int side = 9, edge = -1;
    tDoublePoint nearest;
    double distance = -1;
    GetRingSide(square, P(c.point.first, c.point.second), side, nearest, edge, distance);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(XYOf(nearest), c.nearest);
    EXPECT_EQ(edge, c.edge);
    EXPECT_DOUBLE_EQ(distance,
                     std::hypot(c.point.first - c.nearest.first, c.point.second - c.nearest.second));
    EXPECT_EQ(IsOnRingBoundary(P(c.point.first, c.point.second), square), c.side == 0);
  }
  tDoublePoint out;
  ASSERT_TRUE(PushOutOfRing(P(5, 9), square, out));
  EXPECT_NEAR(out.x(), 5, 1e-12);
  EXPECT_NEAR(out.y(), 10.1, 1e-12);
  EXPECT_EQ(PointInRing(out, square), -1);
  EXPECT_FALSE(PushOutOfRing(P(12, 5), square, out));
  EXPECT_EQ(XYOf(out), tXY(12, 5)) << "a point outside stays";
  EXPECT_FALSE(PushOutOfRing(P(10, 5), square, out)) << "on the boundary";
  EXPECT_FALSE(PushOutOfRing(P(5, 5), MakeRing({{0, 0}, {10, 10}}), out)) << "no ring";

  EXPECT_TRUE(IsInsideRingAndBox(P(5, 5), cBox(0, 0, 10, 10), square));
  EXPECT_TRUE(IsInsideRingAndBox(P(10, 5), cBox(0, 0, 10, 10), square)) << "the boundary counts";
  EXPECT_FALSE(IsInsideRingAndBox(P(5, 5), cBox(6, 0, 10, 10), square)) << "outside the box";
  EXPECT_TRUE(IsInsideRingAndBox(P(5.6, 5), cBox(6, 0, 10, 10), square)) << "the point rounded into the box";
  EXPECT_FALSE(IsInsideRingAndBox(P(5, 5), cBox(0, 0, 10, 10), tRing()));
  EXPECT_EQ(PointInRing(P(5, 5), MakeRing({{0, 0}, {10, 10}})), -1);
}

TEST(LineStrings, OctilinearJoints)
{
  const struct {
    tXY a, b;
    bool joins;
    tXY corner;
  } cases[] = {
      {{0, 0}, {10, 4}, true, {4, 4}},  {{0, 0}, {4, 10}, true, {0, 6}}, {{0, 0}, {-4, 10}, true, {-4, 4}},
      {{0, 0}, {10, -4}, true, {6, 0}}, {{10, 4}, {0, 0}, true, {6, 0}}, {{0, 0}, {10, 10}, false, {}},
      {{0, 0}, {10, 0}, false, {}},     {{0, 0}, {0, -7}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.b));
    tDoublePoint corner(-99, -99);
    EXPECT_EQ(GetOctilinearJoint(P(c.a.first, c.a.second), P(c.b.first, c.b.second), corner), c.joins);
    if (!c.joins)
      continue;
    EXPECT_EQ(XYOf(corner), c.corner);
    // One leg orthogonal, the other at 45 degrees.
    const double lx1 = corner.x() - c.a.first, ly1 = corner.y() - c.a.second;
    const double lx2 = c.b.first - corner.x(), ly2 = c.b.second - corner.y();
    const bool firstAxis = lx1 == 0 || ly1 == 0, secondAxis = lx2 == 0 || ly2 == 0;
    EXPECT_NE(firstAxis, secondAxis);
    EXPECT_TRUE(firstAxis ? std::fabs(lx2) == std::fabs(ly2) : std::fabs(lx1) == std::fabs(ly1));
  }
  tPoint corner;
  ASSERT_TRUE(GetOctilinearJointInt(tPoint(0, 0), tPoint(10, 4), corner));
  EXPECT_EQ(corner, tPoint(4, 4));
  EXPECT_FALSE(GetOctilinearJointInt(tPoint(0, 0), tPoint(10, 10), corner));
}

TEST(LineStrings, IntersectionRecords)
{
  const tLineString line = MakeLine({{0, 0}, {10, 0}, {10, 10}});
  tIntersection unset;
  EXPECT_FALSE(IsValidIntersection(unset));
  tIntersection record = At(3, 0, 1);
  record.segmentPosn = 5;
  EXPECT_TRUE(IsValidIntersection(record));
  ResetIntersection(record);
  EXPECT_FALSE(IsValidIntersection(record));
  EXPECT_EQ(record.segmentPosn, 0u);
  EXPECT_EQ(record.lineStringPosn, 0u);

  EXPECT_TRUE(IsAtOrAfter(line, At(10, 2, 1), At(4, 0, 0)));
  EXPECT_FALSE(IsAtOrAfter(line, At(4, 0, 0), At(10, 2, 1)));
  EXPECT_TRUE(IsAtOrAfter(line, At(6, 0, 0), At(4, 0, 0)));
  EXPECT_TRUE(IsAtOrAfter(line, At(4, 0, 0), At(4, 0, 0)));
  EXPECT_FALSE(IsAtOrAfter(line, At(3, 0, 0), At(4, 0, 0)));
  EXPECT_FALSE(IsAtOrAfter(line, unset, At(4, 0, 0)));

  const struct {
    const char* what;
    bool always;
    tIntersection candidate, best;
    bool replaces;
  } cases[] = {
      {"an invalid candidate", true, unset, At(4, 0, 0), false},
      {"no best yet", false, At(4, 0, 0), unset, true},
      {"a later segment", false, At(10, 2, 1), At(4, 0, 0), true},
      {"an earlier segment", false, At(4, 0, 0), At(10, 2, 1), false},
      {"the same segment, nearer its end", false, At(6, 0, 0), At(4, 0, 0), true},
      {"the same segment, farther from its end", false, At(3, 0, 0), At(4, 0, 0), false},
      {"the same point", false, At(4, 0, 0), At(4, 0, 0), true},
      {"an earlier one, always replacing", true, At(4, 0, 0), At(10, 2, 1), true},
      {"a segment beyond size - 2", false, At(10, 10, 2), At(10, 2, 1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tIntersection best = c.best;
    best.segmentPosn = 7;
    tIntersection candidate = c.candidate;
    candidate.segmentPosn = 3;
    KeepLatestIntersection(c.always, line, candidate, best);
    EXPECT_EQ(best.segmentPosn, c.replaces ? 3u : 7u);
  }
}

} // namespace LineStringsTest
