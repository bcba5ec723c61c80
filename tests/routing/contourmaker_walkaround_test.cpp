// Walk-arounds: the entry-exit state machine, contour paths, ring unions, the way out
// of an obstacle, barrier edges and the directions they leave, the wires made from a
// line string, the time budget, and whole walks around foreign vias on small boards.
#include "routing/contourmaker.h"

#include "cstools.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/obstrutils.h"

#include "ring_points.h"
#include "routing_board.h"

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace WalkAroundTest {

using RingPoints::MakeLine;
using RingPoints::MakeRing;
using RingPoints::tXYList;
using RingPoints::XY;

// The square 0..10 clockwise: edge 0 the left side upwards, 1 the top, 2 the right side
// downwards, 3 the bottom.
tRing Square(double left = 0, double bottom = 0, double size = 10)
{
  // The ring starts at the lower left corner and does not repeat it at the end, so edge i joins
  // point i to the next one, and edge 3 leads back to point 0.
  return MakeRing({{left, bottom}, {left, bottom + size}, {left + size, bottom + size}, {left + size, bottom}});
}

tPolygon SquarePolygon(double left, double bottom, double size)
{
  tPolygon polygon;
  polygon.outer() = Square(left, bottom, size);
  return polygon;
}

// A hit belongs to two lines at once: the edge counts along the ring, the segment along the line
// string. The defaults put it on the first segment, away from the line's ends.
tIntersection Hit(double x, double y, uint32_t edge, uint32_t segment = 0, bool atLineEnd = false)
{
  tIntersection hit;
  hit.point = tDoublePoint(x, y);
  hit.segmentPosn = edge;
  hit.lineStringPosn = segment;
  hit.atLineEnd = atLineEnd;
  return hit;
}

// Puts a clock of the test in the engine's place while it lives.
class tTestClock {
public:
  // The clock is one setting for the whole engine, so two of these must not overlap: the inner
  // one's end would also take away the clock of the outer one.
  explicit tTestClock(tEngineClock clock) { SetEngineClock(std::move(clock)); }
  // An empty clock brings back the monotonic one, so a test that ends early through a failed
  // ASSERT does not leave its clock to the tests after it.
  ~tTestClock() { SetEngineClock(tEngineClock()); }
};

// ---------------------------------------------------------------------------------
// The entry-exit state machine

struct tEntryExitRow {
  const char* name;
  tLineString line;
  tIntersectionList hits;
  bool found;
  // Indices into the hits, -1 for none. Entry and inside are the hits where the line reaches the
  // ring and where the stretch within starts, leave and exit the same on the way out. They differ
  // when the line has a vertex on the ring, because that point is then hit once by each adjoining
  // segment: 0, 1, 2, 3 in the row of vertex hits, against 0, 0, 1, 1 for a plain crossing.
  int entry, inside, leave, exit;
};

TEST(WalkAroundSteps, FindEntryExitFollowsTheHitsAlongTheLine)
{
  const tEntryExitRow rows[] = {
      {"out, vertex hit, on the boundary, out again: no stretch inside",
       MakeLine({{-5, 5}, {0, 5}, {0, 8}, {-5, 8}}), {Hit(0, 5, 0, 0), Hit(0, 8, 0, 2)}, false, -1, -1, -1, -1},
      {"out, inside, out", MakeLine({{-5, 5}, {15, 5}}), {Hit(0, 5, 0), Hit(10, 5, 2)}, true, 0, 0, 1, 1},
      {"starting inside cannot give the first stretch", MakeLine({{5, 5}, {15, 5}}), {Hit(10, 5, 2)}, false, -1, -1,
       0, 0},
      {"starting inside, the stretch after the first way out is found", MakeLine({{5, 5}, {15, 5}, {15, 8}, {-5, 8}}),
       {Hit(10, 5, 2), Hit(10, 8, 2, 2), Hit(0, 8, 0, 2)}, true, 1, 1, 2, 2},
      {"vertex hits on the way in and out", MakeLine({{-5, 5}, {0, 5}, {10, 5}, {15, 5}}),
       {Hit(0, 5, 0, 0), Hit(0, 5, 0, 1), Hit(10, 5, 2, 1), Hit(10, 5, 2, 2)}, true, 0, 1, 2, 3},
      {"starting on the boundary", MakeLine({{0, 5}, {15, 5}}), {Hit(0, 5, 0), Hit(10, 5, 2)}, true, 0, 0, 1, 1},
      {"ending on the boundary after the inside", MakeLine({{-5, 5}, {10, 5}}), {Hit(0, 5, 0), Hit(10, 5, 2)}, true,
       0, 0, 1, 1},
      {"a hit past the last segment", MakeLine({{-5, 5}, {15, 5}}), {Hit(0, 5, 0), Hit(10, 5, 2, 1)}, false, 0, 0, -1,
       -1},
  };
  for (const tEntryExitRow& row : rows) {
    SCOPED_TRACE(row.name);
    cMessageAnswers answers;
    // Starting from 9, an index the function does not write cannot pass for a result or for the -1
    // of a failure.
    int entry = 9, inside = 9, leave = 9, exit = 9;
    EXPECT_EQ(FindEntryExit(row.line, Square(), row.hits, entry, inside, leave, exit), row.found);
    if (row.found) {
      EXPECT_EQ(entry, row.entry);
      EXPECT_EQ(inside, row.inside);
      EXPECT_EQ(leave, row.leave);
      EXPECT_EQ(exit, row.exit);
    } else {
      // A failed search may leave a part of its answer behind: in the last row entry and inside
      // are listed as 0 while the way out stays -1. One negative index is enough to mark the
      // stretch as unusable.
      EXPECT_TRUE(entry < 0 || inside < 0 || leave < 0 || exit < 0);
    }
  }
}

TEST(WalkAroundSteps, FindPolygonIntersectionsListsTheCrossingsInLineOrder)
{
  const tRing ring = Square();
  tIntersectionList hits;
  tIntersection start = Hit(-5, 5, 0, 0);
  // The line crosses at y = 5 from left to right, climbs outside at x = 15 and returns at y = 7.
  // So segments 0 and 2 give two hits each and segment 1 none, and on the way back the right side
  // comes before the left.
  FindPolygonIntersections(MakeLine({{-5, 5}, {15, 5}, {15, 7}, {-5, 7}}), start, ring, ring, hits);
  ASSERT_EQ(hits.size(), 4u);
  const uint32_t edges[] = {0, 2, 2, 0}, segments[] = {0, 0, 2, 2};
  const double xs[] = {0, 10, 10, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(hits[i].segmentPosn, edges[i]) << i;
    EXPECT_EQ(hits[i].lineStringPosn, segments[i]) << i;
    EXPECT_DOUBLE_EQ(hits[i].point.x(), xs[i]) << i;
  }

  // The same list goes in again with the four hits of the first call, which also shows that it is
  // emptied at the start.
  FindPolygonIntersections(MakeLine({{-5, 5}, {-1, 5}}), start, ring, ring, hits);
  EXPECT_TRUE(hits.empty()) << "a line that misses the violation ring has no crossings";

  // A last point on the boundary that the crossings already hold counts once.
  FindPolygonIntersections(MakeLine({{5, 5}, {5, 10}}), Hit(5, 5, 0, 0), ring, ring, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].segmentPosn, 1u);
}

