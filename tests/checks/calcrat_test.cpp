/*
 * Checks how the points of one signal become airwires: the distance between two points, the tree
 * that joins the islands, and the rules for storing points. A group number marks points that are
 * already joined, so airwires run only between different groups. Points go in through AddPoint,
 * PrepareDistances must then answer 1, and NextAirwire hands out one airwire per call until it
 * answers false. The nearest-point queries also depend on the current group kept in the record.
 * The point limit comes from the global CachedOptions, which a scoped guard changes and puts back.
 */
#include "checks/calcrat.h"
#include "kelvorc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Builds a point without going through AddPoint. The span holds a layer in each nibble: 0x00 is
// layer 1 alone, 0xFF layer 16 alone. The flags keep whatever the type starts them with.
tRatsnestPoint Point(uint16_t group, int32_t x, int32_t y, uint8_t span = 0)
{
  tRatsnestPoint point;
  point.group = group;
  point.x = x;
  point.y = y;
  point.span = span;
  return point;
}

struct tAirwire {
  uint16_t island;
  uint16_t tree;
  int16_t distance;
  int32_t x1, y1, x2, y2;
};

// Runs the whole tree and returns the airwires in the order they were joined, which the ordered
// tables below rely on. An empty answer means either no points or a single island.
std::vector<tAirwire> Tree(tRatsnestData& data)
{
  std::vector<tAirwire> wires;
  if (data.PrepareDistances() != 1)
    return wires;
  tAirwire wire{};
  // The call fills the same wire again and again through references; push_back stores a copy, so
  // earlier entries keep their values.
  while (data.NextAirwire(wire.island, wire.tree, wire.distance, wire.x1, wire.y1, wire.x2, wire.y2))
    wires.push_back(wire);
  return wires;
}

// Sets the point limit for the records made while it lives.
struct tLimit {
  // The old limit is saved before the body overwrites it. Guards can be nested: the inner one
  // restores the outer one's value, since locals are destroyed in reverse order.
  explicit tLimit(int limit) : saved(CachedOptions.ratsnestLimit) { CachedOptions.ratsnestLimit = limit; }
  ~tLimit() { CachedOptions.ratsnestLimit = saved; }
  int saved;
};

TEST(RatsnestDistance, StepsOf8192AndLayerGapsFirst)
{
  struct tCase {
    const char* name;
    tRatsnestPoint p;
    tRatsnestPoint q;
    int16_t distance;
  };
  // Values 0 to 15 are layer gaps at one point; any real length starts at 16 and adds one per full
  // 8192 units. For the diagonal, 24576 by 32768 units is 40960 long, 5 steps, so 21. The cap of
  // 32766 stays one below 32767, which marks points of the same group. Spans 0x50 and 0xF2 differ
  // by 2 in the low nibble and by 10 in the high one; 2 is expected.
  const tCase cases[] = {
    {"same group", Point(1, 0, 0), Point(1, 50000, 0), 32767},
    {"8191 units", Point(1, 0, 0), Point(2, 8191, 0), 16},
    {"8192 units", Point(1, 0, 0), Point(2, 8192, 0), 17},
    {"one unit", Point(1, 0, 0), Point(2, 0, 1), 16},
    {"diagonal 3-4-5", Point(1, 0, 0), Point(2, 3 * 8192, 4 * 8192), 16 + 5},
    {"far apart is capped", Point(1, -2000000000, -2000000000), Point(2, 2000000000, 2000000000), 32766},
    {"same point, layers 1 and 16", Point(1, 7, 7, 0x00), Point(2, 7, 7, 0xFF), 15},
    {"same point, same layer", Point(1, 7, 7, 0x33), Point(2, 7, 7, 0x33), 0},
    {"same point, overlapping spans", Point(1, 7, 7, 0x50), Point(2, 7, 7, 0xF2), 2},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(PointDistance(c.p, c.q), c.distance) << c.name;
    EXPECT_EQ(PointDistance(c.q, c.p), c.distance) << c.name << " (reversed)";
  }
}

