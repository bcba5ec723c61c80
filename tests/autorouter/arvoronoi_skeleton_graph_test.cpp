/*
 * Exercises the autorouter's path from Voronoi skeleton to usable routing graph, one stage at a
 * time. Contacts send out probes that split the skeleton and add connecting pieces, the result is
 * rounded to integer segments, and stray removal turns these into vertices and edges. Stray and
 * tail removal switch off edges that lead nowhere, component walks label what is left, and
 * capacity measurement counts the wires that fit beside an edge. The fixtures hold a job and a
 * layer built on it, and the stages pass their results through the layer's lists and the edges'
 * flags, so tests that skip a stage set those by hand. Randomised tests compare the indexed
 * searches with plain Boost computations.
 */
#include "autorouter/armain.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/arvoronoi_obstacles.h"
#include "autorouter/arvoronoi_skeleton.h"
#include "editor/drawwindow.h"

#include <QLinkedList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include "ar_star_ring.h"

#include <gtest/gtest.h>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/distance.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <boost/geometry/strategies/strategies.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Returns a new polygon that the caller must own: tests either hand it to a layer's obstacle list
// or wrap it in a unique_ptr.
tVorPolygon* GraphRect(double x1, double y1, double x2, double y2)
{
  auto* polygon = new tVorPolygon;
  polygon->outer() = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
  // Turns the ring round if its direction is not the one tVorPolygon expects. With the wrong
  // direction Boost would compute a negative area and wrong overlaps.
  boost::geometry::correct(*polygon);
  return polygon;
}

// Copies the linked list into a vector so that tests can address segments by position; later
// splits do not show in the copy.
std::vector<tVorSegment> GraphSkeleton(const cRouterLayer& layer)
{
  return std::vector<tVorSegment>(layer.skeleton.begin(), layer.skeleton.end());
}

// Crossings are computed, so they may stray in the last bits.
bool GraphSame(const tVorSegment& s, double x1, double y1, double x2, double y2)
{
  const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  // Direction counts: a segment that runs from b to a does not match. The tests rely on this to
  // check that a split half runs from the old end to the crossing.
  return near(s.a.x(), x1) && near(s.a.y(), y1) && near(s.b.x(), x2) && near(s.b.y(), y2);
}

// The job's activity texts and progress reports while it works, shown in a window; a stop
// is requested at the progress report of that count.
QStringList GraphHeardUntilStop(cAutoVoronoiMain& job, int stopAt, const std::function<void()>& work)
{
  cDrawWindow window;
  job.SetRouterDrawWindow(&window);
  QStringList heard;
  const QMetaObject::Connection activity =
      QObject::connect(&job, &cAutoMain::MsgActivitySignal, [&](const QString& text) {
        // Empty texts are left out, so the expected lists name just the activities that were
        // announced.
        if (!text.isEmpty())
          heard << text;
      });
  const QMetaObject::Connection progress =
      QObject::connect(&job, &cAutoMain::MsgProgressSignal, [&](int total, int done) {
        heard << QStringLiteral("%1/%2").arg(total).arg(done);
        // The lambda is connected without a receiver, so it runs directly inside the emit and the
        // request is in place before the job goes on. The test is for equality, so stopAt must be
        // a count that is really reported, such as 20 or 40; with 30 the work would run to its
        // end.
        if (done == stopAt)
          job.RequestStop();
      });
  work();
  // Both lambdas refer to local variables, so the connections must end before this function
  // returns.
  QObject::disconnect(activity);
  QObject::disconnect(progress);
  // The window dies with this call, so the job must let go of its pointer first.
  job.SetRouterDrawWindow(nullptr);
  return heard;
}

} // namespace

struct VorGraph : public ::testing::Test {
  cAutoVoronoiMain job{0};
  // Declared after the job because the layer is built on its address, and so destroyed before it.
  // A test that gives the layer to the job releases it from here, which keeps it from being
  // deleted twice.
  std::unique_ptr<cRouterLayer> owner{new cRouterLayer(&job, 1)};
  cRouterLayer& layer = *owner;