// A caller that found a segment of the line string crossing the violation ring may say
// so, and the crossings are the same as when the whole line string is tested: zigzag
// lines at random over a row of squares, most of their segments far from the square
// asked about, and their start anywhere on their first segment.
TEST(WalkAroundSteps, FindPolygonIntersectionsOfALineKnownToEnterAreThoseFoundByTesting)
{
  // The seed is fixed, so runs with one standard library repeat the same lines. The sequence of
  // the distributions may differ between libraries, which is why the count at the end is a loose
  // lower bound.
  std::mt19937 random(77);
  std::uniform_real_distribution<double> x(-40, 140), y(-30, 40), along(0, 1);
  int entering = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const tRing violation = Square(10 * double(random() % 10), 0, 10);
    // The contour lies one unit outside the violation square on each side: it starts at left - 1
    // and -1 and measures 12 instead of 10. Crossings are looked for on this ring, whether there
    // are any is decided by the inner one.
    const tRing contour = Square(violation.front().x() - 1, -1, 12);
    tLineString line;
    const int count = 2 + int(random() % 9);
    for (int k = 0; k < count; ++k)
      line.push_back(tDoublePoint(x(random), y(random)));
    const double t = along(random);
    // The start is interpolated between the first two points, so it lies on segment 0 as the hit
    // says, with t = 0 at the line's first point.
    const tIntersection start = Hit(line[0].x() + t * (line[1].x() - line[0].x()),
                                    line[0].y() + t * (line[1].y() - line[0].y()), 0, 0);
    bool enters = false;
    // The first segment is tested from the start and not from the line's first point: what lies
    // before the start is no part of the walk. Testing the whole segment could claim an entry that
    // the function itself would not find.
    for (size_t i = 0; i + 1 < line.size() && !enters; ++i)
      enters = CrossesPolygon(i == 0 ? start.point : line[i], line[i + 1], violation);
    // Lines that stay out must be skipped, since the flag passed further down is a promise that
    // the line enters, and breaking it is outside what the function offers.
    if (!enters)
      continue;
    ++entering;
    tIntersectionList tested, told;
    FindPolygonIntersections(line, start, violation, contour, tested);
    // The last argument says that the line is known to cross the violation ring. It may save the
    // test but must not change the hits, their order or their points.
    FindPolygonIntersections(line, start, violation, contour, told, true);
    ASSERT_EQ(told.size(), tested.size());
    for (size_t k = 0; k < told.size(); ++k) {
      EXPECT_EQ(told[k].lineStringPosn, tested[k].lineStringPosn) << k;
      EXPECT_EQ(told[k].segmentPosn, tested[k].segmentPosn) << k;
      EXPECT_TRUE(IsSamePointExact(told[k].point, tested[k].point)) << k;
    }
  }
  // Without this bound the test could pass while comparing nothing, had nearly all of the random
  // lines been skipped.
  EXPECT_GT(entering, 300) << "enough lines enter the square";
}

// ---------------------------------------------------------------------------------
// Contour paths and splicing

struct tContourRow {
  const char* name;
  tIntersection entry, exit;
  eContourDirection direction;
  tXYList expected;
};

// Clockwise runs up the left side, so from (0,2) to (0,8) the path stays on the edge, while from
// (0,8) to (0,2) it has to go once around through all four corners. Counter-clockwise it is the
// other way round. The corners between entry and exit are added in walking order, without
// repeating one that the entry already lies on.
TEST(WalkAroundSteps, MakeContourPathWalksTheRingInTheDirection)
{
  const tContourRow rows[] = {
      {"same edge, entry nearer the clockwise start vertex", Hit(0, 2, 0), Hit(0, 8, 0, 1), cdCW, {{0, 2}, {0, 8}}},
      {"same edge, entry farther: once around", Hit(0, 8, 0), Hit(0, 2, 0, 1), cdCW,
       {{0, 8}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 2}}},
      {"same edge counter-clockwise, entry nearer the end vertex", Hit(0, 8, 0), Hit(0, 2, 0, 1), cdCCW,
       {{0, 8}, {0, 2}}},
      {"same edge, equally far", Hit(0, 5, 0), Hit(0, 5, 0, 1), cdCW, {{0, 5}}},
      {"same point on one segment", Hit(0, 5, 0, 1), Hit(0, 5, 0, 1), cdCCW, {{0, 5}}},
      {"left to right clockwise over the top", Hit(0, 5, 0), Hit(10, 5, 2, 1), cdCW,
       {{0, 5}, {0, 10}, {10, 10}, {10, 5}}},
      {"left to right counter-clockwise under the bottom", Hit(0, 5, 0), Hit(10, 5, 2, 1), cdCCW,
       {{0, 5}, {0, 0}, {10, 0}, {10, 5}}},
      {"entry at a vertex drops the repeated point", Hit(0, 10, 0), Hit(10, 5, 2, 1), cdCW,
       {{0, 10}, {10, 10}, {10, 5}}},
  };
  for (const tContourRow& row : rows) {
    SCOPED_TRACE(row.name);
    tLineString path;
    EXPECT_TRUE(MakeContourPath(Square(), row.entry, row.exit, row.direction, path));
    EXPECT_TRUE(RingPoints::Near(XY(path), row.expected));
  }

  cMessageAnswers answers;
  tLineString path;
  // The obstacle direction is a request to choose, not a way to walk. It has to be resolved to one
  // of the two directions first, as ChooseDirectionFromBarriers does; otherwise the path is
  // emptied and the misuse reported once.
  EXPECT_FALSE(MakeContourPath(Square(), Hit(0, 5, 0), Hit(10, 5, 2), cdObstacleDirection, path));
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(answers.Messages().size(), 1);
}

