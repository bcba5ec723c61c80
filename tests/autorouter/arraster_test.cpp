/*
 * Draws small hand-made outlines into the single-layer matrix of a fresh job and compares what is
 * read back with pictures, seed lists or cut counts worked out beforehand. Corner lists are first
 * packed into one block of closed contours, which the fill, corner, cut and point routines then
 * take. State passes through the job: the paint mode and layers are set before a fill, and the
 * cuts of the last line stay in its fill record for the test to read. One test has no fixed answer
 * and plays two ways of finding cuts against each other.
 */
#include "autorouter/armain.h"
#include "autorouter/arraster.h"
#include "geometry/contour.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFillGrid = 10000;
// The matrix is allocated larger than this, so marks further out would not show; the outlines
// compared by picture end at x = 90000 and y = 70000, inside it.
constexpr int kFillPicture = 12; // columns and rows shown in the pictures

// One routed layer; column k has its centre at x = 10000 k.
struct tFillBoard {
  cAutoMain job{0};

  tFillBoard()
  {
    // The grid has to stand in the working record before CheckRoutingGrid is given that record.
    // Zero offsets keep the cell centres on whole multiples of 10000, which the expected pictures
    // count on.
    job.WorkingRecord().RoutingGrid = kFillGrid;
    job.CheckRoutingGrid(job.WorkingRecord());
    job.SetGridOffsets(0, 0);
    job.SetLastRouterLayer(0);
    // A constructor can't hold gtest's fatal assertions, so a failed allocation is recorded here
    // and the lines below still run.
    EXPECT_TRUE(job.matrix.AllocMatrix(20, 20, 0));
    job.matrix.SetLayerFlag(0, true);
    job.paint.layerCount = 1;
    job.paint.layers[0] = 0;
  }

  // Rows from the top: '#' copper (both marks), 'o' the via mark alone, '+' a cost only,
  // '.' nothing.
  std::string Picture() const
  {
    std::string out;
    for (int y = kFillPicture - 1; y >= 0; --y) {
      for (int x = 0; x < kFillPicture; ++x) {
        // Only the bits 4 and 8 are looked at. Marks win over a cost in the same cell, and bit 4
        // alone gives '?', which no expected picture contains, so it always fails the comparison.
        const uint8_t marks = job.matrix.GetCell(x, y, 0) & 0x0C;
        const bool cost = job.matrix.GetCost(x, y, 0) != 0;
        out += marks == 0x0C ? '#' : marks == 0x08 ? 'o' : marks ? '?' : cost ? '+' : '.';
      }
      out += '\n';
    }
    return out;
  }
  bool Untouched() const
  {
    for (int y = 0; y <= job.matrix.MaxY(); ++y)
      for (int x = 0; x <= job.matrix.MaxX(); ++x)
        if (job.matrix.GetCell(x, y, 0) != 0 || job.matrix.GetCost(x, y, 0) != 0)
          return false;
    return true;
  }
};

// A store of closed contours, each given by its corners.
tContourList FillStore(const std::vector<std::vector<std::pair<int, int>>>& contours)
{
  // Each contour is given two records beyond its corners, and the store one more: a single
  // rectangle asks for 1 + 4 + 2 = 7.
  int records = 1;
  for (const auto& c : contours)
    records += int(c.size()) + 2;
  tContourList list(NewContour(records));
  cContour* at = list.get();
  for (const auto& c : contours) {
    // All contours lie in one block, so each header is cleared by hand before AddPoint counts up
    // from it, and the next contour starts where Close says this one ends.
    at->count = 0;
    at->flags = 0;
    for (const auto& p : c)
      at->AddPoint(p.first, p.second);
    at = at->Close(-1);
  }
  return list;
}

std::vector<std::pair<int, int>> FillRect(int x1, int y1, int x2, int y2)
{
  // The corners start at the lower right and run clockwise.
  return {{x2, y1}, {x1, y1}, {x1, y2}, {x2, y2}};
}

// Teeth 2000 wide standing 1000 apart on a common back: each tooth crosses a line
// through the teeth twice.
std::vector<std::pair<int, int>> FillComb(int teeth)
{
  std::vector<std::pair<int, int>> points{{0, 0}};
  for (int t = 0; t < teeth; ++t) {
    const int x = t * 3000;
    // Tooth t stands from 3000 t to 3000 t + 2000 and reaches from y = 20000 to 50000, so a line
    // at 30000, 35000 or 40000 meets two upright edges per tooth.
    points.push_back({x, 50000});
    points.push_back({x + 2000, 50000});
    points.push_back({x + 2000, 20000});
    points.push_back({x + 3000, 20000});
  }
  // The last point drops from the gap height to the base line, so the closing edge back to the
  // origin is level: for 29 teeth it runs from x = 87000 to 0.
  points.back().second = 0;
  return points;
}

