/*
 * Packs boxes with cPlacementList and checks the offset that FindPlacement returns for each name,
 * which is what must be added to a box's own coordinates to bring it to its place. Each case fills
 * a list, calls Arrange with a start point, a direction, a grid and a row width, and then asks for
 * the offsets. The last case leaves the list aside and checks that TakeArrangementGrid uses up the
 * global PendingBoardGrid.
 */
#include "checks/sch2brd.h"

#include "geometry/units.h"
#include "model/o_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// One millimetre in internal units; the grid of most cases below.
constexpr int32_t G = 320000;

// The step equals G, so the offsets expected below, being multiples of G, are not shifted by
// rounding.
cGridSnap MillimetreGrid()
{
  cGridSnap grid;
  grid.Set(unitMm, unitMm, 1, unitMm, unitMm, 1);
  return grid;
}

// A box around its own origin: a square from -G to G needs the offset G, not 0, to start at 0.
struct tRect {
  const char* name;
  int32_t left, bottom, right, top;
};

struct tOffset {
  const char* name;
  int32_t x, y;
};

void Fill(cPlacementList& list, const std::vector<tRect>& rects)
{
  for (const tRect& rect : rects)
    list.Add(QString::fromLatin1(rect.name), rect.left, rect.bottom, rect.right, rect.top);
}

// The first key is height (tall has 6 G against 2 G), the next is width (wide has 4 G against 2
// G). Among equal sizes R2 comes before R10 because numbers compare by value, and r1 comes last
// because capitals go before small letters.
TEST(PlacementRect, SortsTallerThenWiderThenByNaturalName)
{
  cPlacementList list;
  Fill(list, {{"R10", -G, -G, G, G},
              {"R2", -G, -G, G, G},
              {"wide", -2 * G, -G, 2 * G, G},
              {"R1", -G, -G, G, G},
              {"tall", -G, -3 * G, G, 3 * G},
              {"r1", -G, -G, G, G}});
  list.Sort();
  const char* expected[] = {"tall", "wide", "R1", "R2", "R10", "r1"};
  ASSERT_EQ(list.Count(), 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(list.At(i)->name, QString::fromLatin1(expected[i])) << i;
}

TEST(PlacementList, DirectionsAndQuadrantOverflowAsPackedOffsets)
{
  const std::vector<tRect> squares = {{"A", -G, -G, G, G}, {"B", -G, -G, G, G}, {"C", -G, -G, G, G}};
  // Taller than half the limit: every second row runs over it.
  const std::vector<tRect> towers = {{"A", -G, 0, G, 1500 * G},
                                     {"B", -G, 0, G, 1500 * G},
                                     {"C", -G, 0, G, 1500 * G},
                                     {"D", -G, 0, G, 1500 * G}};
  struct Case {
    const char* what;
    std::vector<tRect> rects;
    int32_t x0, y0;
    int direction;
    int32_t rowWidth;
    std::vector<tOffset> expected;
  };
  // In the first case a row of 4 G holds A from 0 to 2 G and B from 2 G to 4 G, so C opens the
  // next row at 2 G and gets the offset 3 G. In the last case A spans 10 G to 1510 G. A second row
  // above it would end at 3010 G, so B goes down from -10 G, C goes to the right from 4 G, and D
  // returns to the first quadrant, where it gets the same offset as A.
  const Case cases[] = {
      {"1: right, up", squares, 0, 0, 1, 4 * G, {{"A", G, G}, {"B", 3 * G, G}, {"C", G, 3 * G}}},
      {"2: left, up", squares, 0, 0, 2, 4 * G, {{"A", -G, G}, {"B", -3 * G, G}, {"C", -G, 3 * G}}},
      {"3: left, down", squares, 0, 0, 3, 4 * G, {{"A", -G, -G}, {"B", -3 * G, -G}, {"C", -G, -3 * G}}},
      {"4: right, down", squares, 0, 0, 4, 4 * G, {{"A", G, -G}, {"B", 3 * G, -G}, {"C", G, -3 * G}}},
      {"0 is 1", squares, 0, 0, 0, 4 * G, {{"A", G, G}, {"B", 3 * G, G}, {"C", G, 3 * G}}},
      {"7 is 1", squares, 0, 0, 7, 4 * G, {{"A", G, G}, {"B", 3 * G, G}, {"C", G, 3 * G}}},
      {"start off the origin",
       squares,
       10 * G,
       5 * G,
       1,
       4 * G,
       {{"A", 11 * G, 6 * G}, {"B", 13 * G, 6 * G}, {"C", 11 * G, 8 * G}}},
      {"overflow 2 to 3 to 4 and back to 2",
       towers,
       -4 * G,
       10 * G,
       2,
       2 * G,
       {{"A", -5 * G, 10 * G}, {"B", -5 * G, -1510 * G}, {"C", 5 * G, -1510 * G}, {"D", -5 * G, 10 * G}}},
  };
  const cGridSnap grid = MillimetreGrid();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cPlacementList list;
    Fill(list, c.rects);
    list.Arrange(c.x0, c.y0, c.direction, grid, c.rowWidth);
    for (const tOffset& offset : c.expected) {
      // No expected offset is 1, so a value that FindPlacement left untouched would show.
      int32_t x = 1, y = 1;
      ASSERT_TRUE(list.FindPlacement(QString::fromLatin1(offset.name), x, y)) << offset.name;
      EXPECT_EQ(x, offset.x) << offset.name;
      EXPECT_EQ(y, offset.y) << offset.name;
    }
  }
}