TEST(WalkAroundSteps, SpliceContourPathReplacesTheStretch)
{
  const tLineString path = MakeLine({{0, 5}, {0, 10}, {10, 10}, {10, 5}});
  tLineString line = MakeLine({{-5, 5}, {15, 5}});
  // Both hits lie on segment 0, so its first point stays in front of the path and its second
  // behind it: two points become six.
  SpliceContourPath(line, path, Hit(0, 5, 0, 0), Hit(10, 5, 2, 0));
  EXPECT_TRUE(RingPoints::Near(XY(line), {{-5, 5}, {0, 5}, {0, 10}, {10, 10}, {10, 5}, {15, 5}}));

  line = MakeLine({{0, 5}, {5, 5}, {15, 5}});
  // The mark for the line's end decides here, not the coordinates: the last point (15,5) goes as
  // well, although the exit lies at (10,5).
  SpliceContourPath(line, path, Hit(0, 5, 0, 0, true), Hit(10, 5, 2, 1, true));
  EXPECT_TRUE(RingPoints::Near(XY(line), XY(path))) << "ends at the line's ends replace it all";
}

// ---------------------------------------------------------------------------------
// Unions and the way out

TEST(WalkAroundSteps, UnionRingsGivesOneClockwiseOutlineOrNone)
{
  tRing ring;
  // The squares share a 5 by 5 corner, so the union has 100 + 100 - 25 = 175 units of area and
  // eight corners.
  EXPECT_TRUE(UnionRings({SquarePolygon(0, 0, 10), SquarePolygon(5, 5, 10)}, ring));
  EXPECT_EQ(ring.size(), 8u);
  tPolygon united;
  united.outer() = ring;
  EXPECT_DOUBLE_EQ(boost::geometry::area(united), 175.0) << "positive: clockwise like the router's rings";

  // The ring still holds the union from before; a failure empties it, so an old outline cannot be
  // mistaken for a new one.
  EXPECT_FALSE(UnionRings({SquarePolygon(0, 0, 10), SquarePolygon(20, 0, 10)}, ring));
  EXPECT_TRUE(ring.empty()) << "two outlines are no single union";

  // Four bars around a hole: the hole is passed over.
  EXPECT_TRUE(UnionRings({SquarePolygon(0, 0, 3), SquarePolygon(0, 3, 3), SquarePolygon(0, 6, 3),
                          SquarePolygon(3, 6, 3), SquarePolygon(6, 6, 3), SquarePolygon(6, 3, 3),
                          SquarePolygon(6, 0, 3), SquarePolygon(3, 0, 3)},
                         ring));
  // The eight squares cover 72 units and the hole in the middle 9. An area of 81 shows that the
  // outline runs around the hole as if it were filled. These squares merely touch, which is enough
  // for a union here.
  united.outer() = ring;
  EXPECT_DOUBLE_EQ(boost::geometry::area(united), 81.0);
  EXPECT_FALSE(UnionRings({}, ring));
}

TEST(WalkAroundSteps, GetExitPointFromInsideLeavesTheOutlineThatHoldsThePoint)
{
  const std::vector<tPolygon> apart = {SquarePolygon(0, 0, 10), SquarePolygon(20, 0, 10)};
  tDoublePoint out;
  // The point lies in the second square, 2 units from its left side at x = 20 and farther from the
  // other sides, so that side gives the way out.
  ASSERT_TRUE(GetExitPointFromInside(tDoublePoint(22, 5), apart, out));
  EXPECT_TRUE(RingPoints::Near(XY(std::vector<tDoublePoint>{out}), {{20, 5}}))
      << "the nearest point of the polygon that holds it, not of the first one";

  const std::vector<tPolygon> overlapping = {SquarePolygon(0, 0, 10), SquarePolygon(8, 0, 10)};
  // The sides x = 8 and x = 10 are just as near as the bottom, 1 unit each, but they run inside
  // the union of the two squares. Leaving through one of them would end within the other obstacle,
  // so the squares are merged before the nearest point is taken.
  ASSERT_TRUE(GetExitPointFromInside(tDoublePoint(9, 1), overlapping, out));
  EXPECT_TRUE(RingPoints::Near(XY(std::vector<tDoublePoint>{out}), {{9, 0}})) << "across the merged outline";

  EXPECT_FALSE(GetExitPointFromInside(tDoublePoint(15, 5), apart, out));
  EXPECT_FALSE(GetExitPointFromInside(tDoublePoint(0, 5), apart, out)) << "on the boundary is not inside";

  tPolygon merged;
  // Merging starts from the polygon at index 0. The second square does not meet the first and is
  // reached through the third alone, so one pass in list order would lose it. The overlaps are 2 x
  // 10 = 20 and 8 x 10 = 80.
  EXPECT_TRUE(MergeOverlappingPolygons(
      {SquarePolygon(0, 0, 10), SquarePolygon(30, 0, 10), SquarePolygon(8, 0, 30)}, {true, true, true}, 0, merged));
  EXPECT_DOUBLE_EQ(boost::geometry::area(merged), 100.0 + 100.0 + 900.0 - 20.0 - 80.0)
      << "the third joins the first, then the second joins both";
  EXPECT_TRUE(MergeOverlappingPolygons({SquarePolygon(0, 0, 10), SquarePolygon(8, 0, 10)}, {true, false}, 0, merged));
  EXPECT_DOUBLE_EQ(boost::geometry::area(merged), 100.0) << "an unavailable polygon stays out";
  // Squares with just a common side stay apart here, whereas UnionRings joins them.
  EXPECT_TRUE(MergeOverlappingPolygons({SquarePolygon(0, 0, 10), SquarePolygon(10, 0, 10)}, {true, true}, 0, merged));
  EXPECT_DOUBLE_EQ(boost::geometry::area(merged), 100.0) << "touching is no overlap";
  // The flag of the starting polygon counts as well: when it is unavailable there is nothing to
  // merge from.
  EXPECT_FALSE(MergeOverlappingPolygons({SquarePolygon(0, 0, 10)}, {false}, 0, merged));
}

