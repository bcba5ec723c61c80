/*
 * Checks scan-line filling against small contours whose results can be worked out by hand. One
 * group of tests reads the sorted crossings of a single scan line straight from the calculator.
 * Another lets a recording drawer run the hatch and outline code, then compares the collected
 * lines in drawing order, so a change of order fails as well as a change of geometry. The last
 * test covers the growth of an integer array.
 */
#include "contour_fixture.h"
#include "geometry/scanfill.h"

#include <gtest/gtest.h>

namespace {

struct tFillLine {
  int32_t x1, y1, x2, y2;
  bool operator==(const tFillLine& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

void PrintTo(const tFillLine& l, std::ostream* os)
{
  *os << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}

// Replaces the drawing step with a list, so tests see exactly what FillLines and DrawEdges emit.
// Lines accumulate across calls, which is why each case builds a new recorder.
class cFillRecorder : public cPolygonDrawer {
public:
  explicit cFillRecorder(const cContour* list) : cPolygonDrawer(list, 0) {}
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { lines.push_back({x1, y1, x2, y2}); }
  std::vector<tFillLine> lines;
};

// The GetCrossings call must come first: it computes the scan and returns the count that bounds
// the indexes given to GetCrossing.
std::vector<int32_t> ScanCrossings(cPolygonCalculator& calculator, int32_t line, bool horizontal)
{
  std::vector<int32_t> result;
  const int32_t n = horizontal ? calculator.GetCrossingsX(line) : calculator.GetCrossingsY(line);
  for (int32_t i = 0; i < n; ++i)
    result.push_back(calculator.GetCrossing(i));
  return result;
}

} // namespace

// An edge counts at its lower end but not at its upper one. A local minimum therefore yields two
// equal crossings, a local maximum none, and the count stays even. On the zigzag at y 5, the edge
// down from (10,10) counts, while the level edge and the one falling to (20,0) do not.
TEST(ScanLineFill, CrossingsCountVerticesOnTheLineByTheirNeighbours)
{
  tContourList square = MakeContourList({Square(0, 0, 10)});
  tContourList triangle = MakeContourList({{{{0, 0}, {5, 10}, {10, 0}}}});       // apex up at y 10
  tContourList vee = MakeContourList({{{{0, 10}, {10, 10}, {5, 0}}}});           // tip down at y 0
  tContourList zigzag = MakeContourList({{{{0, 0}, {0, 10}, {10, 10}, {10, 5}, {20, 5}, {20, 0}}}});
  tContourList slanted = MakeContourList({{{{0, 0}, {3, 10}, {10, 7}}}});
  // Truncation applies to the offset from the edge's first point, not to the final coordinate. For
  // the slanted edge from (10,7) to (0,0) at y 4 the offset is -30/7, cut to -4, giving 6 although
  // the exact value is about 5.71.
  const struct {
    const char* name;
    const cContour* list;
    int32_t y;
    std::vector<int32_t> crossings;
  } cases[] = {
      {"square bottom", square.get(), 0, {0, 10}},
      {"square middle", square.get(), 5, {0, 10}},
      {"square top", square.get(), 10, {}},
      {"square outside", square.get(), 11, {}},
      {"apex is a local maximum", triangle.get(), 10, {}},
      {"triangle middle", triangle.get(), 5, {2, 7}},
      {"tip is a local minimum", vee.get(), 0, {5, 5}},
      {"edge lying on the line", zigzag.get(), 5, {0, 10}},
      {"truncated interpolation", slanted.get(), 4, {1, 6}},
  };
  for (const auto& c : cases) {
    cPolygonCalculator calculator(c.list, 1);
    EXPECT_EQ(ScanCrossings(calculator, c.y, true), c.crossings) << c.name;
  }
  // The vertical case swaps the axes.
  cPolygonCalculator calculator(square.get(), 0);
  EXPECT_EQ(ScanCrossings(calculator, 0, false), (std::vector<int32_t>{0, 10}));
  EXPECT_EQ(ScanCrossings(calculator, 10, false), std::vector<int32_t>{});
  // Several contours, sorted together; the buffer grows from nothing.
  tContourList two = MakeContourList({Square(50, 0, 10), Square(0, 0, 10), Square(20, -5, 30)});
  cPolygonCalculator many(two.get(), 0);
  // The repeated 50 must survive sorting: it closes the span 20 to 50 and opens 50 to 60.
  EXPECT_EQ(ScanCrossings(many, 5, true), (std::vector<int32_t>{0, 10, 20, 50, 50, 60}));
}

TEST(ScanLineFill, FillLinesOnTheGrid)
{
  tContourList square = MakeContourList({Square(0, 0, 10)});
  const struct {
    const char* name;
    int crossHatch;
    // Grid lines lie at the origin plus multiples of step, so origin -5 with step 4 reaches 3 and
    // 7. A span must be longer than minimum: length 10 fails at 10 and passes at 9.
    int32_t step, minimum, originX, originY;
    std::vector<tFillLine> lines;
  } cases[] = {
      {"step 4", 0, 4, 0, 0, 0, {{0, 0, 10, 0}, {0, 4, 10, 4}, {0, 8, 10, 8}}},
      {"origin moves the grid", 0, 4, 0, 0, 3, {{0, 3, 10, 3}, {0, 7, 10, 7}}},
      {"negative origin", 0, 4, 0, 0, -5, {{0, 3, 10, 3}, {0, 7, 10, 7}}},
      {"cross hatch", 1, 5, 0, 1, 0, {{0, 0, 10, 0}, {0, 5, 10, 5}, {1, 0, 1, 10}, {6, 0, 6, 10}}},
      {"cross hatch needs value 1", 2, 5, 0, 1, 0, {{0, 0, 10, 0}, {0, 5, 10, 5}}},
      {"minimum length", 0, 5, 10, 0, 0, {}},
      {"just above the minimum", 0, 5, 9, 0, 0, {{0, 0, 10, 0}, {0, 5, 10, 5}}},
  };
  for (const auto& c : cases) {
    cFillRecorder drawer(square.get());
    drawer.fillOriginX = c.originX;
    drawer.fillOriginY = c.originY;
    drawer.FillLines(c.crossHatch, c.step, c.minimum);
    EXPECT_EQ(drawer.lines, c.lines) << c.name;
  }
  // Step 1: every unit line (the top one has no crossings), never vertical lines.
  cFillRecorder unit(square.get());
  unit.FillLines(1, 1, 0);
  ASSERT_EQ(unit.lines.size(), 10u);
  for (int32_t y = 0; y < 10; ++y)
    EXPECT_EQ(unit.lines[size_t(y)], (tFillLine{0, y, 10, y}));
  // The clip window limits the lines.
  cFillRecorder clipped(square.get());
  clipped.clipMinY = 3;
  clipped.clipMaxY = 6;
  clipped.FillLines(0, 1, 0);
  EXPECT_EQ(clipped.lines, (std::vector<tFillLine>{{0, 3, 10, 3}, {0, 4, 10, 4}, {0, 5, 10, 5}, {0, 6, 10, 6}}));
  cFillRecorder empty(NewContour(0));
  empty.FillLines(1, 2, 0);
  EXPECT_TRUE(empty.lines.empty());
  // The recorder does not own its list, so this bare allocation is released by hand.
  std::free(const_cast<cContour*>(empty.GetContours()));
}

TEST(ScanLineFill, DrawEdgesOfTheSelectedContour)
{
  tContourList list = MakeContourList({Square(0, 0, 10, 1), Square(2, 2, 2), Square(20, 0, 10, 1), Square(22, 2, 2)});
  const struct {
    // Zero selects everything. Here positive n picks the nth square built with a fourth argument
    // of 1, negative n the nth of the others, and a number past the end draws nothing.
    int32_t selected;
    std::vector<size_t> contours;
  } cases[] = {{0, {0, 1, 2, 3}}, {1, {0}}, {2, {2}}, {-1, {1}}, {-2, {3}}, {3, {}}, {-3, {}}};
  std::vector<const cContour*> contours;
  for (const cContour* c = list.get(); !c->IsTerminator(); c = c->Next())
    contours.push_back(c);
  for (const auto& c : cases) {
    cFillRecorder drawer(list.get());
    drawer.selectedContour = c.selected;
    drawer.DrawEdges();
    std::vector<tFillLine> expected;
    for (size_t index : c.contours) {
      const std::vector<tPoint> points = ContourPoints(contours[index]);
      // Writing the bound as i + 1 avoids unsigned wraparound when there are no points.
      for (size_t i = 0; i + 1 < points.size(); ++i)
        expected.push_back({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y});
    }
    EXPECT_EQ(drawer.lines, expected) << c.selected;
  }
}

TEST(ScanLineFill, GrowIntArrayGrowsByItsRule)
{
  cGrowIntArray array;
  array.zeroFill = true;
  ASSERT_NE(GrowIntArray(array, 4), nullptr);
  // The first allocation is exact: index 4 needs 5 elements.
  EXPECT_EQ(array.capacity, 5);
  *GrowIntArray(array, 0) = 7;
  ASSERT_NE(GrowIntArray(array, 5), nullptr);
  // Later growth adds slack to the requested index: 5 + 0 + 11 = 16 here, and 100 + 12 + 11 = 123
  // below.
  EXPECT_EQ(array.capacity, 5 + 6 / 8 + 11);
  EXPECT_EQ(array.data[0], 7);
  for (int32_t i = 5; i < array.capacity; ++i)
    EXPECT_EQ(array.data[i], 0);
  ASSERT_NE(GrowIntArray(array, 100), nullptr);
  EXPECT_EQ(array.capacity, 100 + 101 / 8 + 11);
  EXPECT_EQ(GrowIntArray(array, -1), nullptr);
  std::free(array.data);
}