  // Appends to the skeleton and then indexes all of it. The index belongs to the job, not to the
  // layer, so clearing the skeleton alone leaves old entries in the index until this runs again.
  void Skeleton(const std::vector<tVorSegment>& segments)
  {
    for (const tVorSegment& s : segments)
      layer.skeleton.append(s);
    IndexSkeleton(layer);
  }
  // The integer segments as stray removal would get them.
  void Segments(const std::vector<tVorIntSegment>& segments)
  {
    for (const tVorIntSegment& s : segments)
      layer.intSegments.append(s);
  }
  cContactPoint* Contact(int32_t x, int32_t y) { return FindOrAddContactPoint(layer, x, y); }
  // Radius 0 asks for a vertex exactly at the point.
  cConnectivityVertex* At(int32_t x, int32_t y) { return FindNearestVertex(layer.connectivity, x, y, 0); }
  // Gives null when either end has no vertex. Tests use the result without a check, so the
  // coordinates they pass must be those of an edge that exists.
  cConnectivityEdge* Between(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
  {
    cConnectivityVertex* a = At(x1, y1);
    cConnectivityVertex* b = At(x2, y2);
    return a && b ? FindEdgeBetween(a, b) : nullptr;
  }
};

// ---- probes and splitting

TEST_F(VorGraph, ProbeConnectsToItsNearestCrossingAndSplitsTheSegmentThere)
{
  // One skeleton, one probe, and the skeleton expected afterwards. A crossing inside a segment
  // replaces it with two halves, each running from an old end to the crossing: a hit at (0, 10) on
  // (-50, 10)-(50, 10) leaves (-50, 10)-(0, 10) and (50, 10)-(0, 10). A crossing at an end splits
  // nothing. For a collinear overlap the point of the overlap nearest the probe's start counts,
  // which is the start itself when that lies on the segment.
  struct Row {
    const char* what;
    std::vector<tVorSegment> skeleton;
    tVorSegment probe;
    bool connects;
    tVorPoint reached;
    std::vector<tVorSegment> after;
  } rows[] = {
      {"crossing at a segment end", {{{0, 10}, {100, 10}}}, {{0, 0}, {0, 50}}, true, {0, 10}, {{{0, 10}, {100, 10}}}},
      {"nearer of two crossings",
       {{{-50, 30}, {50, 30}}, {{-50, 10}, {50, 10}}},
       {{0, 0}, {0, 100}},
       true,
       {0, 10},
       {{{-50, 30}, {50, 30}}, {{-50, 10}, {0, 10}}, {{50, 10}, {0, 10}}}},
      {"collinear overlap, nearer end", {{{40, 0}, {10, 0}}}, {{0, 0}, {100, 0}}, true, {10, 0}, {{{40, 0}, {10, 0}}}},
      {"collinear overlap from inside",
       {{{-20, 0}, {40, 0}}},
       {{0, 0}, {100, 0}},
       true,
       {0, 0},
       {{{-20, 0}, {0, 0}}, {{40, 0}, {0, 0}}}},
      {"crossing nothing", {{{0, 10}, {100, 10}}}, {{0, 0}, {0, -50}}, false, {0, 0}, {{{0, 10}, {100, 10}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    layer.skeleton.clear();
    Skeleton(row.skeleton);
    QList<tVorSegment> connections;
    ConnectProbe(layer, row.probe, connections);
    ASSERT_EQ(connections.size(), row.connects ? 1 : 0);
    if (row.connects) {
      EXPECT_TRUE(GraphSame(connections[0], row.probe.a.x(), row.probe.a.y(), row.reached.x(), row.reached.y()));
    }
    const std::vector<tVorSegment> after = GraphSkeleton(layer);
    ASSERT_EQ(after.size(), row.after.size());
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(GraphSame(after[i], row.after[i].a.x(), row.after[i].a.y(), row.after[i].b.x(), row.after[i].b.y()))
          << i;
    // The index holds exactly the skeleton's segments.
    EXPECT_EQ(job.segmentIndex.size(), after.size());
  }
}

TEST_F(VorGraph, TheIndexFindsBothHalvesOfASplitAndASecondProbeSplitsAHalf)
{
  Skeleton({{{-100, 10}, {100, 10}}});
  QList<tVorSegment> connections;
  ConnectProbe(layer, {{0, 0}, {0, 50}}, connections);
  std::vector<tVorSegmentIndexEntry> found;
  job.segmentIndex.query(boost::geometry::index::intersects(tVorBox({-60, 9}, {-40, 11})), std::back_inserter(found));
  // One hit shows two things: the left half was added, and the entry of the whole segment was
  // taken out, for its box would have met this query as well.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(GraphSame(*found[0].second, -100, 10, 0, 10));
  found.clear();
  job.segmentIndex.query(boost::geometry::index::intersects(tVorBox({40, 9}, {60, 11})), std::back_inserter(found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(GraphSame(*found[0].second, 100, 10, 0, 10));
  // The index's nodes are the list's: a probe on the right half splits it in place.
  ConnectProbe(layer, {{50, 0}, {50, 50}}, connections);
  const std::vector<tVorSegment> after = GraphSkeleton(layer);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_TRUE(GraphSame(after[0], -100, 10, 0, 10));
  // The right half ran from (100, 10) to (0, 10), so its two parts keep those ends as their first
  // points and share (50, 10) as the second.
  EXPECT_TRUE(GraphSame(after[1], 100, 10, 50, 10));
  EXPECT_TRUE(GraphSame(after[2], 0, 10, 50, 10));
}

// The search along growing pieces of the probe must give what one query over the whole
// probe gives: the same segment and point, ties (segments meeting at one point, collinear
// overlaps) going to the first in the index's order. Random skeletons on a lattice and
// off it, probes in the eight directions and in any, the index grown and split as
// contacts split it.
TEST(VorProbeCrossing, GrowingPiecesFindWhatTheWholeProbeFinds)
{
  // The seed is fixed, but the standard leaves the mapping of uniform_real_distribution to the
  // library. The sequence may differ between platforms, so the counts at the end are loose lower
  // bounds.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0, 1);
  typedef boost::geometry::model::segment<tVorPoint> tLine;
  // The reference answer: take all segments that meet the whole probe and keep the crossing
  // nearest its start. Squared distances are enough for comparing, and the strict < leaves a tie
  // with the first candidate the index returned.
  const auto wholeProbe = [](const tVorSegmentIndex& index, const tVorSegment& probe,
                             tVorSegmentIndexEntry& crossed, tVorPoint& at) {
    const tLine line(probe.a, probe.b);
    std::vector<tVorSegmentIndexEntry> candidates;
    index.query(boost::geometry::index::intersects(line), std::back_inserter(candidates));
    bool found = false;
    double best = 0;
    for (const tVorSegmentIndexEntry& candidate : candidates) {
      // A collinear overlap yields two points, its ends, and both are tried; a plain crossing
      // yields one.
      std::vector<tVorPoint> points;
      boost::geometry::intersection(line, tLine(candidate.second->a, candidate.second->b), points);
      for (const tVorPoint& p : points) {
        const double d = (p.x() - probe.a.x()) * (p.x() - probe.a.x()) + (p.y() - probe.a.y()) * (p.y() - probe.a.y());
        if (!found || d < best) {
          found = true;
          best = d;
          at = p;
          crossed = candidate;
        }
      }
    }
    return found;
  };
  int near = 0, far = 0, none = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const bool lattice = trial % 2 == 0;
    const double side = 1000;
    // On even trials coordinates snap to multiples of 10, which makes shared end points, collinear
    // overlaps and hence ties frequent. Odd trials use the raw values.
    const auto coordinate = [&](double v) { return lattice ? std::round(v / 10) * 10 : v; };
    QLinkedList<tVorSegment> skeleton;
    tVorSegmentIndex index;
    const int count = 20 + int(unit(random) * 600);
    for (int i = 0; i < count; ++i) {
      const double x = coordinate(side * unit(random)), y = coordinate(side * unit(random));
      const double length = unit(random) < 0.5 ? 40 : 300;
      const int shape = int(unit(random) * 4);
      // Level, upright, a point, or any slope.
      const tVorPoint end = shape == 0   ? tVorPoint(coordinate(x + length * unit(random)), y)
                            : shape == 1 ? tVorPoint(x, coordinate(y + length * unit(random)))
                            : shape == 2 ? tVorPoint(x, y)
                                         : tVorPoint(coordinate(x + length * (unit(random) - 0.5)),
                                                     coordinate(y + length * (unit(random) - 0.5)));
      const tVorSegment s{tVorPoint(x, y), end};
      const QLinkedList<tVorSegment>::iterator it = skeleton.insert(skeleton.end(), s);
      // The entry pairs the segment's bounding box with its list iterator. This works because a
      // QLinkedList iterator stays valid while other nodes are added or erased.
      index.insert(tVorSegmentIndexEntry(
          tVorBox(tVorPoint(std::min(s.a.x(), s.b.x()), std::min(s.a.y(), s.b.y())),
                  tVorPoint(std::max(s.a.x(), s.b.x()), std::max(s.a.y(), s.b.y()))),
          it));
    }
    for (int k = 0; k < 200; ++k) {
      const tVorPoint start(coordinate(side * unit(random)), coordinate(side * unit(random)));
      const int direction = int(unit(random) * 9);
      const double d = 2 * side;
      // The first eight rows go along the axes and diagonals with a step of 2000 on each axis
      // used, so most probes leave the 1000-wide field. Row 8 points anywhere and goes at most
      // 1000 along either axis.
      const double steps[9][2] = {{d, 0},  {-d, 0}, {0, d},   {0, -d},
                                  {d, d},  {d, -d}, {-d, d},  {-d, -d},
                                  {d * (unit(random) - 0.5), d * (unit(random) - 0.5)}};
      const tVorSegment probe{start, tVorPoint(start.x() + steps[direction][0], start.y() + steps[direction][1])};
      tVorSegmentIndexEntry expected, got;
      tVorPoint expectedAt, gotAt;
      const bool expectedFound = wholeProbe(index, probe, expected, expectedAt);
      ASSERT_EQ(FindProbeCrossing(index, probe, got, gotAt), expectedFound) << k;
      if (!expectedFound) {
        ++none;
        continue;
      }
      // Compares iterators, so the very same node must be found; another segment with equal
      // coordinates would not do.
      ASSERT_TRUE(got.second == expected.second) << k;
      // The comparison is exact: a crossing that differs in its last bit already fails.
      ASSERT_EQ(gotAt.x(), expectedAt.x()) << k;
      ASSERT_EQ(gotAt.y(), expectedAt.y()) << k;
      const double reach = std::hypot(gotAt.x() - start.x(), gotAt.y() - start.y());
      const double length = std::hypot(probe.b.x() - probe.a.x(), probe.b.y() - probe.a.y());
      // Counts a crossing as near when it lies within 1/256 of the probe's length, for example
      // within 7.8 units on a level probe of 2000.
      ++(reach < length / 256 ? near : far);
      // The index changes as a contact splits the segment it reaches.
      if (k % 3 == 0) {
        // The copy is needed because the node is erased before its halves are made from the ends.
        const tVorSegment s = *got.second;
        // Has to come before the erase, since the entry is looked up by its iterator, which
        // erasing would make invalid.
        index.remove(got);
        skeleton.erase(got.second);
        // A crossing at an end is split here as well, which leaves one half of length 0 and so
        // adds more point segments to the index for later probes.
        for (const tVorSegment& half : {tVorSegment{s.a, gotAt}, tVorSegment{s.b, gotAt}}) {
          const QLinkedList<tVorSegment>::iterator it = skeleton.insert(skeleton.end(), half);
          index.insert(tVorSegmentIndexEntry(
              tVorBox(tVorPoint(std::min(half.a.x(), half.b.x()), std::min(half.a.y(), half.b.y())),
                      tVorPoint(std::max(half.a.x(), half.b.x()), std::max(half.a.y(), half.b.y()))),
              it));
        }
      }
    }
  }
  // Crossings near the start, far along the probe and none at all were all met.
  EXPECT_GT(near, 1000);
  // The three bounds guard the test itself: of 12000 probes enough must fall into each class, or a
  // change of the random set-up could leave a branch of the search unused.
  EXPECT_GT(far, 500);
  EXPECT_GT(none, 100);
}

TEST_F(VorGraph, SplitSegmentsRoundsHalvesAwayFromZero)
{
  // An empty skeleton must give an empty list.
  layer.SplitSegments();
  EXPECT_TRUE(layer.intSegments.isEmpty());
  layer.skeleton.append(tVorSegment{{0.5, -0.5}, {2.49, -2.5}});
  layer.skeleton.append(tVorSegment{{7, 7}, {7, 7}});
  layer.skeleton.append(tVorSegment{{1e12, -1e12}, {-1.5, 1.5}});
  layer.SplitSegments();
  ASSERT_EQ(layer.intSegments.size(), 3);
  const int32_t big = std::numeric_limits<int32_t>::max(), small = std::numeric_limits<int32_t>::min();
  // 0.5 becomes 1 and -2.5 becomes -3, while 2.49 goes to 2. Coordinates beyond the int32 range
  // are held at its ends, so 1e12 gives the largest value and does not wrap round. The segment of
  // length 0 is kept here; stray removal is the stage that drops it.
  const tVorIntSegment expected[] = {{1, -1, 2, -3}, {7, 7, 7, 7}, {big, small, -2, 2}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(layer.intSegments[i].x1, expected[i].x1) << i;
    EXPECT_EQ(layer.intSegments[i].y1, expected[i].y1) << i;
    EXPECT_EQ(layer.intSegments[i].x2, expected[i].x2) << i;
    EXPECT_EQ(layer.intSegments[i].y2, expected[i].y2) << i;
  }
}

// ---- contacts

TEST_F(VorGraph, ProbesReachTwiceTheLargerSideOfTheAreaInAllEightDirections)
{
  // The larger side is 1000, so probes go 2000 units. On a diagonal that is 2000 on each axis: the
  // hit at (1995, 1995) is about 2821 away from the contact and still counts.
  layer.areaX1 = 0;
  layer.areaY1 = 0;
  layer.areaX2 = 1000;
  layer.areaY2 = 400;
  Contact(0, 0);
  // Within 2000 east and north-east; beyond it west and south-west.
  for (const tVorSegment& s : std::vector<tVorSegment>{{{1995, -5}, {1995, 5}},
                                                       {{-2005, -5}, {-2005, 5}},
                                                       {{1990, 2000}, {2000, 1990}},
                                                       {{-2000, -2010}, {-2010, -2000}}})
    layer.skeleton.append(s);
  // The segments were appended without a call of IndexSkeleton, so ConnectContacts has to index
  // them itself.
  layer.ConnectContacts();
  ASSERT_EQ(layer.connectingPieces.size(), 2);
  EXPECT_TRUE(GraphSame(layer.connectingPieces[0], 0, 0, 1995, 0));
  EXPECT_TRUE(GraphSame(layer.connectingPieces[1], 0, 0, 1995, 1995));
  // The pieces join the skeleton too, behind the split halves.
  const std::vector<tVorSegment> after = GraphSkeleton(layer);
  // Four segments, two of them split, make six; the two connecting pieces bring it to eight.
  ASSERT_EQ(after.size(), 8u);
  EXPECT_TRUE(GraphSame(after[6], 0, 0, 1995, 0));
  EXPECT_TRUE(GraphSame(after[7], 0, 0, 1995, 1995));
}

TEST_F(VorGraph, ContactsOnAnEmptySkeletonOrOnASegmentEndAddNoSplit)
{
  layer.areaX2 = 100;
  layer.areaY2 = 100;
  Contact(10, 10);
  layer.ConnectContacts();
  EXPECT_TRUE(layer.skeleton.isEmpty());
  EXPECT_TRUE(layer.connectingPieces.isEmpty());

  layer.skeleton.append(tVorSegment{{10, 10}, {90, 10}});
  layer.ConnectContacts();
  // Every probe starts on the segment's end and meets it there: eight pieces of length 0.
  ASSERT_EQ(layer.connectingPieces.size(), 8);
  for (const tVorSegment& piece : layer.connectingPieces)
    EXPECT_TRUE(GraphSame(piece, 10, 10, 10, 10));
  // The eight pieces enter the skeleton even with length 0. They do no harm to the graph, because
  // stray removal makes no edge from a segment whose ends are the same.
  EXPECT_EQ(layer.skeleton.size(), 1 + 8);
  EXPECT_TRUE(GraphSame(layer.skeleton.first(), 10, 10, 90, 10));
}

TEST_F(VorGraph, AStopAfterTheFortiethContactKeepsItsSplitsButAddsNoConnectingPiece)
{
  layer.areaX2 = 600;
  layer.areaY2 = 10;
  for (int i = 0; i < 50; ++i)
    Contact(5 + 10 * i, 0);
  layer.skeleton.append(tVorSegment{{-1000, 3}, {6000, 3}});
  // Contacts stand at x = 5, 15 and so on up to 495, and progress is reported after every
  // twentieth. The stop therefore comes when the contact at 395 has been handled and before the
  // one at 405.
  const QStringList heard = GraphHeardUntilStop(job, 40, [&] { layer.ConnectContacts(); });
  EXPECT_EQ(heard, (QStringList{QStringLiteral("Process contacts. Layer 1"), QStringLiteral("50/20"),
                                QStringLiteral("50/40")}));
  // Splits act on the skeleton at once, but the connecting pieces are held back until all contacts
  // are done, so a stop in between drops them.
  EXPECT_TRUE(layer.connectingPieces.isEmpty());
  // Passes the segment's own coordinates for the other end, so that GraphSame tests one end at a
  // time.
  const auto endsAt = [&](double x) {
    for (const tVorSegment& s : layer.skeleton)
      if (GraphSame(s, x, 3, s.b.x(), s.b.y()) || GraphSame(s, s.a.x(), s.a.y(), x, 3))
        return true;
    return false;
  };
  EXPECT_TRUE(endsAt(5));
  EXPECT_TRUE(endsAt(395));
  EXPECT_FALSE(endsAt(405));
  EXPECT_FALSE(endsAt(495));
  for (const tVorSegment& s : layer.skeleton)
    EXPECT_TRUE(std::fabs(s.a.y() - 3) < 1e-9 && std::fabs(s.b.y() - 3) < 1e-9) << "no piece from a contact";
}

TEST_F(VorGraph, ThePolygonAtAPadBelongsToTheFirstSignalThatHasAContactOnIt)
{
  tVorPolygon* pad = GraphRect(-50, -50, 50, 50);
  layer.obstaclesB.append(pad);
  BuildObstacleIndex(layer);
  // AssignObstacleOwners gets just the job, so the layer must be in the job's list. The reference
  // named layer still refers to the same object.
  job.layers.append(owner.release());
  tSignal first{}, second{};
  // Both contacts, at (10, 0) and (-10, 0), lie on the pad, so the order of the signals in the job
  // decides. The same contact object is listed in the signal and in its part, as the walk may come
  // to it by either way.
  for (tSignal* s : {&first, &second}) {
    auto* signal = new cRouterSignal(s);
    job.routerSignals.append(signal);
    auto* part = new cSignalPart(nullptr);
    signal->parts.append(part);
    auto* through = new cThroughContact(nullptr);
    signal->throughContacts.append(through);
    part->throughContacts.append(through);
    through->points.append(FindOrAddContactPoint(*job.layers[0], s == &first ? 10 : -10, 0));
  }
  job.polygonOwners[pad] = nullptr;
  AssignObstacleOwners(job);
  ASSERT_EQ(job.polygonOwners.count(pad), 1u);
  EXPECT_EQ(job.polygonOwners[pad], job.routerSignals[0]);
  // A signal whose contact has no point claims nothing.
  job.routerSignals[0]->parts[0]->throughContacts[0]->points.clear();
  // The second run must work out the owner afresh. If it kept the owner from the first run, the
  // pad would stay with the first signal.
  AssignObstacleOwners(job);
  EXPECT_EQ(job.polygonOwners[pad], job.routerSignals[1]);
}

// A contact's claim on a large obstacle must be what the plain Boost tests give: unit
// boxes at whole-unit points of a star pour with holes and of a rectilinear comb whose
// corners lie on whole units (boxes on its edges, at its corners, inside its holes), each
// asked twice so the kept test answers too.
TEST_F(VorGraph, AUnitBoxMeetsALargeObstacleAsTheBoostTestsSay)
{
  std::mt19937 random(17);
  std::uniform_real_distribution<double> unit(0, 1);
  int meets = 0, misses = 0;
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    tVorPolygon polygon;
    if (trial % 2 == 0) {
      // The hole shares the centre of the outline, and its radii of 30 to 150 stay below the
      // outline's smallest of 200.
      polygon.outer() = ArStarRing(random, 500, 500, 200, 450, 64 + int(unit(random) * 100));
      polygon.inners().push_back(ArStarRing(random, 500, 500, 30, 150, 40));
    } else {
      polygon.outer() = ArCombRing(random, 40, 1, 30, 5);
      const int x = int(polygon.outer()[polygon.outer().size() - 2].x());
      for (int k = 0; k < 10; ++k) {
        // Holes are 2 wide and 3 high with whole-number corners, so unit boxes can share edges and
        // corners with them exactly. The largest hx is x - 4, which puts the right side of a hole
        // at x - 2 at most.
        const double hx = 1 + int(unit(random) * (x - 4)), hy = 2 + int(unit(random) * 20);
        polygon.inners().push_back({tVorPoint(hx, hy), tVorPoint(hx + 2, hy), tVorPoint(hx + 2, hy + 3),
                                    tVorPoint(hx, hy + 3), tVorPoint(hx, hy)});
      }
    }
    boost::geometry::correct(polygon);
    // The layer keeps its tests from one call to the next, while the polygon is a new one in each
    // trial and may even sit at the same address. A kept test from the trial before would answer
    // for the wrong shape.
    layer.spotTests.clear();
    const tVorBox box = boost::geometry::return_envelope<tVorBox>(polygon);
    for (int i = 0; i < 600; ++i) {
      // Points run from 3 units before the polygon's box to 3 units past it, so some boxes miss
      // the obstacle altogether.
      const int32_t x = int32_t(std::floor(box.min_corner().x() - 3 +
                                           (box.max_corner().x() - box.min_corner().x() + 6) * unit(random)));
      const int32_t y = int32_t(std::floor(box.min_corner().y() - 3 +
                                           (box.max_corner().y() - box.min_corner().y() + 6) * unit(random)));
      const tVorBox square(tVorPoint(x, y), tVorPoint(double(x) + 1, double(y) + 1));
      // A box meets the obstacle when they intersect, when the box's low corner lies on or in the
      // polygon, or when the polygon's first point lies in the box. A box wholly inside a hole
      // passes none of these and counts as a miss.
      const bool expected = boost::geometry::intersects(square, polygon) ||
                            boost::geometry::covered_by(tVorPoint(x, y), polygon) ||
                            boost::geometry::covered_by(polygon.outer().front(), square);
      for (int again = 0; again < 2; ++again)
        ASSERT_EQ(UnitMeetsObstacle(layer, x, y, polygon), expected) << x << " " << y;
      ++(expected ? meets : misses);
    }
  }
  EXPECT_GT(meets, 3000);
  EXPECT_GT(misses, 3000);
  // The last polygon is gone by now, so the tests kept for it must not outlive this point.
  layer.spotTests.clear();
}

// ---- stray and tail segments

TEST_F(VorGraph, StrayRemovalBuildsTheGraphAndAttachesContactsWithinTwelveUnits)
{
  Segments({{0, 0, 100, 0}, {100, 0, 100, 0}, {100, 0, 200, 0}, {100, 0, 200, 0}});
  // The limit of 12 applies to each axis and not to the straight distance: (12, 12) is about 17
  // away from (0, 0) and attaches, (13, 0) does not. Only vertices attract a contact: (13, 0) lies
  // right on the first edge and stays free all the same.
  struct Row {
    int32_t x, y;
    bool attached;
  } rows[] = {{12, 12, true}, {13, 0, false}, {100, -13, false}, {188, 0, true}, {-12, -12, true}, {213, 1, false}};
  for (const Row& r : rows)
    Contact(r.x, r.y);
  layer.RemoveStraySegments();
  // The zero-length segment makes neither an edge nor a vertex; the repeat a parallel edge.
  ASSERT_EQ(layer.connectivity.vertices.size(), 3);
  ASSERT_EQ(layer.connectivity.edges.size(), 3);
  EXPECT_EQ(At(100, 0)->edges.size(), 3);
  EXPECT_EQ(layer.connectivity.edges[1]->vertex1, layer.connectivity.edges[2]->vertex1);
  EXPECT_EQ(layer.connectivity.edges[1]->vertex2, layer.connectivity.edges[2]->vertex2);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layer.contactPoints[i]->vertex != nullptr, rows[i].attached);
  }
  EXPECT_EQ(layer.contactPoints[0]->vertex, At(0, 0));
  EXPECT_EQ(layer.contactPoints[4]->vertex, At(0, 0)) << "two contacts share a vertex";
  // The flag is set on the vertex, not just on the contact; tail removal and capacity measurement
  // go by it.
  EXPECT_EQ(At(0, 0)->isContact, 1);
  EXPECT_EQ(At(100, 0)->isContact, 0);
  // Everything is reached from the contacts.
  for (const cConnectivityEdge* edge : layer.connectivity.edges)
    EXPECT_EQ(edge->active, 1);
}

TEST_F(VorGraph, StrayPiecesStayInactiveAndTailsArePrunedBackToAContactOrBranch)
{
  // A contact at (0, 0) with a chain east to a branch at (300, 0); from the branch a
  // dead end north and a loop south; a second contact at (600, 0) reached from the branch;
  // a separate piece far away; and a dead end from the second contact.
  Segments({{0, 0, 100, 0},
            {100, 0, 300, 0},
            {300, 0, 300, 100},
            {300, 100, 300, 200},
            {300, 0, 250, -100},
            {250, -100, 350, -100},
            {350, -100, 300, 0},
            {300, 0, 600, 0},
            {600, 0, 700, 50},
            {5000, 5000, 5100, 5000},
            {5100, 5000, 5100, 5100}});
  Contact(0, 0);
  Contact(600, 0);
  layer.RemoveStraySegments();
  EXPECT_EQ(Between(5000, 5000, 5100, 5000)->active, 0);
  EXPECT_EQ(Between(5100, 5000, 5100, 5100)->active, 0);
  EXPECT_EQ(At(5000, 5000)->reached, 0);
  // The dead end hangs together with a contact, so stray removal keeps it. Cutting it back is the
  // work of the tail pass.
  EXPECT_EQ(Between(300, 100, 300, 200)->active, 1);

  // Must follow stray removal, whose active and reached flags it works on.
  layer.RemoveTailSegments();
  // Pruning takes a vertex that has a single active edge and is no contact, then looks at its
  // neighbour again. (300, 200) goes first, which leaves (300, 100) with one edge, so that goes
  // too; the branch at (300, 0) still has four and stops it. The loop to the south stays although
  // it leads nowhere, as each of its vertices has two active edges.
  struct Row {
    int32_t x1, y1, x2, y2;
    int active;
  } rows[] = {
      {0, 0, 100, 0, 1},        {100, 0, 300, 0, 1},       {300, 0, 300, 100, 0},     {300, 100, 300, 200, 0},
      {300, 0, 250, -100, 1},   {250, -100, 350, -100, 1}, {350, -100, 300, 0, 1},    {300, 0, 600, 0, 1},
      {600, 0, 700, 50, 0},     {5000, 5000, 5100, 5000, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Between(r.x1, r.y1, r.x2, r.y2)->active, r.active) << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
  EXPECT_EQ(At(300, 200)->reached, 0);
  EXPECT_EQ(At(300, 100)->reached, 0);
  EXPECT_EQ(At(700, 50)->reached, 0);
  EXPECT_EQ(At(300, 0)->reached, 1);
  EXPECT_EQ(At(600, 0)->reached, 1) << "a contact with one active edge stays";
  // Every reached vertex that is no contact keeps two active edges.
  for (const cConnectivityVertex* v : layer.connectivity.vertices) {
    int active = 0;
    for (const cConnectivityEdge* e : v->edges)
      active += e->active;
    if (v->reached && !v->isContact) {
      EXPECT_GE(active, 2) << v->x << "," << v->y;
    }
  }
}

TEST_F(VorGraph, TailRemovalLeavesAVertexTheDriverUnmarkedAlone)
{
  Segments({{0, 0, 100, 0}, {100, 0, 200, 0}});
  Contact(0, 0);
  layer.RemoveStraySegments();
  // With the mark left on, this end would be pruned first and the whole chain would follow, back
  // to the contact.
  At(200, 0)->reached = 0;
  layer.RemoveTailSegments();
  // (200, 0) is never examined, so its edge still counts for (100, 0).
  EXPECT_EQ(Between(100, 0, 200, 0)->active, 1);
  EXPECT_EQ(At(100, 0)->reached, 1);
}

TEST_F(VorGraph, CollectComponentStopsAtRouterVerticesAndListsEachMeeting)
{
  // A triangle (100, 0), (200, 100), (200, -100) whose corner (100, 0) is a router vertex,
  // joined to it twice; a tail from (200, 100) to (300, 100) that is inactive.
  Segments({{100, 0, 200, 100}, {200, 100, 200, -100}, {200, -100, 100, 0}, {200, 100, 300, 100}});
  Contact(100, 0);
  layer.RemoveStraySegments();
  Between(200, 100, 300, 100)->active = 0;
  cRouterGraph graph;
  cRouterVertex* corner = graph.AddRouterVertex(At(100, 0), nullptr);
  // The walk recognises a router vertex by this link from the connectivity vertex, so adding the
  // vertex to the graph is not enough.
  At(100, 0)->routerVertex = corner;
  QList<cConnectivityEdge*> edges;
  QList<cRouterVertex*> ends;
  CollectComponent(job, Between(200, 100, 200, -100), 7, edges, ends);
  // Both sides of the triangle end in the same corner, and each arrival is listed, so the caller
  // can tell a loop from a single connection.
  EXPECT_EQ(ends, (QList<cRouterVertex*>{corner, corner}));
  ASSERT_EQ(edges.size(), 3);
  // The walk goes out from the first end first, in each vertex's edge order.
  EXPECT_EQ(edges[0], Between(200, 100, 200, -100));
  EXPECT_EQ(edges[1], Between(100, 0, 200, 100));
  EXPECT_EQ(edges[2], Between(200, -100, 100, 0));
  for (const cConnectivityEdge* e : edges)
    EXPECT_EQ(e->component, 7);
  EXPECT_EQ(Between(200, 100, 300, 100)->component, 0) << "an inactive edge is not labelled";
  // From a router vertex the walk ends at once.
  QList<cConnectivityEdge*> none;
  QList<cRouterVertex*> one;
  // The start is itself a router vertex, so it is listed once, no edge is collected and label 8 is
  // given to none.
  CollectComponentFromVertex(job, At(100, 0), 8, none, one);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_EQ(one, QList<cRouterVertex*>{corner});
}

TEST_F(VorGraph, CollectComponentWalksAChainTooLongForOneCallPerVertex)
{
  // A walk that called itself for each vertex would go up to 200000 calls deep and could exhaust
  // the stack. The same length puts stray and tail removal to the test.
  const int n = 200000;
  for (int i = 0; i < n; ++i)
    layer.intSegments.append(tVorIntSegment{i * 10, 0, i * 10 + 10, 0});
  Contact(0, 0);
  layer.RemoveStraySegments();
  EXPECT_EQ(layer.connectivity.edges.last()->active, 1);
  cRouterGraph graph;
  QList<cConnectivityEdge*> edges;
  QList<cRouterVertex*> ends;
  // Starts in the middle, so both directions must be followed to collect all n edges. The contact
  // at (0, 0) has no router vertex, which is why no end is listed.
  CollectComponent(job, layer.connectivity.edges[n / 2], 1, edges, ends);
  EXPECT_EQ(edges.size(), n);
  EXPECT_TRUE(ends.isEmpty());
  layer.RemoveTailSegments();
  EXPECT_EQ(layer.connectivity.edges.first()->active, 0) << "a chain from one contact into nothing goes";
}

// ---- capacity

struct VorCapacity : public ::testing::Test {
  VorCapacity()
  {
    job.wireWidth = 10;
    job.wireClearance = 8;
    job.padClearance = 6;
  }
  // A fresh layer with an edge from (0, 0) to (100, 0) between a bar above at y = above
  // and one below at y = -below (none where 0).
  cConnectivityEdge* Corridor(double above, double below)
  {
    // Replaces the layer of an earlier call, so an edge returned before must not be used after the
    // next call.
    layer.reset(new cRouterLayer(&job, 2));
    // The bars of the 1500 row lie outside this area and still have to be found, so the search
    // must not end at the area's borders.
    layer->areaX1 = layer->areaY1 = -1000;
    layer->areaX2 = layer->areaY2 = 1000;
    // The bars reach 50 units past both ends of the edge, so they cover the full length of any
    // strip beside it and the distance is simply their gap.
    if (above > 0)
      layer->obstaclesB.append(GraphRect(-50, above, 150, above + 20));
    if (below > 0)
      layer->obstaclesB.append(GraphRect(-50, -below - 20, 150, -below));
    BuildObstacleIndex(*layer);
    cConnectivityVertex* a = FindOrAddVertex(layer->connectivity, 0, 0);
    cConnectivityVertex* b = FindOrAddVertex(layer->connectivity, 100, 0);
    cConnectivityEdge* edge = AddConnectivityEdge(layer->connectivity, 0, 0, 100, 0, a, b);
    // Set by hand because stray removal does not run here, and capacity is measured for active
    // edges alone.
    edge->active = 1;
    return edge;
  }
  cAutoVoronoiMain job{0};
  std::unique_ptr<cRouterLayer> layer;
};

TEST_F(VorCapacity, WiresThroughACorridorFollowItsWidth)
{
  // W = 10, C = 8, P = 6: one wire needs 22, each further one 18 more.
  struct Row {
    // The free width is the sum of both gaps cut to a whole number, so twice 19.95 gives 39, just
    // short of the 40 that two wires need. It is 0 when no wire fits. For 1500 on each side, (3000
    // - 22) / 18 is 165.4, which makes 165 further wires and 166 in all. With a bar on one side
    // alone nothing is measured through, and the capacity is 0.
    double above, below;
    int capacity, freeWidth;
    bool measuredBothSides;
  } rows[] = {
      {10.95, 10.95, 0, 0, true}, {11, 11, 1, 22, true},    {19.95, 19.95, 1, 39, true},
      {20, 20, 2, 40, true},      {29, 29, 3, 58, true},    {15, 0, 0, 0, false},
      {1500, 1500, 166, 3000, true}, // found only by the widest strip
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.above);
    cConnectivityEdge* edge = Corridor(r.above, r.below);
    layer->CalculateCapacity();
    EXPECT_EQ(edge->Capacity, r.capacity);
    EXPECT_EQ(edge->freeWidth, r.freeWidth);
    // An edge that takes no wire is switched off, which removes it from later stages.
    EXPECT_EQ(edge->active, r.capacity > 0 ? 1 : 0);
    EXPECT_EQ(edge->nearestLeft != nullptr, true);
    // The edge runs east, so its left is the bar above and its right the bar below.
    EXPECT_EQ(edge->nearestRight != nullptr, r.measuredBothSides);
  }
}

TEST_F(VorCapacity, ContactEdgesAreNotMeasuredAndInactiveEdgesKeepTheirValues)
{
  cConnectivityEdge* edge = Corridor(3, 3);
  // Gaps of 3 would leave no room for a wire. An edge that ends at a contact is taken as passable
  // without measuring, with capacity 1 and the largest free width, and so has no nearest obstacle.
  edge->vertex2->isContact = 1;
  layer->CalculateCapacity();
  EXPECT_EQ(edge->Capacity, 1);
  EXPECT_EQ(edge->freeWidth, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(edge->active, 1);
  EXPECT_EQ(edge->nearestLeft, nullptr);

  // The same narrow corridor without a contact: if the inactive edge were measured, its capacity
  // would drop to 0.
  edge = Corridor(3, 3);
  edge->active = 0;
  edge->Capacity = 5;
  edge->freeWidth = 77;
  layer->CalculateCapacity();
  EXPECT_EQ(edge->Capacity, 5);
  EXPECT_EQ(edge->freeWidth, 77);
}

TEST_F(VorCapacity, DistancesOfObstaclesInAStrip)
{
  const tVorSegment edge{{0, 0}, {100, 0}};
  const std::unique_ptr<tVorPolygon> strip(GraphRect(0, 0, 100, 50));
  // Only the part of an obstacle inside the strip counts, and it must overlap the strip's area:
  // touching the border from outside gives the largest double, as if the obstacle were not there.
  // An obstacle that covers or crosses the edge gives 0.
  struct Row {
    const char* what;
    double x1, y1, x2, y2;
    double distance;
  } rows[] = {
      {"above", 20, 30, 60, 80, 30},
      {"crossed by the edge", 40, -10, 60, 10, 0},
      {"beside the strip", 120, 10, 140, 20, std::numeric_limits<double>::max()},
      {"below the edge", 20, -30, 60, -10, std::numeric_limits<double>::max()},
      {"covering the whole strip", -10, -10, 110, 60, 0},
      {"touching the far side from outside", 20, 50, 60, 80, std::numeric_limits<double>::max()},
      {"touching the strip's end from outside", 100, 10, 130, 40, std::numeric_limits<double>::max()},
      {"inside the strip, off the edge", 30, 5, 40, 45, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::unique_ptr<tVorPolygon> q(GraphRect(r.x1, r.y1, r.x2, r.y2));
    EXPECT_DOUBLE_EQ(ObstacleDistance(edge, *strip, *q), r.distance);
  }
  // Of two obstacles the nearer wins.
  Corridor(0, 0);
  layer->obstaclesB.append(GraphRect(20, 30, 60, 80));
  layer->obstaclesB.append(GraphRect(70, 12, 90, 20));
  // Needed again after the appends, because Corridor indexed the layer while it had no obstacles.
  BuildObstacleIndex(*layer);
  double d = 0;
  EXPECT_EQ(NearestObstacle(*layer, edge, *strip, d), layer->obstaclesB[1]);
  EXPECT_DOUBLE_EQ(d, 12);
  const std::unique_ptr<tVorPolygon> empty(GraphRect(500, 500, 600, 600));
  EXPECT_EQ(NearestObstacle(*layer, edge, *empty, d), nullptr);
  // With no obstacle in the strip the distance is overwritten too: it held 12 from the call
  // before.
  EXPECT_EQ(d, std::numeric_limits<double>::max());
}

// The outline index must measure what the overlay of strip and obstacle gives: random
// star-shaped obstacles, some with a hole, against strips swept from random edges.
TEST(VorObstacleOutline, DistanceInAStripEqualsTheOverlayOfStripAndObstacle)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  const double pi = std::acos(-1.0);
  const auto star = [&](double cx, double cy, double low, double high, int count) {
    return ArStarRing(random, cx, cy, low, high, count);
  };
  int overlapping = 0, apart = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(trial);
    tVorPolygon obstacle;
    const double cx = 200 * unit(random), cy = 200 * unit(random);
    obstacle.outer() = star(cx, cy, 40, 90, 5 + int(unit(random) * 20));
    if (trial % 2)
      obstacle.inners().push_back(star(cx, cy, 10, 35, 4 + int(unit(random) * 10)));
    boost::geometry::correct(obstacle);
    const double x1 = 200 * unit(random), y1 = 200 * unit(random);
    const double angle = 2 * pi * unit(random), length = 5 + 150 * unit(random), width = 5 + 120 * unit(random);
    const double x2 = x1 + length * std::cos(angle), y2 = y1 + length * std::sin(angle);
    // (-dy, dx) is the edge turned a quarter to the left and has the edge's length, so the factor
    // k scales it to the wanted width. For an edge from (0, 0) to (10, 0) and width 5, k is 0.5
    // and the far corners are (0, 5) and (10, 5).
    const double k = width / length, dx = x2 - x1, dy = y2 - y1;
    tVorPolygon strip;
    strip.outer() = {tVorPoint(x1, y1), tVorPoint(x1 - dy * k, y1 + dx * k), tVorPoint(x2 - dy * k, y2 + dx * k),
                     tVorPoint(x2, y2), tVorPoint(x1, y1)};
    boost::geometry::correct(strip);
    const tVorSegment edge{tVorPoint(x1, y1), tVorPoint(x2, y2)};

    // The overlay may fall into several pieces when the strip cuts across the star's points or its
    // hole, so the smallest distance over all of them is the expected one.
    boost::geometry::model::multi_polygon<tVorPolygon> pieces;
    boost::geometry::intersection(strip, obstacle, pieces);
    // Stays at the largest double when nothing overlaps, the same value ObstacleDistance returns
    // for that case.
    double expected = std::numeric_limits<double>::max();
    const boost::geometry::model::segment<tVorPoint> line(edge.a, edge.b);
    for (const tVorPolygon& piece : pieces)
      expected = std::min(expected, static_cast<double>(boost::geometry::distance(line, piece)));

    const double measured = ObstacleDistance(edge, strip, obstacle);
    if (expected == std::numeric_limits<double>::max()) {
      ++apart;
      EXPECT_EQ(measured, expected);
    } else {
      ++overlapping;
      // The overlay snaps its crossings to a grid over both shapes: a few millionths of their size.
      EXPECT_NEAR(measured, expected, 1e-6 * 400);
    }
  }
  // Both kinds of case were met often.
  EXPECT_GT(overlapping, 100);
  EXPECT_GT(apart, 50);
}

TEST_F(VorCapacity, AStopAtTheTwentiethEdgeLeavesTheRestAsTheyWereAndSwitchesNothingOff)
{
  // 25 edges side by side between two bars 11 apart on each side: one wire each.
  Corridor(11, 11);
  // FindOrAddVertex returns the two vertices that exist already, so all 25 edges run in parallel
  // between the same pair.
  for (int i = 1; i < 25; ++i) {
    cConnectivityVertex* a = FindOrAddVertex(layer->connectivity, 0, 0);
    cConnectivityVertex* b = FindOrAddVertex(layer->connectivity, 100, 0);
    AddConnectivityEdge(layer->connectivity, 0, 0, 100, 0, a, b)->active = 1;
  }
  // The first is too narrow for a wire once measured.
  layer->connectivity.edges[0]->x2 = 0;
  // Just the edge's own end is moved, not its vertex, and measuring goes by the edge. It now runs
  // north from (0, 0) to (0, 100) and crosses the bar at y = 11, which leaves it no width.
  layer->connectivity.edges[0]->y2 = 100;
  const QStringList heard = GraphHeardUntilStop(job, 20, [&] { layer->CalculateCapacity(); });
  EXPECT_EQ(heard, (QStringList{QStringLiteral("Calculating capacity. Layer 2"), QStringLiteral("25/20")}));
  const QList<cConnectivityEdge*>& edges = layer->connectivity.edges;
  EXPECT_EQ(edges[0]->Capacity, 0);
  EXPECT_EQ(edges[0]->active, 1) << "the switching off comes after all edges";
  for (int i = 1; i < 19; ++i)
    EXPECT_EQ(edges[i]->Capacity, 1) << i;
  // Progress is reported on reaching an edge, before it is measured, so the twentieth edge, at
  // index 19, is already left out. This differs from the contacts, where the one being reported is
  // finished.
  for (int i = 19; i < 25; ++i)
    EXPECT_EQ(edges[i]->freeWidth, 0) << i;
}