// ---------------------------------------------------------------------------------
// Barrier edges and directions

struct tRayRow {
  const char* name;
  tDoublePoint origin, direction;
  int edge;
  tXYList hit;
};

// The ray is cast in whole units. The origin loses its fraction, (5.9, 5.9) becoming (5, 5), and
// each part of the direction goes up to the next whole number: 0.2 becomes 1, but -0.2 becomes 0
// and leaves no direction at all. Where the ray meets a corner, the edge with the lower index is
// returned.
TEST(WalkAroundSteps, FindRayHitOnRingTruncatesTheOriginAndRoundsTheDirectionUp)
{
  const tRayRow rows[] = {
      {"left", {5, 5}, {-1, 0}, 0, {{0, 5}}},
      {"up", {5, 5}, {0, 3}, 1, {{5, 10}}},
      {"the corner goes to the first edge", {5.9, 5.9}, {1, 1}, 1, {{10, 10}}},
      {"a small positive step rounds up to one unit", {5, 5.7}, {0.2, 0}, 2, {{10, 5}}},
      {"the origin is truncated", {5.9, 5.9}, {0, -1}, 3, {{5, 0}}},
      {"a small negative step rounds up to nothing", {5, 5}, {-0.2, 0}, -1, {}},
      {"pointing away from the ring", {15, 5}, {1, 0}, -1, {}},
  };
  for (const tRayRow& row : rows) {
    SCOPED_TRACE(row.name);
    cMessageAnswers answers;
    tDoublePoint hit(-1, -1);
    EXPECT_EQ(FindRayHitOnRing(row.origin, row.direction, Square(), hit), row.edge);
    if (row.edge >= 0)
      EXPECT_TRUE(RingPoints::Near(XY(std::vector<tDoublePoint>{hit}), row.hit));
    // Every miss is reported with one message, so a caller that expects misses must reckon with
    // it.
    EXPECT_EQ(answers.Messages().size(), row.edge < 0 ? 1 : 0) << "no hit is reported";
  }
}

struct tDirectionRow {
  const char* name;
  tIntersection entry, exit;
  // The two barrier edges as ring indices, -1 for none. Either slot may be the empty one; the rows
  // use both.
  int first, second;
  bool found;
  eContourDirection direction;
};

// A barrier is an edge that the walk should not cross. On a barrier edge, entry (0,2) and exit
// (0,8) lie on different halves, so the walk goes the long way around, counter-clockwise; from
// (0,1) to (0,3) both lie on one half and it goes straight. With a barrier on the entry's edge
// alone the walk leaves over the nearer corner, with one on the exit's edge it arrives over the
// nearer corner.
TEST(WalkAroundSteps, TheBarriersChooseTheDirection)
{
  const tDirectionRow rows[] = {
      // Entry and exit on a barrier edge, A = (0, 0) and B = (0, 10).
      {"on the barrier, entry near A, exit near B", Hit(0, 2, 0), Hit(0, 8, 0), 0, -1, true, cdCCW},
      {"on the barrier, entry near B, exit near A", Hit(0, 8, 0), Hit(0, 2, 0), -1, 0, true, cdCW},
      {"on the barrier, both near A, entry nearer", Hit(0, 1, 0), Hit(0, 3, 0), 0, -1, true, cdCW},
      {"on the barrier, both near A, exit nearer", Hit(0, 3, 0), Hit(0, 1, 0), 0, -1, true, cdCCW},
      {"on the barrier, both near B, entry nearer", Hit(0, 9, 0), Hit(0, 7, 0), 0, -1, true, cdCCW},
      {"on the barrier, both near B, exit nearer", Hit(0, 7, 0), Hit(0, 9, 0), 0, -1, true, cdCW},
      {"on the barrier, both halfway", Hit(0, 5, 0), Hit(0, 5, 0), 0, -1, true, cdCW},
      // A barrier on one of the two edges.
      {"entry's edge, nearer its start vertex", Hit(0, 2, 0), Hit(10, 5, 2), 0, -1, true, cdCCW},
      {"entry's edge, nearer its end vertex", Hit(0, 8, 0), Hit(10, 5, 2), -1, 0, true, cdCW},
      {"exit's edge, nearer its end vertex", Hit(0, 5, 0), Hit(10, 2, 2), -1, 2, true, cdCCW},
      {"exit's edge, nearer its start vertex", Hit(0, 5, 0), Hit(10, 8, 2), 2, -1, true, cdCW},
      // Barriers elsewhere.
      {"the top blocks the clockwise way", Hit(0, 5, 0), Hit(10, 5, 2), 1, -1, true, cdCCW},
      {"the bottom blocks the counter-clockwise way", Hit(0, 5, 0), Hit(10, 5, 2), 3, -1, true, cdCW},
      {"both ways blocked", Hit(0, 5, 0), Hit(10, 5, 2), 1, 3, false, cdObstacleDirection},
      {"no barriers", Hit(0, 5, 0), Hit(10, 5, 2), -1, -1, true, cdCW},
      // Entry and exit on one edge that no barrier holds.
      {"one free edge, entry nearer its start vertex", Hit(0, 2, 0), Hit(0, 8, 0), 2, -1, true, cdCW},
      {"one free edge, exit nearer its start vertex", Hit(0, 8, 0), Hit(0, 2, 0), 2, -1, true, cdCCW},
  };
  for (const tDirectionRow& row : rows) {
    SCOPED_TRACE(row.name);
    cMessageAnswers answers;
    eContourDirection direction = cdObstacleDirection;
    // The direction starts as the undecided value and still has it when both ways are blocked.
    // That outcome is an ordinary answer and not an error, so no message is expected in any row.
    EXPECT_EQ(ChooseDirectionFromBarriers(row.entry, row.exit, row.first, row.second, Square(), direction), row.found);
    EXPECT_EQ(direction, row.direction);
    EXPECT_TRUE(answers.Messages().isEmpty());
  }
}

// ---------------------------------------------------------------------------------
// Wires from a line string

struct tWirePath {
  // The wires live in this list and the other one just points at them in path order, so the struct
  // must outlive both the call and the list of removed wires that it fills.
  std::vector<std::unique_ptr<oWire>> owned;
  tWireList wires;