TEST(RatsnestData, TreeOverIslands)
{
  struct tCase {
    const char* name;
    std::vector<tRatsnestPoint> points;
    std::vector<tAirwire> wires;
  };
  // Expected fields are island, tree, distance, then both ends, the new island's end first. In the
  // nearest-island case group 3 joins at 6 + 16 = 22; group 2 then joins group 3, also at 22,
  // instead of group 1 at 12 + 16 = 28.
  const tCase cases[] = {
    {"one island", {Point(1, 0, 0), Point(1, 90000, 0)}, {}},
    {"two pads 10 mm apart",
     {Point(1, 0, 0), Point(2, 3200000, 0)},
     {{2, 1, (3200000 >> 13) + 16, 3200000, 0, 0, 0}}},
    {"nearest island joins first",
     {Point(1, 0, 0), Point(2, 100000, 0), Point(3, 50000, 0)},
     {{3, 1, (50000 >> 13) + 16, 50000, 0, 0, 0}, {2, 3, (50000 >> 13) + 16, 100000, 0, 50000, 0}}},
    {"ties keep the earlier group",
     {Point(1, 0, 0), Point(2, 8192, 0), Point(3, -8192, 0)},
     {{2, 1, 17, 8192, 0, 0, 0}, {3, 1, 17, -8192, 0, 0, 0}}},
    {"ties keep the earlier pair", {Point(1, 0, 0), Point(1, 16384, 0), Point(2, 8192, 0)}, {{2, 1, 17, 8192, 0, 0, 0}}},
    {"a zero-length airwire by the layer gap beats a near neighbour",
     {Point(1, 0, 0, 0x00), Point(2, 10, 0, 0x00), Point(3, 0, 0, 0xFF)},
     {{3, 1, 15, 0, 0, 0, 0}, {2, 1, 16, 10, 0, 0, 0}}},
  };
  for (const tCase& c : cases) {
    tRatsnestData data;
    for (const tRatsnestPoint& p : c.points)
      ASSERT_TRUE(data.AddPoint(p.group, p.x, p.y, true, p.span)) << c.name;
    const std::vector<tAirwire> wires = Tree(data);
    ASSERT_EQ(wires.size(), c.wires.size()) << c.name;
    // The points all lie on y = 0, so the x values alone tell the ends apart.
    for (std::size_t i = 0; i < wires.size(); ++i) {
      EXPECT_EQ(wires[i].island, c.wires[i].island) << c.name << " #" << i;
      EXPECT_EQ(wires[i].tree, c.wires[i].tree) << c.name << " #" << i;
      EXPECT_EQ(wires[i].distance, c.wires[i].distance) << c.name << " #" << i;
      EXPECT_EQ(wires[i].x1, c.wires[i].x1) << c.name << " #" << i;
      EXPECT_EQ(wires[i].x2, c.wires[i].x2) << c.name << " #" << i;
    }
  }
  tRatsnestData empty;
  EXPECT_EQ(empty.PrepareDistances(), 0);
}

TEST(RatsnestData, RandomIslandsAreAllReachedByIslandsMinusOneAirwires)
{
  // The fixed seed repeats the same number sequence in each run, so a failing round can be run
  // again.
  std::mt19937 random(4711);
  for (int round = 0; round < 40; ++round) {
    tRatsnestData data;
    const int islands = 1 + int(random() % 60);
    for (int group = 1; group <= islands; ++group) {
      const int points = 1 + int(random() % 4);
      // The first point of each group is a contact, the rest are wire ends. Multiplying by 0x11
      // puts the same value in both nibbles, for example 5 gives 0x55, so a point stands on a
      // single layer.
      for (int i = 0; i < points; ++i)
        data.AddPoint(uint16_t(group), int32_t(random() % 20000000), int32_t(random() % 20000000), i == 0,
                      uint8_t(random() % 16 * 0x11));
    }
    std::vector<int> parent(islands + 1);
    std::iota(parent.begin(), parent.end(), 0);
    // Finds the representative of a joined set and shortens the chain on the way by pointing each
    // visited entry at its grandparent.
    auto root = [&](int g) {
      while (parent[g] != g)
        g = parent[g] = parent[parent[g]];
      return g;
    };
    const std::vector<tAirwire> wires = Tree(data);
    EXPECT_EQ(int(wires.size()), islands - 1) << "round " << round;
    // Merging along the airwires and then finding one common root, with exactly islands - 1 wires,
    // proves a tree: 60 islands need 59 wires, and one wasted on a loop would leave an island
    // apart.
    for (const tAirwire& wire : wires)
      parent[root(wire.island)] = root(wire.tree);
    for (int group = 2; group <= islands; ++group)
      EXPECT_EQ(root(group), root(1)) << "round " << round << ", island " << group;
  }
}

TEST(RatsnestData, LimitDropsWireEndsButKeepsContacts)
{
  // The guard has to stand before the record, which takes its limit from the option.
  tLimit limit(3);
  tRatsnestData data;
  EXPECT_EQ(data.Limit(), 3);
  // AddPoint also answers true for the two wire ends it drops beyond the limit, so its result does
  // not tell whether a point was stored.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(data.AddPoint(1, i * 1000, 0, false, 0));
  EXPECT_EQ(data.Points().size(), 3u);
  ASSERT_TRUE(data.AddPoint(1, 9000, 0, true, 0));
  ASSERT_TRUE(data.AddPoint(1, 9500, 0, true, 0));
  ASSERT_EQ(data.Points().size(), 3u);
  EXPECT_EQ(data.Points()[0].flags, 0);
  EXPECT_EQ(data.Points()[1].x, 9000);
  EXPECT_EQ(data.Points()[2].x, 9500);
  // This contact takes the place of the last wire end, which keeps the count at 3. The next one
  // finds no wire end left to replace and goes beyond the limit.
  ASSERT_TRUE(data.AddPoint(1, 9700, 0, true, 0));
  ASSERT_TRUE(data.AddPoint(1, 9900, 0, true, 0));
  EXPECT_EQ(data.Points().size(), 4u) << "contacts are never dropped";

  tLimit none(0);
  EXPECT_EQ(tRatsnestData().Limit(), tRatsnestData::kUnlimited);
}