// A picture from rows given top first, padded to the picture's size.
std::string FillRows(std::vector<std::string> rows)
{
  std::string out;
  for (int i = 0; i < kFillPicture; ++i) {
    std::string row = i < int(rows.size()) ? rows[size_t(i)] : std::string();
    // The resize pads a short row with '.' and would cut one longer than 12; rows left out at the
    // end come out empty.
    row.resize(kFillPicture, '.');
    out += row + '\n';
  }
  return out;
}

} // namespace

TEST(ArRaster, FillCasesPaintTheCellsTheirCentresShow)
{
  enum eOp { opFill, opCorners };
  struct tCase {
    const char* name;
    eOp op;
    int mode;
    std::vector<std::vector<std::pair<int, int>>> contours;
    std::string picture;
  };
  // String i of a picture is matrix row 11 - i. In the first case the ninth string, i = 8, is row
  // 3 at y = 30000, and its columns 2 to 4 are x = 20000 to 40000; rows 2 and 4 lie on the edges
  // and stay empty. For the thin runs the distances decide: 21000 to 28000 is 1000 from column 2
  // and 2000 from column 3. The last of 29 teeth, 84000 to 86000, is 4000 from both neighbours and
  // is expected in the right one, column 9.
  const tCase cases[] = {
      {"the lower edge on a row centre leaves that row",
       opFill,
       0,
       {FillRect(15000, 20000, 45000, 40000)},
       FillRows({"", "", "", "", "", "", "", "", "..###"})},
      {"the same run in a cost mode",
       opFill,
       6,
       {FillRect(15000, 20000, 45000, 40000)},
       FillRows({"", "", "", "", "", "", "", "", "..+++"})},
      {"a run holding no column centre paints the nearer cell, the left one",
       opFill,
       0,
       {FillRect(21000, 15000, 28000, 45000)},
       FillRows({"", "", "", "", "", "", "", "..#", "..#", "..#"})},
      {"a run holding no column centre paints the nearer cell, the right one",
       opFill,
       0,
       {FillRect(26000, 15000, 29000, 35000)},
       FillRows({"", "", "", "", "", "", "", "", "...#", "...#"})},
      {"a run holding no column centre paints nothing in another mode",
       opFill,
       6,
       {FillRect(21000, 15000, 28000, 45000)},
       FillRows({})},
      {"nested contours: ring around copper, centres on the inner outline in the ring",
       opFill,
       0,
       {FillRect(10000, 10000, 70000, 70000), FillRect(30000, 30000, 50000, 50000)},
       FillRows({"", "", "", "", "", "..ooooo", "..ooooo", "..oo#oo", "..ooooo", "..ooooo"})},
      {"a concave contour's gap stays empty",
       opFill,
       0,
       {{{10000, 10000},
         {70000, 10000},
         {70000, 70000},
         {55000, 70000},
         {55000, 35000},
         {25000, 35000},
         {25000, 70000},
         {10000, 70000}}},
       FillRows({"", "", "", "", "", "..#...#", "..#...#", "..#...#", "..#####", "..#####"})},
      {"every tooth of a comb is copper",
       opFill,
       0,
       {{{15000, 15000},
         {85000, 15000},
         {85000, 45000},
         {75000, 45000},
         {75000, 25000},
         {55000, 25000},
         {55000, 45000},
         {45000, 45000},
         {45000, 25000},
         {25000, 25000},
         {25000, 45000},
         {15000, 45000}}},
       FillRows({"", "", "", "", "", "", "", "..#..#..#", "..#..#..#", "..#######"})},
      {"58 crossings: the thin teeth paint their nearest cells",
       opFill,
       0,
       {FillComb(29)},
       FillRows({"", "", "", "", "", "", "", "##########", "##########", ".########", ".########"})},
      {"60 crossings: the lines through the teeth paint nothing",
       opFill,
       0,
       {FillComb(30)},
       FillRows({"", "", "", "", "", "", "", "", "", ".########", ".########"})},
      {"3 x 3 corner marks around one cell",
       opCorners,
       0,
       {FillRect(35000, 35000, 65000, 65000)},
       FillRows({"", "", "", "", "", "", "....oo", "....oo"})},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Marks and costs stay in the matrix after a fill, so each case needs a board of its own.
    tFillBoard board;
    board.job.paint.mode = c.mode;
    // A picture tells only whether a cost is nonzero, so this value is not itself checked.
    board.job.WorkingRecord().cfAvoid = 9;
    tContourList store = FillStore(c.contours);
    if (c.op == opCorners)
      MarkContourCorners(board.job, store.get());
    else
      FillContoursInGrid(board.job, store.get());
    EXPECT_EQ(board.Picture(), c.picture);
  }
}