  explicit tWirePath(const std::vector<std::pair<tPoint, tPoint>>& ends)
  {
    for (const auto& [a, b] : ends) {
      owned.push_back(std::make_unique<oWire>());
      owned.back()->Set(a.x, a.y, b.x, b.y, 100, 1, 0);
      wires.push_back(owned.back().get());
    }
  }
};

QString Ends(const tWireList& wires)
{
  // Ends and width of all wires in one text, so a single comparison covers their number, order,
  // direction and width.
  QStringList names;
  for (const oWire* wire : wires)
    names << QStringLiteral("%1,%2>%3,%4 w%5").arg(wire->x1).arg(wire->y1).arg(wire->x2).arg(wire->y2).arg(wire->width);
  return names.join(QStringLiteral("; "));
}

struct tWiresRow {
  const char* name;
  tLineString line;
  const char* removed;
  const char* added;
};

// The path is three wires of 10 units. Wires that match the new line from the front or from the
// back stay, and the stretch between is replaced. Points are rounded before they are compared:
// (10.4, 0.2) becomes (10, 0) and leaves the first wire alone, (15.5, 4.5) becomes (16, 5), and
// (10.2, 0) falls on (10, 0), where a wire of no length would arise and is left out.
TEST(WalkAroundSteps, MakeWiresFromLineStringKeepsTheCommonStartAndEnd)
{
  const tWiresRow rows[] = {
      {"the same line", MakeLine({{0, 0}, {10, 0}, {20, 0}, {30, 0}}), "", ""},
      {"a detour in the middle wire", MakeLine({{0, 0}, {10, 0}, {15, 5}, {20, 0}, {30, 0}}), "10,0>20,0 w100",
       "10,0>15,5 w250; 15,5>20,0 w250"},
      {"points rounded to whole units", MakeLine({{0, 0}, {10.4, 0.2}, {15.5, 4.5}, {19.6, -0.3}, {30, 0}}),
       "10,0>20,0 w100", "10,0>16,5 w250; 16,5>20,0 w250"},
      {"a new start", MakeLine({{0, 5}, {10, 0}, {20, 0}, {30, 0}}), "0,0>10,0 w100", "0,5>10,0 w250"},
      {"a repeated point makes no wire", MakeLine({{0, 0}, {10, 0}, {10.2, 0}, {20, 0}, {30, 0}}), "", ""},
  };
  for (const tWiresRow& row : rows) {
    SCOPED_TRACE(row.name);
    tWirePath path({{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}});
    // The null entry shows that the list is emptied before it is filled. The width of 250 differs
    // from the 100 of the path, so a kept wire can be told from a new one.
    tWireList removed{nullptr}, added;
    MakeWiresFromLineString(path.wires, 250, row.line, removed, added);
    EXPECT_EQ(Ends(removed), QLatin1String(row.removed));
    EXPECT_EQ(Ends(added), QLatin1String(row.added));
    // The new wires belong to the caller, which deletes them here, while the removed ones remain
    // the property of the path.
    for (oWire* wire : added) {
      EXPECT_EQ(wire->curve, 0);
      EXPECT_EQ(wire->layer, 1);
      delete wire;
    }
  }
}

TEST(WalkAroundSteps, NewWiresAreStraightWhateverThePathsFirstWire)
{
  oWire arc;
  // New wires are made as copies of the path's first wire, and this one is an arc of 90 degrees.
  // Its curve has to be cleared in the copies, or straight segments would turn into arcs that
  // leave the line.
  arc.SetWithCurve(0, 0, 30, 0, 100, 1, 0, 90.0, true);
  ASSERT_NE(arc.curve, 0);
  tWireList removed, added;
  MakeWiresFromLineString({&arc}, 250, MakeLine({{0, 0}, {15, 5}, {30, 0}}), removed, added);
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(removed, tWireList{&arc});
  for (oWire* wire : added) {
    EXPECT_EQ(wire->curve, 0) << "the walk's segments are straight";
    delete wire;
  }
}

// ---------------------------------------------------------------------------------
// The time budget

TEST(WalkAroundSteps, EachDirectionHasTenMilliseconds)
{
  // Each contour lies one unit outside its violation square. Two obstacles in a row make the walk
  // take more than one step, so the clock is read again after the budget has begun.
  const std::vector<tPolygon> contours = {SquarePolygon(10, -5, 10), SquarePolygon(30, -5, 10)};
  const std::vector<tPolygon> violations = {SquarePolygon(11, -4, 8), SquarePolygon(31, -4, 8)};
  struct tRow {
    int64_t advance;
    bool walked;
  };
  // The limit belongs to the budget: a walk that has used exactly 10 ms goes on, one at 11 ms
  // gives up. The clock counts nanoseconds, hence the factor of 1000000.
  for (const tRow row : {tRow{10, true}, tRow{11, false}}) {
    SCOPED_TRACE(row.advance);
    // The clock refers to this counter and to the row. It is declared later and so destroyed
    // first, which means the engine has let go of it before either of them ends.
    int reads = 0;
    // The budget starts at the first reading; every later one lies the advance after it.
    tTestClock clock([&reads, &row]() -> int64_t { return reads++ == 0 ? 5000000 : 5000000 + row.advance * 1000000; });
    tLineString line = MakeLine({{0, 0}, {50, 0}});
    double best = std::numeric_limits<double>::infinity();
    EXPECT_EQ(WalkAroundInDirection(line, cdCW, contours, violations, best, true), row.walked);
    EXPECT_GE(reads, 2);
  }
  // Without the test's clock the engine reads the monotonic one again.
  const int64_t first = ReadEngineClock();
  EXPECT_GE(ReadEngineClock(), first);
  // The test's clock read 16000000 at the most. This check assumes that the monotonic clock has
  // counted more than those 16 ms since its own start.
  EXPECT_GT(first, 5000000 + 11 * 1000000) << "not a reading of the test's clock";
}

