/*
 * Checks a grid that stores plot items and returns the unused one nearest to a given point, which
 * orders plotting by short moves. Items are created in the grid's own memory with placement new,
 * then added, and FindNearest marks the item it returns as drawn so that it is not returned again.
 * Init has to set the plot area before items are added. Memory is given back as a whole by the
 * grid, not item by item.
 */
#include "geometry/plotitemgrid.h"
#include "output/plotitems.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A line has a second end besides its start, and the grid can find it by either one.
class cTestLine : public cPlotItem {
public:
  cTestLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : cPlotItem(x1, y1), endX(x2), endY(y2) {}
  int32_t GetEndX() const override { return endX; }
  int32_t GetEndY() const override { return endY; }
  bool IsLine() const override { return true; }

private:
  int32_t endX, endY;
};

// The grid owns the memory of the item, so callers keep the pointer only for comparison and must
// not delete it.
cPlotItem* GridDot(cPlotItemGrid& grid, int32_t x, int32_t y)
{
  cPlotItem* item = new (grid) cPlotItem(x, y);
  grid.Add(item);
  return item;
}

cPlotItem* GridLine(cPlotItemGrid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  cPlotItem* item = new (grid) cTestLine(x1, y1, x2, y2);
  grid.Add(item);
  return item;
}

} // namespace

TEST(PlotItemGrid, SingleItemsAnywhereAreFoundOnce)
{
  // Two of the points lie outside the area given to Init and must still be found.
  const struct {
    const char* name;
    int32_t x, y;
  } cases[] = {{"inside", 50000, 70000}, {"origin", 0, 0}, {"left of the area", -500000, 3000},
               {"above the area", 90000, 5000000}, {"far corner", 99999, 99999}};
  for (const auto& c : cases) {
    cPlotItemGrid grid;
    grid.Init(0, 0, 100000, 100000);
    cPlotItem* item = GridDot(grid, c.x, c.y);
    EXPECT_EQ(grid.GetCount(), 1);
    EXPECT_EQ(grid.FindNearest(0, 0), item) << c.name;
    EXPECT_TRUE(item->drawn);
    EXPECT_EQ(grid.FindNearest(0, 0), nullptr) << c.name;
    EXPECT_EQ(grid.FindNearest(c.x, c.y), nullptr) << c.name;
  }
  cPlotItemGrid empty;
  empty.Init(0, 0, 100000, 100000);
  EXPECT_EQ(empty.FindNearest(0, 0), nullptr);
}

// Each search starts from the item found last, as a pen would move. The items are added in another
// order, so the result can come only from the distances.
TEST(PlotItemGrid, NearestNeighbourOrder)
{
  cPlotItemGrid grid;
  grid.Init(0, 0, 1000000, 1000000);
  cPlotItem* far = GridDot(grid, 900000, 900000);
  cPlotItem* near = GridDot(grid, 20000, 10000);
  cPlotItem* middle = GridDot(grid, 400000, 300000);
  cPlotItem* nearer = GridDot(grid, 5000, 5000);
  std::vector<cPlotItem*> order;
  int32_t x = 0, y = 0;
  while (cPlotItem* item = grid.FindNearest(x, y)) {
    order.push_back(item);
    x = item->x;
    y = item->y;
  }
  EXPECT_EQ(order, (std::vector<cPlotItem*>{nearer, near, middle, far}));
}

// Both candidates are 5000 from the origin, as 3000 and 4000 are the sides of a right triangle.
// Trying both orders of adding shows that the dot does not win by its place in a list.
TEST(PlotItemGrid, TiesPreferItemsThatAreNotLines)
{
  for (bool lineFirst : {true, false}) {
    cPlotItemGrid grid;
    grid.Init(0, 0, 100000, 100000);
    cPlotItem* line = nullptr;
    cPlotItem* dot = nullptr;
    if (lineFirst) {
      line = GridLine(grid, 3000, 4000, 90000, 90000);
      dot = GridDot(grid, 4000, 3000);
    } else {
      dot = GridDot(grid, 4000, 3000);
      line = GridLine(grid, 3000, 4000, 90000, 90000);
    }
    EXPECT_EQ(grid.FindNearest(0, 0), dot) << lineFirst;
    EXPECT_EQ(grid.FindNearest(0, 0), line) << lineFirst;
  }
}

TEST(PlotItemGrid, LinesAreFoundByEitherEndAndReturnedOnce)
{
  cPlotItemGrid grid;
  grid.Init(0, 0, 100000, 100000);
  cPlotItem* line = GridLine(grid, 90000, 90000, 2000, 1000);  // its end lies near the origin
  cPlotItem* dot = GridDot(grid, 50000, 50000);
  // The line has an entry for each end but counts as one item.
  EXPECT_EQ(grid.GetCount(), 2);
  EXPECT_EQ(grid.FindNearest(0, 0), line);
  // The second entry of the line in the far cell is skipped: it is used.
  EXPECT_EQ(grid.FindNearest(90000, 90000), dot);
  EXPECT_EQ(grid.FindNearest(90000, 90000), nullptr);
}

TEST(PlotItemGrid, ResetReleasesEverythingAndBlocksHoldManyItems)
{
  cPlotItemGrid grid;
  grid.Init(-100000, -100000, 100000, 100000);
  for (int i = 0; i < 3000; ++i)
    GridDot(grid, (i * 37) % 200000 - 100000, (i * 91) % 200000 - 100000);
  EXPECT_EQ(grid.GetCount(), 3000);
  int found = 0;
  int32_t x = 0, y = 0;
  while (cPlotItem* item = grid.FindNearest(x, y)) {
    ++found;
    x = item->x;
    y = item->y;
  }
  // Equal to the number added, so no item was lost or returned twice on the way to the null
  // result.
  EXPECT_EQ(found, 3000);
  grid.Reset();
  EXPECT_EQ(grid.GetCount(), 0);
  EXPECT_EQ(grid.FindNearest(0, 0), nullptr);
  // Large requests get blocks of their own.
  void* big = grid.Allocate(20000);
  ASSERT_NE(big, nullptr);
  // Writing to the full length touches the whole block, so one that is too short could corrupt
  // memory or crash here.
  std::memset(big, 1, 20000);
  // A plot area narrower than the grid still works.
  grid.Init(0, 0, 10, 10);
  cPlotItem* item = GridDot(grid, 5, 5);
  EXPECT_EQ(grid.FindNearest(0, 0), item);
}

// The statement runs in a child process, so its exit leaves the other tests running. It must end
// with code 99 and print the given text to stderr.
TEST(PlotItemGridDeathTest, DeletingOneItemEndsTheProgram)
{
  EXPECT_EXIT(
      {
        cPlotItemGrid grid;
        grid.Init(0, 0, 1000, 1000);
        cPlotItem* item = new (grid) cPlotItem(1, 2);
        delete item;
      },
      ::testing::ExitedWithCode(99), "deleted on its own");
}