TEST(PlacementList, DirectionOneHasNoOverflowAndFindsNothingBeyondTheLimit)
{
  cPlacementList list;
  Fill(list, {{"A", -G, 0, G, 1500 * G}, {"B", -G, 0, G, 1500 * G}, {"C", -G, 0, G, 1500 * G}});
  list.Arrange(0, 0, 1, MillimetreGrid(), 2 * G);
  int32_t x = 1, y = 1;
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("B"), x, y));
  EXPECT_EQ(x, G);
  EXPECT_EQ(y, 1500 * G);
  // C lies at 3000 mm, beyond the limit: both offsets come back as 0.
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("C"), x, y));
  // x and y still held B's offsets before the call, so these zeros were written by it.
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // Names are compared with case, and an unknown name gives false, unlike C, which is found but
  // has no place.
  EXPECT_FALSE(list.FindPlacement(QStringLiteral("c"), x, y));
  EXPECT_FALSE(list.FindPlacement(QStringLiteral("D"), x, y));
}

// The larger A is sorted to the front and gets 2 G. The smaller one, next to it in the same row,
// would have 5 G and G.
TEST(PlacementList, FindPlacementTakesTheFirstOfEqualNames)
{
  cPlacementList list;
  Fill(list, {{"A", -2 * G, -2 * G, 2 * G, 2 * G}, {"A", -G, -G, G, G}});
  list.Arrange(0, 0, 1, MillimetreGrid(), 100 * G);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("A"), x, y));
  EXPECT_EQ(x, 2 * G);
  EXPECT_EQ(y, 2 * G);
}

TEST(PlacementList, SingleRectangleEndsLeftOfTheStartOnTheGrid)
{
  // A 2.54 mm grid and a box off the grid, as an element's with its margin.
  cGridSnap grid;
  grid.Set(unitMil, unitMil, 100, unitMil, unitMil, 50);
  const int32_t step = 812800;
  cPlacementList list;
  list.Add(QStringLiteral("R1"), -1234567, -765432, 987654, 555555);
  const int32_t x0 = -4064000;
  list.Arrange(x0, 0, 2, grid, 0);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("R1"), x, y));
  // Both offsets must be multiples of the step, and the four checks below pin them to one value
  // each: x is the largest multiple that keeps the right edge at or left of x0 (-5689600), y the
  // smallest that keeps the bottom edge at or above 0 (812800).
  EXPECT_EQ(x % step, 0);
  EXPECT_EQ(y % step, 0);
  EXPECT_LE(x + 987654, x0);
  EXPECT_GT(x + step + 987654, x0);
  EXPECT_GE(y - 765432, 0);
  EXPECT_LT(y - step - 765432, 0);
}