TEST(WalkAroundSteps, TheSecondDirectionMustNotBeLonger)
{
  const std::vector<tPolygon> contours = {SquarePolygon(10, -5, 10)};
  const std::vector<tPolygon> violations = {SquarePolygon(11, -4, 8)};
  tLineString line = MakeLine({{0, 0}, {50, 0}});
  double best = 40;
  // The way under the square is 10 + 5 + 10 + 5 + 30 = 60 units long. The best length is an upper
  // bound, so a direction that cannot match it fails.
  EXPECT_FALSE(WalkAroundInDirection(line, cdCCW, contours, violations, best, true)) << "60 units against 40";
  line = MakeLine({{0, 0}, {50, 0}});
  // Equal length still counts as success, which lets the direction tried second win a tie. The
  // line is rebuilt before each walk because the call writes the detour into it.
  best = 60;
  EXPECT_TRUE(WalkAroundInDirection(line, cdCCW, contours, violations, best, true));
  EXPECT_TRUE(RingPoints::Near(XY(line), {{0, 0}, {10, 0}, {10, -5}, {20, -5}, {20, 0}, {50, 0}}));
  EXPECT_DOUBLE_EQ(best, 60) << "a finite best stays";

  line = MakeLine({{0, 0}, {50, 0}});
  best = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(WalkAroundInDirection(line, cdCW, contours, violations, best, true));
  EXPECT_DOUBLE_EQ(best, 60) << "the first walk sets the best length";

  // The point (12, 0) lies within the violation square, which begins at x = 11, so there is no
  // outside stretch to enter from.
  line = MakeLine({{12, 0}, {50, 0}});
  EXPECT_FALSE(WalkAroundInDirection(line, cdCW, contours, violations, best, false)) << "starting inside";
}

// ---------------------------------------------------------------------------------
// Whole walks on a board: a route wire of signal R past round vias of signal V.

constexpr int32_t kMm = RoutingBoard::kMm;

class WalkAroundBoard : public ::testing::Test {
protected:
  // The map is a single instance shared by the whole program. Emptying it before and after each
  // test keeps polygons of one board from being found for the next.
  void SetUp() override { oAnyPolyMap::Instance().Clear(); }
  void TearDown() override
  {
    // The walks hand over new wires that are not in the drawing, so nobody else frees them. This
    // runs while the board still exists, as the wires still refer to its signal. The wires in the
    // removed list belong to the board and are left alone.
    for (oWire* wire : added)
      delete wire;
    oAnyPolyMap::Instance().Clear();
  }

  // The route wires and vias in millimetres; the board bends its wires freely.
  void Load(const QString& routeWires, const QString& vias, const char* route = "R")
  {
    // Loading again replaces the board, so vias, wires and rings' objects taken from the former
    // one are no longer valid and have to be fetched anew. Both signals are written even when one
    // has no objects.
    board = std::make_unique<RoutingBoard::tRoutingBoard>(RoutingBoard::Text(
        QStringLiteral("<signal name=\"R\">\n") + routeWires + QStringLiteral("</signal>\n<signal name=\"V\">\n") +
        vias + QStringLiteral("</signal>\n")));
    board->Drawing().GetSettings().wireBend = 1;
    // Looked up again on each load, since the pointer leads into the board just built. The name
    // can also be that of a signal the base board brings along, such as SLOW.
    routeSignal = board->Sig(route);
  }
  static QString Wire(double x1, double y1, double x2, double y2)
  {
    return QStringLiteral("<wire x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" width=\"0.2\" layer=\"1\"/>\n")
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2);
  }
  static QString Via(double x, double y)
  {
    return QStringLiteral("<via x=\"%1\" y=\"%2\" extent=\"1-16\" drill=\"0.4\" shape=\"round\"/>\n").arg(x).arg(y);
  }
  std::vector<oAny*> Vias()
  {
    std::vector<oAny*> vias;
    for (oAny* via : board->Objects(board->Sig("V")->GetChildren(), "Via"))
      vias.push_back(via);
    return vias;
  }
  tWireList RouteWires()
  {
    tWireList wires;
    // Air wires are signal wires too but no copper of the route, so they are kept out of the path
    // handed to the walk.
    for (oAny* wire : board->Objects(routeSignal->GetChildren(), "Wire"))
      if (!wire->ToWire()->IsAirWire())
        wires.push_back(wire->ToWire());
    return wires;
  }
  // The radii of the via's contour octagon for the route width.
  void Radii(const oAny* via, int32_t width, int32_t& R, int32_t& T)
  {
    // The half width is an integer division, as in the router, so an odd width loses half a unit.
    // The clearance is the one between signal R and the via, whatever signal was loaded as the
    // route.
    const int32_t swell = width / 2 + ObstrUtils::GetWireClearance(board->Sig("R"), via);
    double r = 0, t = 0;
    ObstrUtils::GetOctagonRadii(via->ToVia()->GetDiameter(1), false, swell, r, t);
    // The expected radii have to be raised to even numbers just as the contour's are, or the exact
    // comparison of points would miss by a unit or two.
    ObstrUtils::RoundUpToEven(r, t);
    R = int32_t(r);
    T = int32_t(t);
  }
  // The points of the new wires, first end of each and the last second end.
  static std::vector<tPoint> Points(const tWireList& wires)
  {
    std::vector<tPoint> points;
    for (const oWire* wire : wires) {
      // Neighbouring wires share a point, which is listed once. Where a wire does not begin at the
      // end of the one before, its start is listed as well, so a gap in the chain shows up as an
      // extra point.
      if (points.empty() || !(points.back() == wire->OneEnd()))
        points.push_back(wire->OneEnd());
      points.push_back(wire->OtherEnd());
    }
    return points;
  }
  // Below the via from the left to the right.
  static std::vector<tPoint> Below(tPoint c, int32_t R, int32_t T)
  {
    // Six points, counter-clockwise around the lower half of the octagon. The first and last lie
    // in the middle of its left and right sides, where a horizontal route through the centre meets
    // the contour.
    return {{c.x - R, c.y}, {c.x - R, c.y - T}, {c.x - T, c.y - R}, {c.x + T, c.y - R}, {c.x + R, c.y - T},
            {c.x + R, c.y}};
  }

  bool InDrawing(const oWire* wire)
  {
    // Compares addresses, not geometry: a new wire that coincides with one in the drawing still
    // counts as outside it.
    const std::vector<oAny*> wires = board->Objects(routeSignal->GetChildren(), "Wire");
    return std::find(wires.begin(), wires.end(), wire) != wires.end();
  }

  std::unique_ptr<RoutingBoard::tRoutingBoard> board;
  oSignal* routeSignal = nullptr;
  // The removed list points at wires of the board, while the added wires are owned by the fixture
  // until TearDown.
  tWireList removed, added;
};