TEST(RatsnestData, RepeatedPoints)
{
  tRatsnestData data;
  ASSERT_TRUE(data.AddPoint(1, 5, 5, true, 0));
  // A different span does not make it a different point: group and position decide, and the first
  // entry is only marked.
  ASSERT_TRUE(data.AddPoint(1, 5, 5, false, 3));
  ASSERT_EQ(data.Points().size(), 1u);
  EXPECT_EQ(data.Points()[0].flags, tRatsnestPoint::kRepeated) << "the contact mark is lost";
  ASSERT_TRUE(data.AddPoint(2, 5, 5, true, 0));
  EXPECT_EQ(data.Points().size(), 2u) << "another group may use the same point";

  tRatsnestData unlimited;
  unlimited.SetUnlimited();
  unlimited.AddPoint(1, 5, 5, true, 0);
  unlimited.AddPoint(1, 5, 5, true, 0);
  EXPECT_EQ(unlimited.Points().size(), 2u);
}

TEST(RatsnestData, RemoveRepeatedPointsKeepsGroupsWithoutOthers)
{
  tRatsnestData data;
  data.AddPoint(1, 0, 0, true, 0);
  data.AddPoint(1, 0, 0, true, 0);  // marks the first
  data.AddPoint(1, 10, 0, true, 0);
  data.AddPoint(2, 20, 0, true, 0);
  data.AddPoint(2, 20, 0, true, 0);  // the group's only point
  data.AddPoint(3, 30, 0, true, 0);
  data.AddPoint(3, 40, 0, true, 0);
  data.AddPoint(3, 40, 0, true, 0);
  // Marked points go only where their group has another one. Group 3 loses x = 40 and keeps 30,
  // while group 2 keeps its single point although it is marked.
  data.RemoveRepeatedPoints();
  std::vector<std::pair<int, int>> left;
  for (const tRatsnestPoint& p : data.Points())
    left.emplace_back(p.group, p.x);
  EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}}));
}

TEST(RatsnestData, NearestPointAndShortestPair)
{
  tRatsnestData data;
  data.SetUnlimited();
  data.AddPoint(1, 0, 0, true, 0);
  data.AddPoint(2, 100000, 0, false, 0);
  data.AddPoint(3, -100000, 0, false, 0);
  data.AddPoint(3, 3000, 0, true, 0);
  int32_t x = 0, y = 0;
  // At the first pad's own point the layer gap to the probe still ranks before any distance.
  data.SelectNearestGroup(0, 0);
  EXPECT_EQ(data.CurrentGroup(), 1);
  ASSERT_TRUE(data.FindNearestPoint(10, 0, x, y, 0, false));
  EXPECT_EQ(x, 3000) << "the current group never answers";
  EXPECT_EQ(data.CurrentGroup(), 1) << "not remembered";
  // With group 3 current, its contact at 3000 is out of the search. That is why the radius query
  // below answers the contact of group 1 at 0, 90000 away, and not the nearer one.
  data.SetCurrentGroup(3);
  ASSERT_TRUE(data.FindNearestPoint(90000, 0, x, y, 0, false));
  EXPECT_EQ(x, 100000);
  // With a radius the contact near the answer is preferred over the wire end.
  ASSERT_TRUE(data.FindNearestPoint(90000, 0, x, y, 200000, false));
  EXPECT_EQ(x, 0);

  uint16_t a = 0, b = 0;
  int16_t distance = 0;
  // The pair search needs the prepared distances. Groups 1 and 3 are 3000 units apart, less than
  // one step, hence 16.
  ASSERT_EQ(data.PrepareDistances(), 1);
  ASSERT_TRUE(data.FindShortestPair(a, b, distance));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(distance, 16);

  // Here the later of two equal points wins, the opposite of the tree, where the earlier one is
  // kept.
  tRatsnestData ties;
  ties.AddPoint(1, 0, 0, true, 0);
  ties.AddPoint(2, 1000, 0, true, 0);
  ties.AddPoint(3, -1000, 0, true, 0);
  ties.SetCurrentGroup(1);
  ASSERT_TRUE(ties.FindNearestPoint(0, 0, x, y, 0, false));
  EXPECT_EQ(x, -1000) << "among equal distances the point added last";

  // One group has no partner, so preparing succeeds but no pair is found.
  tRatsnestData lone;
  lone.AddPoint(1, 0, 0, true, 0);
  ASSERT_EQ(lone.PrepareDistances(), 1);
  EXPECT_FALSE(lone.FindShortestPair(a, b, distance));
  EXPECT_FALSE(tRatsnestData().FindNearestPoint(0, 0, x, y, 0, false));
}

}  // namespace