TEST(ArRaster, RowsAndRunsFillFromTheMiddleOutward)
{
  tFillBoard board;
  // In mode 1 the filled cells arrive as seeds in the search queue, so the search set has to exist
  // before the fill.
  board.job.NewSearchSet();
  board.job.paint.mode = 1;
  tContourList store = FillStore({FillRect(15000, 15000, 45000, 65000)});
  FillContoursInGrid(board.job, store.get());
  std::vector<std::pair<int, int>> order;
  tArSearchElement seed;
  // Emptying the queue also catches seeds too many or queued twice: exactly 5 rows of 3 cells must
  // come out.
  while (board.job.SearchSet()->QueuePop(seed))
    order.emplace_back(seed.x, seed.y);
  // Rows 2 to 6 as 4, 5, 3, 6, 2; columns 2 to 4 as 3, 4, 2.
  std::vector<std::pair<int, int>> expected;
  for (int row : {4, 5, 3, 6, 2})
    for (int column : {3, 4, 2})
      expected.emplace_back(column, row);
  EXPECT_EQ(order, expected);
}

TEST(ArRaster, PointInContourPairsItsCuts)
{
  tFillBoard board;
  // A U whose arms give the cuts 0, 10, 20, 30 on the line y = 15.
  tContourList store =
      FillStore({{{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}});
  struct tCase {
    int x, y;
    bool inside;
  };
  // The cuts pair up as 0 to 10 and 20 to 30, ends included, so x = 15 falls in the gap while 0
  // and 30 count as inside.
  const tCase cases[] = {
      {5, 15, true},
      {15, 15, false},
      {25, 15, true},
      {0, 15, true},
      {30, 15, true},
      {31, 15, false},
      {15, 10, true}, // on the notch's floor: the touching edge closes the
                      // gap
      {15, 5, true},
      {15, 21, false},
      {15, -1, false},
      {20, 20, true},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(PointInContour(board.job, c.x, c.y, store.get()), c.inside) << c.x << "," << c.y;

  // 31 teeth cross the line 62 times: the first 60 cuts are kept, the last tooth's dropped.
  tContourList comb = FillStore({FillComb(31)});
  // Tooth 30 spans 87000 to 89000 and brings the cuts 59 and 60, so 88000 is still inside; 91000
  // lies in tooth 31, whose two cuts no longer fit.
  EXPECT_TRUE(PointInContour(board.job, 1000, 35000, comb.get()));
  EXPECT_TRUE(PointInContour(board.job, 88000, 35000, comb.get()));
  EXPECT_FALSE(PointInContour(board.job, 91000, 35000, comb.get()));
  EXPECT_EQ(board.job.fill.cutCount, 60);
}

TEST(ArRaster, ALineOfSixtyCutsKeepsOnlyTheMarkerCut)
{
  struct tCase {
    int teeth;
    int cuts; // on the line through the teeth
  };
  for (const tCase& c : {tCase{29, 58}, tCase{30, 1}}) {
    SCOPED_TRACE(testing::Message() << c.teeth << " teeth");
    tFillBoard board;
    tContourList store = FillStore({FillComb(c.teeth)});
    // CutContoursAtY is handed only the job and the line, so the store must be put into the fill
    // record first.
    board.job.fill.store = store.get();
    CutContoursAtY(board.job, 35000);
    // Fatal on purpose: the checks below index the cuts by this count.
    ASSERT_EQ(board.job.fill.cutCount, c.cuts);
    // With 60 crossings the single entry is a marker and not a position, so it must not be read as
    // an x.
    if (c.cuts == 1)
      EXPECT_EQ(board.job.fill.cuts[0], kArTooManyCuts);
    for (int i = 1; i < board.job.fill.cutCount; ++i)
      EXPECT_LE(board.job.fill.cuts[i - 1], board.job.fill.cuts[i]) << "sorted";
  }
  // The corner marks leave the store's first contour turned.
  tFillBoard board;
  // Turning takes x, y to x + y, y - x: a corner at 65000, 35000 becomes 100000, -30000. A caller
  // that still needs the outline can't reuse this store afterwards.
  tContourList store = FillStore({FillRect(35000, 35000, 65000, 65000)});
  const tPoint before = store->GetPoint(0);
  MarkContourCorners(board.job, store.get());
  const tPoint after = store->GetPoint(0);
  EXPECT_EQ(after.x, before.x + before.y);
  EXPECT_EQ(after.y, -(before.x - before.y));
}

// The cut table must give every line the cuts the walk over the contours gives: random
// contours on a coarse lattice (level edges, points repeated, ends on the lines), one or
// three to a store, every line through their span in both directions.
TEST(ArRaster, TheCutTableGivesEveryLineTheCutsOfTheContourWalk)
{
  // The fixed seed and the plain remainders make the contours the same in every run, so a failing
  // trial number can be looked up again.
  std::mt19937 random(11);
  const auto coordinate = [&] { return int(random() % 9) * 1000; };
  // Both counters guard against a test that passes because it compared nothing or never met a
  // crowded line.
  int compared = 0, crowded = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::vector<std::pair<int, int>>> contours(trial % 3 == 0 ? 3 : 1);
    for (auto& contour : contours) {
      // Every tenth trial may have up to 72 corners, the others 3 to 14.
      const int corners = 3 + int(random() % (trial % 10 == 0 ? 70 : 12));
      for (int i = 0; i < corners; ++i) {
        if (!contour.empty() && random() % 5 == 0)
          contour.push_back(contour.back()); // a point edge
        else if (!contour.empty() && random() % 4 == 0)
          contour.push_back({coordinate(), contour.back().second}); // a level edge
        else
          contour.push_back({coordinate(), coordinate()});
      }
    }
    // The comb replaces contours already drawn, so the later trials keep their random sequence;
    // its 62 crossings make sure of crowded lines.
    if (trial == 0)
      contours = {FillComb(31), FillRect(0, 0, 4000, 4000)};
    tContourList store = FillStore(contours);
    // Lines run every 250 from -500 to 8500, on the lattice, between its steps and outside it,
    // then every 5000 up to 88500, where 33500 and 38500 cross the comb's teeth.
    for (const bool vertical : {false, true})
      for (const bool all : {true, false})
        for (int line = -500; line <= 90500; line += line < 8500 ? 250 : 5000) {
          tFillBoard board;
          board.job.fill.store = store.get();
          const auto cut = [&] {
            if (vertical)
              CutFirstContourAtX(board.job, line);
            else
              CutContoursAtY(board.job, line);
            // The cuts are copied out because the second call writes into the same array.
            return std::vector<int32_t>(board.job.fill.cuts, board.job.fill.cuts + board.job.fill.cutCount);
          };
          // Only the pairs the program uses: all contours across rows, the first down columns.
          if (all == vertical)
            continue;
          const std::vector<int32_t> walked = cut();
          // The first cut was made without a table; the same call is now repeated with one
          // prepared for this direction and choice of contours.
          PrepareCutTable(board.job, vertical, all);
          const std::vector<int32_t> tabled = cut();
          DropCutTable(board.job);
          ASSERT_EQ(tabled, walked) << (vertical ? "column " : "row ") << line;
          ++compared;
          crowded += walked.size() == 1 && walked[0] == kArTooManyCuts;
        }
  }
  // The 53 lines in two directions over 200 trials make 21200 comparisons.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(crowded, 0);
}

TEST(ArRaster, PolygonFillScansAcrossTheLongerSide)
{
  struct tCase {
    const char* name;
    bool cost;
  };
  for (const tCase& c : {tCase{"cells", false}, tCase{"costs", true}}) {
    SCOPED_TRACE(c.name);
    tFillBoard board;
    board.job.WorkingRecord().cfPolygon = 6;
    // A tall triangle: columns are scanned.
    tContourList store = FillStore({{{15000, 15000}, {15000, 85000}, {45000, 15000}}});
    cPolygonAutoRouter router(board.job, nullptr);
    router.FillGrid(store.get(), c.cost);
    std::string cells, costs;
    for (int y = 9; y >= 0; --y) {
      for (int x = 0; x < 6; ++x) {
        cells += (board.job.matrix.GetCell(x, y, 0) & 0x0C) ? '#' : '.';
        costs += board.job.matrix.GetCost(x, y, 0) == 6 ? '+' : board.job.matrix.GetCost(x, y, 0) ? '?' : '.';
      }
      cells += '\n';
      costs += '\n';
    }
    // The slanted side is at y = 73333 in column 2, 50000 in column 3 and 26667 in column 4.
    // Column 3 therefore stops at row 4, since the centre of row 5 lies on the side itself.
    const std::string inside = "......\n"
                               "......\n"
                               "..x...\n"
                               "..x...\n"
                               "..x...\n"
                               "..xx..\n"
                               "..xx..\n"
                               "..xxx.\n"
                               "......\n"
                               "......\n";
    // One shape serves both expectations, so each case also proves that the other kind of value
    // was left alone.
    std::string expectedCells = inside, expectedCosts = inside;
    for (char& ch : expectedCells)
      ch = ch == 'x' ? (c.cost ? '.' : '#') : ch;
    for (char& ch : expectedCosts)
      ch = ch == 'x' ? (c.cost ? '+' : '.') : ch;
    EXPECT_EQ(cells, expectedCells);
    EXPECT_EQ(costs, expectedCosts);
  }
}