std::string Describe(const std::vector<tPoint>& points)
{
  std::string text;
  for (const tPoint& point : points)
    text += "(" + std::to_string(point.x) + "," + std::to_string(point.y) + ") ";
  return text;
}

TEST_F(WalkAroundBoard, AStraightPathOutsideEveryObstacleNeedsNoChange)
{
  Load(Wire(25, 25, 35, 25), Via(30, 27));
  // The via's centre lies 2 mm above the route, too far to matter. Success with two empty lists
  // means that the path stands as it is, so a caller must not take an empty list for a failure.
  EXPECT_TRUE(WalkAroundAuto(Vias(), 64000, RouteWires(), removed, added));
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(added.empty());
}

// The via sits exactly on the route's line, so the ways above and below are equally long. The
// expected points pin the tie to the way below.
TEST_F(WalkAroundBoard, WalkAroundAutoTakesTheCounterClockwiseSideOfASymmetricVia)
{
  Load(Wire(25, 25, 35, 25), Via(30, 25));
  const tPoint centre(30 * kMm, 25 * kMm);
  // Narrower than the 0.2 mm of the route on the board, so the check of the new wires shows that
  // they take the width asked for and not that of the wire they replace.
  const int32_t width = 1000;
  int32_t R = 0, T = 0;
  Radii(Vias().front(), width, R, T);
  const tWireList path = RouteWires();
  ASSERT_TRUE(WalkAroundAuto(Vias(), width, path, removed, added));
  EXPECT_EQ(removed, path);
  // The whole path is one wire, so all of it is replaced: its two ends and the six contour points
  // between them make eight points and seven wires.
  std::vector<tPoint> expected{{25 * kMm, 25 * kMm}};
  for (const tPoint& point : Below(centre, R, T))
    expected.push_back(point);
  expected.push_back({35 * kMm, 25 * kMm});
  EXPECT_EQ(Points(added), expected) << Describe(Points(added));
  for (const oWire* wire : added) {
    EXPECT_EQ(wire->width, width);
    EXPECT_EQ(wire->Signal(), board->Sig("R")) << "a copy of the path's first wire";
    EXPECT_FALSE(InDrawing(wire));
  }
  EXPECT_EQ(board->Objects(board->Sig("R")->GetChildren(), "Wire").size(), path.size()) << "the drawing is untouched";
}

TEST_F(WalkAroundBoard, TheContourHalfWidthIsTruncated)
{
  Load(Wire(25, 25, 35, 25), Via(30, 25));
  oAny* via = Vias().front();
  // A clearance that makes R an even number for the half width 2 of the width 5, and
  // an odd one for 3.
  const int32_t diameter = via->ToVia()->GetDiameter(1);
  ASSERT_EQ(diameter % 2, 0);
  // The remainder evens out the parity. With half a diameter of 501 the clearance becomes 1001 and
  // the radius 2 + 501 + 1001 = 1504, which rounding to even leaves alone; a half width of 3 would
  // give 1505 and so 1506. The two cases therefore end at different points.
  board->Rules().mdWireVia = 1000 + (2 + diameter / 2) % 2;
  double r = 0, t = 0;
  ObstrUtils::GetOctagonRadii(diameter, false, 2 + board->Rules().mdWireVia, r, t);
  ASSERT_EQ(int64_t(r) % 2, 0) << r;
  ASSERT_EQ(r, std::floor(r));
  ASSERT_TRUE(WalkAroundAuto(Vias(), 5, RouteWires(), removed, added));
  ASSERT_FALSE(added.empty());
  // The first new wire ends where the route meets the left side of the octagon, so its end shows
  // the radius directly.
  EXPECT_EQ(added.front()->OtherEnd(), tPoint(30 * kMm - int32_t(r), 25 * kMm))
      << "the swell is 2 + clearance: 3 would have made R the next even number";
}

TEST_F(WalkAroundBoard, TwoApartObstaclesHaveNoUnionButAreWalkedOneByOne)
{
  Load(Wire(25, 25, 45, 25), Via(30, 25) + Via(40, 25));
  const int32_t width = 1000;
  // WalkAround needs a single outline around its obstacles. The vias are 10 mm apart, so
  // UnionRings finds two outlines and the call fails without making a wire.
  EXPECT_FALSE(WalkAround(Vias(), 1, board->Sig("R"), width, RouteWires(), removed, added, cdCCW));
  EXPECT_TRUE(added.empty());

  ASSERT_TRUE(WalkAroundAuto(Vias(), width, RouteWires(), removed, added));
  int32_t R = 0, T = 0;
  Radii(Vias().front(), width, R, T);
  // The expected path is one chain past both vias: right of the first contour it returns to y = 25
  // mm and runs straight on to the second. Its start and end are those of the original wire.
  std::vector<tPoint> expected{{25 * kMm, 25 * kMm}};
  for (const tPoint& point : Below(tPoint(30 * kMm, 25 * kMm), R, T))
    expected.push_back(point);
  for (const tPoint& point : Below(tPoint(40 * kMm, 25 * kMm), R, T))
    expected.push_back(point);
  expected.push_back({45 * kMm, 25 * kMm});
  EXPECT_EQ(Points(added), expected) << Describe(Points(added));
}

TEST_F(WalkAroundBoard, WalkAroundGoesTheGivenWayAroundTheUnion)
{
  Load(Wire(25, 25, 35, 25), Via(30, 25) + Via(30.1, 25));
  const int32_t width = 1000;
  ASSERT_TRUE(WalkAround(Vias(), 1, board->Sig("R"), width, RouteWires(), removed, added, cdCW));
  // The first and last points are the route's own ends. Those between start and end on the line
  // itself, so y = 25 mm has to be allowed, hence the margin of one unit.
  for (size_t i = 1; i + 1 < Points(added).size(); ++i)
    EXPECT_GT(Points(added)[i].y, 25 * kMm - 1) << "clockwise runs over the top";
  // The second call fills the same list anew, and TearDown frees just what is in it at the end, so
  // the first set has to be deleted here. Clearing the list keeps the deleted pointers from being
  // freed twice.
  for (oWire* wire : added)
    delete wire;
  added.clear();

  ASSERT_TRUE(WalkAround(Vias(), 1, board->Sig("R"), width, RouteWires(), removed, added, cdCCW));
  const std::vector<tPoint> points = Points(added);
  ASSERT_GE(points.size(), 4u);
  for (size_t i = 1; i + 1 < points.size(); ++i)
    EXPECT_LT(points[i].y, 25 * kMm + 1) << "counter-clockwise runs under the bottom";
  // One entry after two calls shows that the list of removed wires starts over each time and does
  // not grow.
  EXPECT_EQ(removed.size(), 1u);
}