TEST(PlacementList, SquareRowWidthMakesRowsOfThreeForTenSquares)
{
  cPlacementList list;
  for (int i = 1; i <= 10; ++i)
    list.Add(QStringLiteral("S%1").arg(i), -G, -G, G, G);
  // A row width of 0 lets Arrange choose the width. Ten squares of 2 G cover 40 G by G, a square
  // of about 6.3 G a side, which has room for three in a row.
  list.Arrange(-4 * G, 0, 2, MillimetreGrid(), 0);
  // The map is ordered by y, so its first entry is the lowest row.
  std::map<int32_t, std::vector<QString>> rows;
  for (int i = 1; i <= 10; ++i) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(list.FindPlacement(QStringLiteral("S%1").arg(i), x, y));
    EXPECT_EQ(x % G, 0);
    EXPECT_EQ(y % G, 0);
    rows[y].push_back(QStringLiteral("S%1").arg(i));
  }
  ASSERT_EQ(rows.size(), 4u);
  std::vector<size_t> sizes;
  for (const auto& row : rows)
    sizes.push_back(row.second.size());
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 3, 1}));
  // The natural order fills the rows: S1 to S3 in the lowest, S10 alone on top.
  EXPECT_EQ(rows.begin()->second, (std::vector<QString>{"S1", "S2", "S3"}));
  EXPECT_EQ(rows.rbegin()->second, (std::vector<QString>{"S10"}));
}

// The box of 10 G exceeds the row width of 4 G and is placed all the same. Added last, it still
// gets the lowest row, since Arrange sorts by size first; a and b share the row above.
TEST(PlacementList, OverWideRectangleStandsAloneInItsRow)
{
  cPlacementList list;
  Fill(list, {{"a", -G, -G, G, G}, {"b", -G, -G, G, G}, {"wide", -5 * G, -G, 5 * G, G}});
  list.Arrange(0, 0, 2, MillimetreGrid(), 4 * G);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("wide"), x, y));
  EXPECT_EQ(x, -5 * G);
  EXPECT_EQ(y, G);
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("a"), x, y));
  EXPECT_EQ(x, -G);
  EXPECT_EQ(y, 3 * G);
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("b"), x, y));
  EXPECT_EQ(x, -3 * G);
  EXPECT_EQ(y, 3 * G);
}

// With the grid off the right edge lands exactly on the start (-4064000 - 1005 + 1005) and the
// bottom edge exactly on 0.
TEST(PlacementList, DisabledGridLeavesOffsetsUnrounded)
{
  cGridSnap grid = MillimetreGrid();
  grid.Disable();
  cPlacementList list;
  list.Add(QStringLiteral("A"), -1001, -2003, 1005, 2007);
  list.Arrange(-4064000, 0, 2, grid, 0);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(list.FindPlacement(QStringLiteral("A"), x, y));
  EXPECT_EQ(x, -4064000 - 1005);
  EXPECT_EQ(y, 2003);
}

TEST(PendingBoardGrid, ServesOneArrangementOnly)
{
  PendingBoardGrid.Set(unitMil, unitMil, 50, unitMil, unitMil, 10);
  PendingBoardGridValid = true;
  const cGridSnap first = TakeArrangementGrid();
  // One mil is 8128 internal units, so the step is 406400.
  EXPECT_DOUBLE_EQ(first.GetStep(0), 50 * 8128.0);
  EXPECT_FALSE(PendingBoardGridValid);
  // The flag is now cleared, so the second call falls back on DefaultGrid although
  // PendingBoardGrid still was set above.
  const cGridSnap second = TakeArrangementGrid();
  EXPECT_DOUBLE_EQ(second.GetStep(0), DefaultGrid.GetDistance() * UnitFactors[DefaultGrid.GetUnitDist()]);
  EXPECT_FALSE(PendingBoardGridValid);
}

} // namespace