TEST_F(WalkAroundBoard, AStartInsideAContourMustBeFree)
{
  // SLOW's wire starts on its SMD at 12,10, inside the contour of the via at 12.2,10.
  Load(QString(), Via(12.2, 10), "SLOW");
  const int32_t width = 1000;
  ASSERT_EQ(RouteWires().size(), 1u);
  // This start is tied to the SMD and cannot be moved out of the contour, so the walk fails and
  // leaves no wires behind.
  EXPECT_FALSE(WalkAround(Vias(), 1, routeSignal, width, RouteWires(), removed, added, cdCW));
  EXPECT_TRUE(added.empty());

  Load(Wire(24, 25, 30, 25), Via(24.2, 25));
  // Here nothing holds the wire's start, so the walk may move it out to the contour, in contrast
  // to the start on an SMD above.
  ASSERT_TRUE(WalkAround(Vias(), 1, board->Sig("R"), width, RouteWires(), removed, added, cdCW));
  int32_t R = 0, T = 0;
  Radii(Vias().front(), width, R, T);
  ASSERT_FALSE(added.empty());
  // 24.2 has no exact binary form, so the product is rounded to the whole unit at which the via
  // lies. The wire starts 0.2 mm left of that centre at the same height, which makes the left side
  // of the octagon the nearest way out.
  const int32_t x = RoundToInt(24.2 * kMm);
  ASSERT_EQ(x % 2, 0);
  EXPECT_EQ(added.front()->OneEnd(), tPoint(x - R, 25 * kMm)) << "the nearest contour point";
}

TEST_F(WalkAroundBoard, WithoutBarriersTheObstacleDirectionGoesClockwise)
{
  Load(Wire(25, 25, 35, 25), Via(30, 25));
  // The direction is left to the barriers. A single via gives none, and
  // ChooseDirectionFromBarriers then answers clockwise, while WalkAroundAuto goes below on the
  // same board.
  ASSERT_TRUE(WalkAround(Vias(), 1, board->Sig("R"), 1000, RouteWires(), removed, added, cdObstacleDirection));
  ASSERT_GE(added.size(), 2u);
  // The first new wire runs along the route to the contour. The second is the first one on the
  // contour, so its far end tells the direction: above the route for clockwise.
  EXPECT_GT(added[1]->OtherEnd().y, 25 * kMm) << "a single via has no barriers";
}

TEST_F(WalkAroundBoard, BarrierEdgesOfAnAttachedObstacleWire)
{
  // The obstacle: V's wire from 30,20 up to 30,30, joined at its first end by a wire
  // from 30,15.
  Load(Wire(25, 25, 35, 25), Wire(30, 15, 30, 20) + Wire(30, 20, 30, 30));
  std::vector<oAny*> wires = board->Objects(board->Sig("V")->GetChildren(), "Wire");
  ASSERT_EQ(wires.size(), 2u);
  // Just the upper wire is the obstacle; the joining one is in the drawing but not in the list.
  // The index relies on the wires coming back in the order in which they were loaded.
  const std::vector<oAny*> obstacles{wires[1]};
  std::vector<tPolygon> contours;
  ASSERT_TRUE(MakeObstaclePolygons(false, obstacles, {100000}, 0, 1, contours));
  tRing ring;
  ASSERT_TRUE(UnionRings(contours, ring));
  int first = 9, second = 9;
  // A wire attached to an obstacle's end leaves the contour through some edge, and a walk over
  // that edge would cross it. The barriers name such edges, and both outputs start at 9 so that an
  // untouched one cannot pass for -1.
  GetBarrierEdges(obstacles, 1, ring, first, second);
  ASSERT_GE(first, 0);
  EXPECT_EQ(second, -1) << "the free end at 30,30 is no barrier";
  // The barrier edge lies below the wire, where the joining wire leaves the contour.
  const tDoublePoint a = ring[size_t(first)], b = ring[(size_t(first) + 1) % ring.size()];
  EXPECT_LT(std::max(a.y(), b.y()), 20.0 * kMm);
  // Together with the check on y, these two show that the edge passes under x = 30 mm, where the
  // joining wire runs down from the obstacle's first end.
  EXPECT_LE(std::min(a.x(), b.x()), 30.0 * kMm);
  EXPECT_GE(std::max(a.x(), b.x()), 30.0 * kMm);

  // A lone via has none.
  Load(Wire(25, 25, 35, 25), Via(30, 25));
  // The new board makes the former wires invalid; just the ring, which holds its own points, is
  // used again. Setting both outputs back to 9 shows that this call writes them as well.
  first = second = 9;
  GetBarrierEdges(Vias(), 1, ring, first, second);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
}

TEST_F(WalkAroundBoard, BarriersThatCannotBeFound)
{
  // A connected via alone in front: no second obstacle to take the barrier from.
  Load(Wire(25, 25, 30, 25), Via(30, 25) + Wire(30, 25, 30, 30) + Wire(30, 25, 34, 25));
  const tRing ring = Square(0, 0, 100 * kMm);
  int first = 9, second = 9;
  // The board's collector may already hold messages, so it is emptied first and the count below
  // belongs to the one call.
  board->answers.Clear();
  GetBarrierEdges({Vias().front(), Vias().front()}, 1, ring, first, second);
  EXPECT_EQ(first, -1) << "two vias: the second obstacle is no wire either";
  EXPECT_GE(board->answers.Messages().size(), 1);

  board->answers.Clear();
  oWire point;
  point.Set(40 * kMm, 40 * kMm, 40 * kMm, 40 * kMm, 1000, 1, 0);
  // With both ends at one point there is no direction to cast a ray along, although the wire lies
  // well within the ring. The result is the same -1 that stands for no barrier, so the messages
  // are what tells the two apart.
  EXPECT_EQ(GetBarrierEdge(&point, ring), -1) << "a wire of no length points nowhere";
  EXPECT_EQ(board->answers.Messages().size(), 2) << "EdgePosition and BarriorEdge";
}

} // namespace WalkAroundTest
