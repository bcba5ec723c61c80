/*
 * Checks the wave search from its queue up to finished wires, on small boards whose cells are
 * painted by hand. A test paints copper and targets, queues seeds, runs a search and then reads
 * the codes left in the cells or walks them back into wires and vias. Other tests set up a single
 * popped element and look at what one expansion step pushes. The rip-up probe is tested the same
 * way, including its start from the cells a failed search has reached. Queue, matrix, cost weights
 * and search budget all hang on one job object, so each board owns its job and the order of
 * painting, seeding and searching matters.
 */
#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "autorouter/arwave.h"
#include "ar_job_fixture.h"
#include "checks/dfvias.h"
#include "editor/drawwindow.h"
#include "geometry/contour.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr int kWaveGrid = 10000;

// A job with a hand-painted matrix: no cost but the step costs unless a case sets one,
// every layer routed, a through via between any two layers.
struct tSearchBoard {
  // The job must stay declared ahead of w: members are built in declaration order, and w refers to
  // a record inside the job.
  cAutoMain job{0};
  tArPassParams& w = job.WorkingRecord();

  explicit tSearchBoard(int layers = 2, int columns = 20, int rows = 20)
  {
    w.RoutingGrid = kWaveGrid;
    job.CheckRoutingGrid(w);
    job.SetGridOffsets(0, 0);
    // The matrix and the router both take the index of the last layer, not a count, so two layers
    // are passed as 1.
    job.SetLastRouterLayer(uint8_t(layers - 1));
    // An ASSERT cannot be used in a constructor because it returns from the function, hence
    // EXPECT.
    EXPECT_TRUE(job.matrix.AllocMatrix(columns, rows, layers - 1));
    for (int l = 0; l < layers; ++l)
      job.matrix.SetLayerFlag(l, true);
    for (uint8_t& pref : w.PrefDir)
      pref = 0;
    // A diagonal step costs 14 against 10 for a straight one, close to the ratio of their lengths,
    // the square root of 2.
    w.cfOrthStep = 10;
    w.cfDiagStep = 14;
    w.cfVia = 50;
    w.mnVias = 20;
    w.mnSegments = 100;
    w.mnExtdSteps = 100;
    InitViaSpanTable(job.ViaSpanTable());
    AddViaSpan(job.ViaSpanTable(), MakeViaSpan(0, layers - 1), false);
    // These sizes come back in the wires and vias the trace-back writes: width 2000, outer
    // diameter 6000, inner diameter 5000, drill 3000.
    job.classWireWidth = 2000;
    job.classDrill = 3000;
    job.classViaDiameter1 = 6000;
    job.classViaDiameter2 = 5000;
    job.NewSearchSet();
  }

  // Replaces the whole byte, so a bare state also clears the via bits in the high nibble. Pass
  // 0x10 | 1 to paint copper that blocks vias.
  void Set(int x, int y, int l, uint8_t state) { job.matrix.SetCell(x, y, l, state); }
  // The low nibble alone. Free is 0, copper 1 to 3, a closed cell 4 and a target 5; from 6 upwards
  // it is the step that entered the cell: 6 and 7 a via down or up, 8 to 11 straight steps to y -
  // 1, y + 1, x - 1 and x + 1, 12 to 15 diagonals.
  uint8_t Code(int x, int y, int l) const { return job.matrix.GetCell(x, y, l) & 0x0F; }
  // The source copper with its seed.
  void Source(int x, int y, int l)
  {
    Set(x, y, l, 1);
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
    // without its seed.
    ASSERT_TRUE(QueueSeed(job, x, y, l));
  }

  struct tFound {
    int result, x, y, layer, direction;
  };
  // The default corners lie far beyond the boards built here, so the window shuts out no cell
  // unless a test passes its own.
  tFound Search(int x1 = 0, int y1 = 0, int x2 = 1000, int y2 = 1000)
  {
    tFound f{};
    f.result = MazeSearch(job, x1, y1, x2, y2, f.x, f.y, f.layer, f.direction);
    return f;
  }

  // Every direction code the search left on a layer.
  std::set<int> CodesOn(int l) const
  {
    // Codes up to 5 are copper, closed cells and targets, which the search did not enter by a
    // step, so they are left out.
    std::set<int> codes;
    for (int y = 0; y <= job.matrix.MaxY(); ++y)
      for (int x = 0; x <= job.matrix.MaxX(); ++x)
        if (Code(x, y, l) > 5)
          codes.insert(Code(x, y, l));
    return codes;
  }

  // The element the rules start from, as if just popped at the cell.
  void Current(int x, int y, int l, int direction, int32_t cost = 0)
  {
    tArSearchElement e;
    e.cost = cost;
    e.x = int16_t(x);
    e.y = int16_t(y);
    e.layer = uint8_t(l);
    e.direction = uint8_t(direction);
    e.runLength = 1;
    e.segments = 1;
    job.search.current = e;
    job.search.costByte = 0;
    job.search.viaExtends = 0;
    job.matrix.ReadNeighbourhood(x, y, l);
  }

  // What the rip-up step does before its probe: a new queue, the reached cells become
  // what the probe looks for and the old targets its seeds.
  bool ResetForProbe()
  {
    // The new queue has to come first. The callback pushes the old targets into the job's current
    // queue, and a queue made afterwards would start without them.
    job.NewSearchSet();
    return job.matrix.ResetWaveStates([&](int16_t x, int16_t y, uint8_t layer) {
      tArSearchElement seed;
      seed.x = x;
      seed.y = y;
      seed.layer = layer;
      return job.SearchSet()->QueuePush(seed);
    });
  }

  // Empties the queue, cheapest element first and equal costs in the order they were pushed;
  // comparisons of whole lists below rely on that order.
  std::vector<tArSearchElement> Drain()
  {
    std::vector<tArSearchElement> out;
    tArSearchElement e;
    while (job.SearchSet()->QueuePop(e))
      out.push_back(e);
    return out;
  }
};

// A layout with one signal and one segment for the trace-back to write into. The job is pointed at
// the layout and at signal 1. Wires and vias hang on the segment as linked lists, which the two
// counters walk to the end.
struct tPathRecord {
  tLayout* layout = nullptr;
  tSignal* signal = nullptr;
  tSegment* segment = nullptr;

  explicit tPathRecord(cAutoMain& job)
  {
    job.layout = layout = NewLayout(job);
    signal = NewSignal(job, *layout, 1, 0, false);
    segment = NewSegment(job, signal->segments);
    segment->flags = kSegStart | kSegPresent | kSegNewPath;
    job.currentSignal = 1;
  }
  int Wires() const
  {
    int n = 0;
    for (tWire* wire = segment->wires; wire; wire = wire->next)
      ++n;
    return n;
  }
  int Vias() const
  {
    int n = 0;
    for (tVia* via = segment->vias; via; via = via->next)
      ++n;
    return n;
  }
};

} // namespace

// The x coordinate serves as an arrival number, so the expected pairs show order as well as cost:
// -2 was pushed fifth and leaves first, and the two elements of cost 3 leave as second and fourth.
TEST(ArSearchQueue, EqualCostsLeaveInQueueOrderAndDearerOnesAfter)
{
  tSearchBoard board;
  tArSearchQueue& queue = *board.job.SearchSet();
  const int32_t costs[] = {7, 3, 7, 3, -2, 7};
  for (int i = 0; i < 6; ++i) {
    tArSearchElement e;
    e.cost = costs[i];
    e.x = int16_t(i + 1);
    ASSERT_TRUE(queue.QueuePush(e));
  }
  std::vector<std::pair<int, int>> popped;
  for (const tArSearchElement& e : board.Drain())
    popped.emplace_back(e.cost, e.x);
  EXPECT_EQ(popped, (std::vector<std::pair<int, int>>{{-2, 5}, {3, 2}, {3, 4}, {7, 1}, {7, 3}, {7, 6}}));
  tArSearchElement e;
  EXPECT_FALSE(queue.QueuePop(e)) << "an empty queue";
}

TEST(ArSearchQueue, IgnoresLayersLeftOutAndZeroesOnlyALastBucket)
{
  tSearchBoard board;
  tArSearchQueue& queue = *board.job.SearchSet();
  board.job.matrix.SetLayerFlag(1, false);
  tArSearchElement e;
  e.layer = 1;
  EXPECT_TRUE(queue.QueuePush(e)) << "a left-out layer is no failure";
  EXPECT_TRUE(queue.IsEmpty());

  e.layer = 0;
  e.cost = 50;
  ASSERT_TRUE(queue.QueuePush(e));
  e.cost = 60;
  ASSERT_TRUE(queue.QueuePush(e));
  // With costs 50 and 60 waiting there are two buckets and the call does nothing. Once 50 is
  // popped, 60 is alone, and the same call turns it into 0.
  queue.QueueZeroLastBucket();
  ASSERT_TRUE(queue.QueuePop(e));
  EXPECT_EQ(e.cost, 50) << "two buckets: nothing changes";
  queue.QueueZeroLastBucket();
  ASSERT_TRUE(queue.QueuePop(e));
  EXPECT_EQ(e.cost, 0) << "the only bucket left costs 0";
}

TEST(ArSearchQueue, CompactionDropsTakenCellsAndLaterCopiesButKeepsSeeds)
{
  tSearchBoard board;
  tArSearchQueue& queue = *board.job.SearchSet();
  // The sixth push makes the count 6, above 5, and compacts first. Of the five waiting, the seed
  // stays although it lies on copper, (4, 4) goes because it was reached, and (5, 5) keeps its
  // copy of cost 10 and loses the one of cost 12. Three are left, so the limit becomes max(5, 2 *
  // 3) = 6.
  board.job.searchBudget.limit = 5;
  board.Set(3, 3, 0, 1); // a seed's copper
  board.Set(4, 4, 0, 9); // reached meanwhile
  struct tPush {
    int x, y, direction, cost;
  };
  const tPush pushes[] = {{3, 3, 0, -9000}, {4, 4, 9, 10},  {5, 5, 9, 10},
                          {5, 5, 11, 12},   {6, 6, 11, 12}, {7, 7, 8, 20}};
  for (const tPush& p : pushes) {
    tArSearchElement e;
    e.x = int16_t(p.x);
    e.y = int16_t(p.y);
    e.direction = uint8_t(p.direction);
    e.cost = p.cost;
    ASSERT_TRUE(queue.QueuePush(e));
  }
  // The sixth push passed the limit: (4, 4) and the second (5, 5) went before it joined.
  std::vector<std::pair<int, int>> left;
  for (const tArSearchElement& e : board.Drain())
    left.emplace_back(e.x, e.direction);
  EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{3, 0}, {5, 9}, {6, 11}, {7, 8}}));
  EXPECT_EQ(board.job.searchBudget.limit, 6) << "twice the three elements left";

  board.job.searchBudget = tArSearchBudget();
  board.job.searchBudget.limit = 1;
  // The three pushes go to one cell that is already reached, so a compaction would drop each of
  // them. That all three stay shows that none ran.
  board.job.searchBudget.enabled = 0;
  tArSearchElement e;
  e.x = 4;
  e.y = 4;
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(queue.QueuePush(e));
  EXPECT_EQ(queue.Size(), 3u) << "a disabled budget never compacts";
}

// A compaction keeps one element a cell: the marks must tell every cell apart, inside
// the matrix and outside it, and leave none behind for the next compaction, also after
// the matrix was made anew in another size.
TEST(ArCellMarks, EachCellIsMarkedOnceAndEveryMarkGoesWithTheClear)
{
  tSearchBoard board(2, 20, 20);
  cArCellMarks marks;
  struct tCell {
    int x, y, layer;
  };
  // A plain row-and-column index would let some of these collide: x = -1 falls on the end of the
  // row before, and a layer past the last one on some other cell.
  const tCell cells[] = {{0, 0, 0},  {0, 0, 1},  {19, 19, 1}, {1, 0, 0}, {0, 1, 0},   {-1, 0, 0},
                         {20, 0, 0}, {0, 20, 0}, {0, 0, 2},   {-1, -1, 1}, {32767, 5, 0}};
  // Round 1 repeats round 0 on the same matrix and fails if the clear left a mark behind. Round 2
  // does so on a matrix of another shape with one layer more.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    if (round == 2) {
      // The bits of a 20 by 20 matrix would give a 30 by 7 one's cells other indices.
      board.job.matrix.FreeMatrix();
      ASSERT_TRUE(board.job.matrix.AllocMatrix(30, 7, 2));
    }
    const cArMatrix& matrix = board.job.matrix;
    for (const tCell& c : cells)
      EXPECT_TRUE(marks.Mark(matrix, c.x, c.y, c.layer)) << c.x << " " << c.y << " " << c.layer;
    for (const tCell& c : cells)
      EXPECT_FALSE(marks.Mark(matrix, c.x, c.y, c.layer)) << c.x << " " << c.y << " " << c.layer;
    marks.Clear();
  }
}

namespace {

// The queue as a plain list ordered by (cost, arrival): what the buckets must give back
// element for element, also across compaction and the zeroed last bucket.
struct tQueueModel {
  // The cost is kept beside the element because zeroing the last bucket changes the entry alone;
  // Pop writes the entry's cost into the element it hands out. The arrival number breaks ties, so
  // the unstable std::sort still has just one possible result.
  struct tEntry {
    int64_t cost;
    uint64_t arrival;
    tArSearchElement element;
  };
  std::vector<tEntry> entries;
  uint64_t arrivals = 0;
  tArSearchBudget budget;

  void Sort()
  {
    std::sort(entries.begin(), entries.end(), [](const tEntry& a, const tEntry& b) {
      return a.cost != b.cost ? a.cost < b.cost : a.arrival < b.arrival;
    });
  }
  void Compact(const cArMatrix& matrix)
  {
    // Sorting comes first so that the copy met first is the one that would be popped first; later
    // copies of the cell fail the insert and are dropped.
    Sort();
    std::set<std::tuple<int, int, int>> seen;
    std::vector<tEntry> kept;
    for (const tEntry& entry : entries) {
      const tArSearchElement& e = entry.element;
      const uint8_t state = matrix.GetCellChecked(e.x, e.y, e.layer) & 0x0F;
      // An element is worth keeping while its cell can still be entered: free, a target, or copper
      // under a seed, which has direction 0.
      const bool open = state == 0 || state == kArTerminal || (state == 1 && e.direction == 0);
      if (open && seen.insert({e.x, e.y, e.layer}).second)
        kept.push_back(entry);
    }
    entries = kept;
    budget.limit = std::max<int32_t>(budget.limit, int32_t(2 * entries.size()));
    // The element whose push set off the compaction is not counted here, as it joins afterwards.
    // With three survivors the count is 3 while four elements then wait. Pops do not lower the
    // count either, so it is not the queue's size.
    budget.count = int32_t(entries.size());
  }
  void Push(const tArSearchElement& e, const cArMatrix& matrix)
  {
    // An element on a left-out layer is dropped before the count goes up, so it does not bring a
    // compaction nearer.
    if (!matrix.LayerFlag(e.layer))
      return;
    // The count rises with the budget disabled too; just the compaction is held back. The order of
    // the two conditions matters for that.
    if (++budget.count > budget.limit && budget.enabled)
      Compact(matrix);
    entries.push_back({e.cost, arrivals++, e});
  }
  bool Pop(tArSearchElement& e)
  {
    if (entries.empty())
      return false;
    Sort();
    e = entries.front().element;
    e.cost = int32_t(entries.front().cost);
    entries.erase(entries.begin());
    return true;
  }
  // The number of different costs waiting, which is what the real queue must report as its
  // buckets.
  size_t Buckets() const
  {
    std::set<int64_t> costs;
    for (const tEntry& entry : entries)
      costs.insert(entry.cost);
    return costs.size();
  }
  void ZeroLastBucket()
  {
    if (Buckets() == 1)
      for (tEntry& entry : entries)
        entry.cost = 0;
  }
};

} // namespace

// Runs the real queue and the list model side by side through 3,000 random steps for each of 12
// seeds, comparing popped elements, size, bucket count and budget. Seeds divisible by 3 compact
// with a starting limit of 40, and seeds 1, 5 and 9 leave layer 1 out, so ignored pushes are
// covered too.
TEST(ArSearchQueue, PopsInTheOrderOfAnOrderedListForRandomCostsNearAndFar)
{
  const int window = tArSearchQueue::kWindowSize, margin = tArSearchQueue::kWindowMargin;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    tSearchBoard board(2, 12, 12);
    std::mt19937 random(seed);
    board.job.searchBudget.limit = seed % 3 == 0 ? 40 : 1 << 30;
    board.job.searchBudget.enabled = seed % 3 == 0 ? 1 : 0;
    board.job.matrix.SetLayerFlag(1, seed % 4 != 1);
    tQueueModel model;
    model.budget = board.job.searchBudget;
    tArSearchQueue& queue = *board.job.SearchSet();
    int64_t centre = seed % 2 ? -10000 : 0;
    // The remainder of the raw generator output is used instead of a standard distribution, whose
    // results may differ between libraries.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Near the last cost popped, right at the window's edges as they lie after a move,
    // far away, and the extremes the probe uses.
    auto nextCost = [&]() -> int64_t {
      switch (pick(10)) {
      case 0:
        return std::vector<int64_t>{-margin - 1, -margin, window - margin - 1, window - margin,
                                    window - margin + 1, -window, window}[size_t(pick(7))] + centre;
      case 1:
        return int64_t(int32_t(random()));
      case 2:
        return pick(2) ? INT_MIN : INT_MAX;
      case 3:
        return centre + 10000;
      // Offsets run from -60 to 239 for the wide seeds and from -2 to 3 for the narrow ones, where
      // many elements share a cost.
      default:
        // Narrow in some rounds, so that buckets run over several blocks.
        return centre + (seed % 4 < 2 ? pick(300) - 60 : pick(6) - 2);
      }
    };
    for (int step = 0; step < 3000; ++step) {
      // Of 20 equal chances, 11 push, 8 pop and one goes to the bucket tests, so the queue tends
      // to grow and long runs form.
      const int what = pick(20);
      if (what < 11) {
        tArSearchElement e;
        // The offset is added in 64 bits and then clamped: after an element of cost INT_MAX is
        // popped, centre + 10000 no longer fits an int.
        e.cost = int32_t(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, nextCost())));
        e.x = int16_t(pick(14));
        e.y = int16_t(pick(14));
        e.layer = uint8_t(pick(2));
        e.direction = uint8_t(pick(3) == 0 ? 0 : 8 + pick(8));
        // The step number tags the element. Two elements equal in cost and cell would otherwise
        // look the same, and a swapped order would go unnoticed.
        e.runLength = uint16_t(step);
        ASSERT_TRUE(queue.QueuePush(e));
        model.Push(e, board.job.matrix);
      } else if (what < 19) {
        tArSearchElement got, want;
        const bool popped = queue.QueuePop(got);
        ASSERT_EQ(popped, model.Pop(want)) << "step " << step;
        if (!popped)
          continue;
        ASSERT_EQ(std::make_tuple(got.cost, got.x, got.y, got.layer, got.direction, got.runLength),
                  std::make_tuple(want.cost, want.x, want.y, want.layer, want.direction, want.runLength))
            << "step " << step;
        // New costs gather around the last one popped, some of them below it, so the queue is also
        // tested with costs that fall after a pop.
        centre = got.cost;
        // What the search does to a popped cell, so that compaction has taken cells to drop.
        if (got.layer < 2 && got.x < 12 && got.y < 12)
          board.Set(got.x, got.y, got.layer, uint8_t(pick(4) == 0 ? kArTerminal : 6 + pick(10)));
      } else if (pick(4) == 0) {
        queue.QueueZeroLastBucket();
        model.ZeroLastBucket();
      } else {
        // Drains to a few buckets now and then, so that a last bucket is left to zero.
        while (model.Buckets() > 1 + size_t(pick(2))) {
          tArSearchElement got, want;
          ASSERT_TRUE(queue.QueuePop(got));
          ASSERT_TRUE(model.Pop(want));
          ASSERT_EQ(std::make_tuple(got.cost, got.runLength), std::make_tuple(want.cost, want.runLength));
        }
      }
      ASSERT_EQ(queue.Size(), model.entries.size()) << "step " << step;
      ASSERT_EQ(queue.BucketCount(), model.Buckets()) << "step " << step;
      // Count and limit must match as well as the elements: a compaction at a different push would
      // show up here even if the popped order happened to agree.
      ASSERT_EQ(std::make_pair(board.job.searchBudget.count, board.job.searchBudget.limit),
                std::make_pair(model.budget.count, model.budget.limit));
    }
  }
}

// Paints a target nine rows away from the source on layer 0. With a horizontal layer 0 and a
// vertical layer 1 the path needs a via up, steps along y and a via down, so both layers must play
// their part. In the last case layer 1 takes no planar step, row 14 stays out of reach and the
// result is 0. Codes 6 and 7 are allowed in each case because the ban does not cover vias.
TEST(ArMazeSearch, PreferredDirectionsUnderTheNonPreferredBan)
{
  struct tCase {
    const char* name;
    uint8_t pref0, pref1;
    std::set<int> allowed0, allowed1; // codes the search may leave on layers 0 and 1
    int result;
  };
  const std::set<int> any = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const tCase cases[] = {
      {"horizontal and vertical layers", 10, 8, {6, 7, 10, 11}, {6, 7, 8, 9}, 1},
      {"no preferred direction", 0, 0, any, any, 1},
      {"layer 1 not routed: no planar step there", 10, 2, {6, 7, 10, 11}, {6, 7}, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tSearchBoard board;
    // The value 99 works as a ban here, not as a high price: the sets below hold no step against
    // the preferred direction.
    board.w.cfNonPref = 99;
    board.w.PrefDir[0] = c.pref0;
    board.w.PrefDir[1] = c.pref1;
    board.Source(5, 5, 0);
    board.Set(12, 14, 0, 5);
    const auto found = board.Search(2, 2, 20, 20);
    EXPECT_EQ(found.result, c.result);
    for (int code : board.CodesOn(0))
      EXPECT_TRUE(c.allowed0.count(code)) << "code " << code << " on layer 0";
    for (int code : board.CodesOn(1))
      EXPECT_TRUE(c.allowed1.count(code)) << "code " << code << " on layer 1";
    if (c.pref0 == 0)
      EXPECT_TRUE(board.CodesOn(0).count(13)) << "a diagonal step is taken where nothing forbids it";
  }
}

// Both step costs are set to 0, so what exceeds the starting cost of 100 is the turn alone: 114
// for a right angle, 107 for 45 degrees, 100 where the turn is free. The pushed cell is (6, 6)
// throughout; the code passed in decides the turn, not the cell. A forbidden turn still returns
// true and merely leaves the queue empty, since false would mean that the push failed.
TEST(ArMazeSearch, TurnCostsAndForbiddenSuccessors)
{
  struct tCase {
    uint8_t pref;
    int from, to;
    int extra; // in cfChangeDir units; -1: dropped
  };
  const tCase cases[] = {
      {0, 11, 9, 2},   // right angle off any preferred direction
      {0, 11, 13, 1},  // 45 degrees
      {8, 11, 9, 0},   // into the preferred direction
      {10, 9, 11, 0},  // into the preferred direction
      {12, 11, 13, 0}, // into a diagonal preferred direction
      {12, 13, 15, 2}, // right angle between the diagonals
      {14, 10, 12, 1}, // 45 degrees, not into the preferred one
      {0, 11, 11, 0},  // straight on
      {0, 0, 12, 0},   // a seed's first step
      {0, 11, 12, -1}, {0, 11, 15, -1}, {0, 8, 13, -1}, {0, 13, 8, -1}, {0, 14, 9, -1}, // 135 degrees
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "pref " << int(c.pref) << " from " << c.from << " to " << c.to);
    tSearchBoard board;
    board.w.cfChangeDir = 7;
    board.w.cfOrthStep = board.w.cfDiagStep = 0;
    board.w.PrefDir[0] = c.pref;
    board.Current(5, 5, 0, c.from, 100);
    ASSERT_TRUE(PushNeighbour(board.job, 6, 6, 0, c.to, 0, 0));
    const auto pushed = board.Drain();
    if (c.extra < 0) {
      EXPECT_TRUE(pushed.empty());
      continue;
    }
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].cost, 100 + 7 * c.extra);
  }
  // No via straight back.
  tSearchBoard board;
  // Code 7 says the cell was entered from the layer below, so a step back down with code 6 would
  // undo it; the second half tries the same the other way round.
  board.Current(5, 5, 1, 7);
  ASSERT_TRUE(PushNeighbour(board.job, 5, 5, 0, 6, 0, 0));
  EXPECT_TRUE(board.Drain().empty());
  board.Current(5, 5, 0, 6);
  ASSERT_TRUE(PushNeighbour(board.job, 5, 5, 1, 7, 0, 0));
  EXPECT_TRUE(board.Drain().empty());
}

// With no via allowed, layer 1 can be entered at the follow-me cell (9, 7) alone, where the flag
// is set. The target is on layer 1, so the result shows whether that one via was taken, and the
// cells with code 7 show that it was taken nowhere else.
TEST(ArMazeSearch, NoViasExceptTheFollowMeCell)
{
  struct tCase {
    const char* name;
    bool followMe;
    int result;
  };
  const tCase cases[] = {{"no via allowed", false, 0}, {"the follow-me cell takes one", true, 1}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tSearchBoard board;
    board.w.mnVias = 0;
    board.job.search.followMeSet = c.followMe;
    board.job.search.followMeX = 9;
    board.job.search.followMeY = 7;
    board.Source(5, 7, 0);
    board.Set(12, 7, 1, 5);
    // The target stands only on layer 1; layer 0 is closed around it.
    board.Set(12, 7, 0, 1);
    const auto found = board.Search();
    EXPECT_EQ(found.result, c.result);
    std::set<std::pair<int, int>> viaCells;
    for (int y = 0; y <= board.job.matrix.MaxY(); ++y)
      for (int x = 0; x <= board.job.matrix.MaxX(); ++x)
        if (board.Code(x, y, 1) == 7)
          viaCells.insert({x, y});
    if (c.followMe)
      EXPECT_EQ(viaCells, (std::set<std::pair<int, int>>{{9, 7}}));
    else
      EXPECT_TRUE(viaCells.empty());
  }
}

// The source already has a via on layers 1 and 2, and the target lies on layer 3. No new via is
// allowed and vias are blocked at (5, 5), so the search can get there just by lengthening that
// via, for which the table needs the span 1 to 3. The trace-back must then change the existing via
// instead of adding a second one.
TEST(ArMazeSearch, ExtendingTheSourcesViaIsNoNewVia)
{
  tSearchBoard board(4);
  tPathRecord record(board.job);
  board.w.mnVias = 0;
  AddViaSpan(board.job.ViaSpanTable(), MakeViaSpan(1, 3), false);
  // The source's via on layers 1 and 2 at (5, 5): vias are blocked there on its layers.
  const int32_t at = 5 * kWaveGrid;
  AddVia(board.job, *record.segment, at, at, 6000, 5000, 3000, 1, 2, 1);
  board.Set(5, 5, 1, 0x10 | 1);
  board.Set(5, 5, 2, 0x10 | 1);
  ASSERT_TRUE(QueueSeed(board.job, 5, 5, 2));
  board.Set(9, 5, 3, 5);
  const auto found = board.Search();
  ASSERT_EQ(found.result, 1);
  EXPECT_EQ(board.Code(5, 5, 3), 7) << "the path left the via upwards";
  EXPECT_EQ(board.job.search.current.vias, 0) << "the extension was not counted";

  int x = found.x, y = found.y, layer = found.layer;
  tArPathItem first, last;
  ASSERT_TRUE(TraceBackPath(board.job, x, y, layer, found.direction, *record.segment, first, last));
  EXPECT_EQ(record.Vias(), 1) << "no via was added";
  EXPECT_EQ(record.segment->vias->firstLayer, 1);
  EXPECT_EQ(record.segment->vias->lastLayer, 3) << "the source's via now reaches layer 3";
  EXPECT_EQ(layer, 2) << "the walk ends on the source's copper";
}

// The step under test is a via at the cell itself, from layer 0 up to layer 1, with one earlier
// via on the path. Distances compared with 1.8 cells: (6, 5) is 1 away and (6, 6) about 1.41, both
// too near; (7, 5) is 2 away and (7, 6) about 2.24, so those are placed.
TEST(ArMazeSearch, ASecondViaKeepsTheDrillDistance)
{
  struct tCase {
    int x, y;
    bool placed;
  };
  // r = (15000 + 3000) / 10000 = 1.8 cells from the via at (5, 5).
  const tCase cases[] = {{5, 5, false}, {6, 5, false}, {6, 6, false},
                         {7, 5, true},  {5, 7, true},  {7, 6, true}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    tSearchBoard board;
    board.job.ruleDrillDistance = 15000;
    board.Current(c.x, c.y, 0, 10);
    board.job.search.current.vias = 1;
    board.job.search.current.lastViaX = 5;
    board.job.search.current.lastViaY = 5;
    ASSERT_TRUE(PushNeighbour(board.job, c.x, c.y, 1, 7, 0, 0));
    EXPECT_EQ(board.Drain().size(), c.placed ? 1u : 0u);
  }
}

// Expects a cost of 90 at the target with cfBase 30 and cfVia 20, and of just the 10 for the step
// with cfBase 0. The second row shows that cfVia has no part in a seed's cost when there is no
// base cost.
TEST(ArMazeSearch, SeedsOnCopperGetTheirCostBack)
{
  struct tCase {
    int32_t base, via, reached; // the target's cost one step beside the seed
  };
  const tCase cases[] = {{30, 20, 30 + 20 + 30 + 10}, {0, 20, 0 + 10}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "cfBase " << c.base);
    tSearchBoard board;
    board.w.cfBase[0] = c.base;
    board.w.cfVia = c.via;
    board.Source(5, 5, 0);
    board.job.matrix.SetLayerFlag(1, false);
    board.Set(6, 5, 0, 5);
    const auto found = board.Search();
    ASSERT_EQ(found.result, 1);
    EXPECT_EQ(found.direction, 11);
    EXPECT_EQ(board.job.search.current.cost, c.reached);
  }
}

TEST(ArMazeSearch, WindowQueueAndFirstPopTarget)
{
  {
    SCOPED_TRACE("a target outside the window is never found");
    tSearchBoard board;
    board.Source(5, 5, 0);
    board.Set(12, 5, 0, 5);
    EXPECT_EQ(board.Search(0, 0, 11, 20).result, 0);
    EXPECT_EQ(board.Code(12, 5, 0), 5);
    EXPECT_EQ(board.Code(11, 5, 0), 11) << "the window's cells were reached";
  }
  {
    SCOPED_TRACE("a queue that cannot grow");
    tSearchBoard board;
    // Six elements are too few for the first cells to expand. The search has to report this as -1,
    // apart from 0 for a target that was not found.
    board.job.SearchSet()->SetCapacity(6);
    board.Source(5, 5, 0);
    board.Set(15, 15, 0, 5);
    EXPECT_EQ(board.Search().result, -1);
  }
  {
    SCOPED_TRACE("a seed on a target");
    tSearchBoard board;
    tPathRecord record(board.job);
    // The seed is queued directly because the Source helper would overwrite the target state with
    // copper. The first element popped is then already a target with direction 0, and the
    // trace-back leaves one wire of length zero at 50000.
    board.Set(5, 5, 0, 5);
    ASSERT_TRUE(QueueSeed(board.job, 5, 5, 0));
    const auto found = board.Search();
    ASSERT_EQ(found.result, 1);
    EXPECT_EQ(found.direction, 0);
    int x = found.x, y = found.y, layer = found.layer;
    tArPathItem first, last;
    ASSERT_TRUE(TraceBackPath(board.job, x, y, layer, 0, *record.segment, first, last));
    ASSERT_EQ(record.Wires(), 1);
    const tWire& wire = *record.segment->wires;
    EXPECT_EQ(wire.x1, wire.x2);
    EXPECT_EQ(wire.y1, wire.y2);
    EXPECT_EQ(wire.x1, 5 * kWaveGrid);
    EXPECT_EQ(wire.width, 2000);
    EXPECT_EQ(last.wire, &wire);
    EXPECT_EQ(record.Vias(), 0);
  }
}

// The wall fills column 10 from row 0 to row 12 and layer 1 is left out, so the path has to pass
// below row 12. That takes at least three straight pieces, and the loop checks how they join.
TEST(ArMazeSearch, FindsTheWayAroundAWall)
{
  tSearchBoard board;
  board.job.matrix.SetLayerFlag(1, false);
  for (int y = 0; y <= 12; ++y)
    board.Set(10, y, 0, 2);
  board.Source(5, 5, 0);
  board.Set(15, 5, 0, 5);
  tPathRecord record(board.job);
  const auto found = board.Search();
  ASSERT_EQ(found.result, 1);
  int x = found.x, y = found.y, layer = found.layer;
  tArPathItem first, last;
  ASSERT_TRUE(TraceBackPath(board.job, x, y, layer, found.direction, *record.segment, first, last));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5) << "the walk ends on the source";
  // The pieces join up, never cross the wall and never turn by 135 degrees.
  std::vector<const tWire*> wires;
  for (const tWire* wire = record.segment->wires; wire; wire = wire->next)
    wires.push_back(wire);
  ASSERT_GE(wires.size(), 3u);
  for (size_t i = 0; i < wires.size(); ++i) {
    const tWire& wire = *wires[i];
    EXPECT_FALSE(wire.x1 / kWaveGrid == 10 && wire.y1 / kWaveGrid <= 12);
    if (i + 1 < wires.size()) {
      // Stored newest first: each wire ends where the next (older) one starts.
      const tWire& older = *wires[i + 1];
      EXPECT_EQ(older.x2, wire.x1);
      EXPECT_EQ(older.y2, wire.y1);
      // The sign of the product of two successive wires gives the turn: positive up to 45 degrees,
      // 0 for a right angle, negative beyond. Direction (1, 0) followed by (-1, 1) gives -1 and
      // would fail. The sum needs 64 bits, as two wires of 10 cells already give 100000 * 100000.
      const int64_t ax = older.x2 - older.x1, ay = older.y2 - older.y1, bx = wire.x2 - wire.x1,
                    by = wire.y2 - wire.y1;
      EXPECT_GE(ax * bx + ay * by, 0) << "no turn sharper than a right angle";
    }
  }
}

// Paints the codes of a finished search by hand, so the walk back is tested without one. From (5,
// 7) on layer 1 it follows two codes 9 to (5, 5), meets code 7 and drops to layer 0, then follows
// three codes 11 to the copper at (2, 5). That makes two wires and one via. Without a matching
// span the walk fails at the via, after the first wire has been written.
TEST(ArTraceBack, StraightPiecesAndOneViaFromTheSpanTable)
{
  struct tCase {
    const char* name;
    bool span;
  };
  for (const tCase& c : {tCase{"with a span", true}, tCase{"without a span", false}}) {
    SCOPED_TRACE(c.name);
    tSearchBoard board;
    // The statistics record has to exist before the pass begins; the routed and via counters
    // checked below are read from its current entry.
    InitStatistics(board.job, true);
    BeginPass(board.job, QStringLiteral("Route"), 3);
    // The constructor has already put a span into the table, so initialising it again is what
    // empties it for this case.
    if (!c.span)
      InitViaSpanTable(board.job.ViaSpanTable());
    tPathRecord record(board.job);
    cDrawWindow window;
    board.job.SetRouterDrawWindow(&window);
    std::vector<cBox> updates;
    QObject::connect(&board.job, &cAutoMain::Update, [&](const cBox& box) { updates.push_back(box); });
    // Source at (2, 5) on layer 0, right to (5, 5), up a via, then up to (5, 7) on layer 1.
    board.Set(2, 5, 0, 1);
    for (int x = 3; x <= 5; ++x)
      board.Set(x, 5, 0, 11);
    board.Set(5, 5, 1, 7);
    board.Set(5, 6, 1, 9);
    board.Set(5, 7, 1, 9);
    int x = 5, y = 7, layer = 1;
    tArPathItem first, last;
    EXPECT_EQ(TraceBackPath(board.job, x, y, layer, 9, *record.segment, first, last), c.span);
    const tWire* newest = record.segment->wires;
    ASSERT_NE(newest, nullptr) << "what was written before the via stays";
    if (!c.span) {
      EXPECT_EQ(record.Wires(), 1);
      EXPECT_EQ(record.Vias(), 0);
      EXPECT_EQ(board.job.statistics->current->routed, 0);
      continue;
    }
    ASSERT_EQ(record.Wires(), 2);
    ASSERT_EQ(record.Vias(), 1);
    // The walk runs from the target towards the source and the list keeps the newest wire in
    // front, so the first wire on the list is the one next to the source.
    const tWire& upper = *newest->next;
    const tWire& lower = *newest;
    EXPECT_EQ(upper.layer, 1);
    EXPECT_EQ(std::vector<int>({upper.x1, upper.y1, upper.x2, upper.y2}),
              std::vector<int>({50000, 70000, 50000, 50000}));
    EXPECT_EQ(lower.layer, 0);
    EXPECT_EQ(std::vector<int>({lower.x1, lower.y1, lower.x2, lower.y2}),
              std::vector<int>({50000, 50000, 20000, 50000}));
    const tVia& via = *record.segment->vias;
    EXPECT_EQ(std::vector<int>({via.x, via.y, via.firstLayer, via.lastLayer, via.outerDiameter,
                                via.innerDiameter, via.drill}),
              std::vector<int>({50000, 50000, 0, 1, 6000, 5000, 3000}));
    EXPECT_EQ(first.wire, &upper);
    EXPECT_EQ(last.wire, &lower);
    // The coordinates and the layer go in as the target's cell and come back as the cell where the
    // walk ended.
    EXPECT_EQ(x, 2);
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(board.job.statistics->current->routed, 1);
    EXPECT_EQ(board.job.statistics->current->vias, 1);
    ASSERT_EQ(updates.size(), 3u) << "each wire and the via are shown";
    // The second update is the via's box: its centre at 50000, plus and minus half the outer
    // diameter of 6000.
    EXPECT_EQ(updates[1].left, 50000 - 3000);
    EXPECT_EQ(updates[1].right, 50000 + 3000);
    board.job.SetRouterDrawWindow(nullptr);
  }
}

// Without copper in the window the flood has nothing to close and nothing to hand to phase two, so
// the probe returns 0. The last argument selects the phase to start in, 0 for the flood.
TEST(ArRipupProbe, FreeSpaceOnlyEndsEmptyWithoutPhaseTwo)
{
  tSearchBoard board;
  board.job.searchBudget.enabled = 0;
  tArSearchElement seed;
  seed.x = 8;
  seed.y = 8;
  ASSERT_TRUE(board.job.SearchSet()->QueuePush(seed));
  int x, y, layer, direction;
  EXPECT_EQ(RipupProbeSearch(board.job, 4, 4, 12, 12, x, y, layer, direction, 0), 0);
  int closed = 0, reached = 0;
  for (int l = 0; l < 2; ++l)
    for (int cy = 0; cy <= board.job.matrix.MaxY(); ++cy)
      for (int cx = 0; cx <= board.job.matrix.MaxX(); ++cx) {
        closed += board.Code(cx, cy, l) == 4;
        reached += board.Code(cx, cy, l) > 5;
      }
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(board.Code(8, 8, 1), 7) << "the flood also took the via";
  EXPECT_GT(board.Code(4, 8, 0), 5) << "cells on the window's edge are reached but not expanded";
  EXPECT_EQ(board.Code(3, 8, 0), 0);
  // Cells 5 to 11 lie inside the edges of the window 4 to 12, 7 by 7 on each of two layers; the
  // cells reached on the edge must bring the total above that.
  EXPECT_GT(reached, 2 * 7 * 7);
}

// The cell touches three copper cells but may be closed and queued for phase two just once. Its
// phase-two element costs INT_MAX, which puts it behind the flood's elements; those cost one more
// than the current cell, 3 + 1 = 4.
TEST(ArRipupProbe, OneClosingAndOnePhaseTwoSeedPerCell)
{
  tSearchBoard board;
  board.Set(4, 5, 0, 1);
  board.Set(5, 6, 0, 2);
  board.Set(6, 6, 0, 3);
  board.Set(5, 5, 0, 9);
  board.Current(5, 5, 0, 9, 3);
  ASSERT_TRUE(ExpandFlood(board.job));
  EXPECT_EQ(board.Code(5, 5, 0), 4) << "closed";
  int seeds = 0;
  for (const tArSearchElement& e : board.Drain())
    if (e.cost == INT_MAX) {
      ++seeds;
      EXPECT_EQ(e.x, 5);
      EXPECT_EQ(e.y, 5);
    } else {
      EXPECT_EQ(e.cost, 4);
    }
  EXPECT_EQ(seeds, 1);
}

// First a single step from a cell with copper all around: four straight pushes on the same layer,
// each one dearer, 8 + 1 = 9, with no diagonal and no via. Then a full run, where a wall on both
// layers leaves no way round and the target at (13, 7) can be reached just by going through.
TEST(ArRipupProbe, PhaseTwoGoesStraightThroughCopperOnOneLayer)
{
  tSearchBoard board;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x)
      board.Set(4 + x, 4 + y, 0, 1);
  board.Current(5, 5, 0, 0, 8);
  ASSERT_TRUE(ExpandThrough(board.job));
  std::set<int> codes;
  for (const tArSearchElement& e : board.Drain()) {
    codes.insert(e.direction);
    EXPECT_EQ(e.layer, 0);
    EXPECT_EQ(e.cost, 9);
  }
  EXPECT_EQ(codes, (std::set<int>{8, 9, 10, 11}));

  // A wall between the seed and the target on both layers: the probe tunnels through it.
  tSearchBoard wall;
  wall.job.searchBudget.enabled = 0;
  for (int l = 0; l < 2; ++l)
    for (int y = 0; y <= wall.job.matrix.MaxY(); ++y)
      wall.Set(10, y, l, 2);
  wall.Set(13, 7, 0, 5);
  tArSearchElement seed;
  seed.x = 7;
  seed.y = 7;
  ASSERT_TRUE(wall.job.SearchSet()->QueuePush(seed));
  int x, y, layer, direction;
  ASSERT_EQ(RipupProbeSearch(wall.job, 2, 2, 20, 20, x, y, layer, direction, 0), 1);
  EXPECT_EQ(std::vector<int>({x, y, layer}), std::vector<int>({13, 7, 0}));
  EXPECT_TRUE(direction >= 8 && direction <= 11) << "reached by a straight step";
  // Only the second phase enters copper: no diagonal and no via code on the wall.
  for (int l = 0; l < 2; ++l)
    for (int cy = 0; cy <= wall.job.matrix.MaxY(); ++cy) {
      const int code = wall.Code(10, cy, l);
      EXPECT_TRUE(code == 2 || (code >= 8 && code <= 11))
          << "layer " << l << " row " << cy << " code " << code;
    }
  EXPECT_GT(wall.job.SearchSet()->Size(), 0u) << "the queue keeps what is left for the next call";
}

// The target is found by a step from an element of cost 100, yet it must be popped ahead of an
// element of cost -5 pushed later. Passing phase 1 lets the probe carry on with the queue as it
// stands, without the flood.
TEST(ArRipupProbe, TheTargetElementComesFirst)
{
  tSearchBoard board;
  board.Set(4, 5, 0, 5);
  board.Current(5, 5, 0, 11, 100);
  ASSERT_TRUE(ExpandThrough(board.job));
  tArSearchElement cheap;
  cheap.cost = -5;
  cheap.x = 2;
  ASSERT_TRUE(board.job.SearchSet()->QueuePush(cheap));
  int x, y, layer, direction;
  ASSERT_EQ(RipupProbeSearch(board.job, 0, 0, 30, 30, x, y, layer, direction, 1), 1);
  EXPECT_EQ(std::vector<int>({x, y, direction}), std::vector<int>({4, 5, 10}));
}

TEST(ArMazeSearch, PaintedBoardRoutesHeadlessAroundAnObstacle)
{
  tSearchBoard board;
  tPathRecord record(board.job);
  cAutoMain& job = board.job;
  job.matrix.SetLayerFlag(1, false);
  job.paint.layerCount = 1;
  job.paint.layers[0] = 0;
  // The painted box is reset before each shape because the count afterwards covers that box;
  // without the reset it could take in earlier shapes again.
  auto paint = [&](int mode, int x1, int y1, int x2, int y2) {
    job.paint.mode = mode;
    job.matrix.ResetPaintedBox();
    tContourList store(NewContour(8));
    store->count = 0;
    store->flags = 0;
    store->SetRectangle(x1, y1, x2, y2);
    FillContoursInGrid(job, store.get());
    // The terminal pass leaves no marks to count: a target's low nibble is a state.
    if (mode != 3)
      job.matrix.CountObjects(job.matrix.paintedX1, job.matrix.paintedY1, job.matrix.paintedX2,
                              job.matrix.paintedY2);
  };
  // Cell centres lie at multiples of 10000, so the span 75000 to 105000 takes in 80000, 90000 and
  // 100000, which are columns 8 to 10. The source pad covers columns 4 and 5 and rows 5 and 6,
  // hence the four seeds expected below.
  paint(0, 75000, 15000, 105000, 125000); // an obstacle across the way, columns 8 to 10
  paint(1, 35000, 45000, 55000, 65000);   // the source pad: copper and its seeds
  paint(2, 135000, 45000, 155000, 65000); // the target pad
  paint(3, 135000, 45000, 155000, 65000); // the terminal pass makes its cells targets
  EXPECT_EQ(job.SearchSet()->Size(), 4u) << "one seed per cell of the source pad";
  EXPECT_EQ(board.Code(14, 5, 0), 5) << "the target pad's cells are targets";
  EXPECT_EQ(board.Code(9, 5, 0), 1) << "the obstacle is copper";

  const auto found = board.Search();
  ASSERT_EQ(found.result, 1);
  int x = found.x, y = found.y, layer = found.layer;
  tArPathItem first, last;
  ASSERT_TRUE(TraceBackPath(job, x, y, layer, found.direction, *record.segment, first, last));
  EXPECT_EQ(board.Code(x, y, 0), 1) << "the path starts on the source's copper";
  // Every cell along every wire lies off the obstacle (columns 8 to 10, rows 2 to 12).
  int cells = 0;
  for (const tWire* wire = record.segment->wires; wire; wire = wire->next) {
    // The longer side in grid units gives the number of steps, for diagonal wires too. A wire of
    // length zero has 0 steps, and the check on steps below keeps it from dividing by zero while
    // its one cell is still looked at.
    const int steps = std::max(std::abs(wire->x2 - wire->x1), std::abs(wire->y2 - wire->y1)) / kWaveGrid;
    for (int k = 0; k <= steps; ++k, ++cells) {
      const int cx = (wire->x1 + (steps ? (wire->x2 - wire->x1) * k / steps : 0)) / kWaveGrid;
      const int cy = (wire->y1 + (steps ? (wire->y2 - wire->y1) * k / steps : 0)) / kWaveGrid;
      EXPECT_FALSE(cx >= 8 && cx <= 10 && cy >= 2 && cy <= 12) << cx << "," << cy;
    }
  }
  EXPECT_GT(cells, 9) << "a way around, longer than the straight one";
}

// The wall crosses the whole board, so the search from (5, 8) stops at column 9. The probe then
// starts at the old target (15, 8) and goes left with direction 10 through the wall at column 10.
// The first cell it recognises is (9, 8), turned into a target by the reset.
TEST(ArRipupProbe, AfterAFailedSearchTheProbeMeetsItBehindTheBlockingCopper)
{
  tSearchBoard board;
  cAutoMain& job = board.job;
  job.matrix.SetLayerFlag(1, false);
  for (int y = 0; y <= job.matrix.MaxY(); ++y)
    board.Set(10, y, 0, 2); // foreign copper right across
  board.Source(5, 8, 0);
  board.Set(15, 8, 0, 5);
  ASSERT_EQ(board.Search(1, 1, 20, 20).result, 0);

  // The budget is switched off for the probe because a compaction drops elements on copper and
  // closed cells, and those are the cells phase two works on.
  job.searchBudget.enabled = 0;
  ASSERT_TRUE(board.ResetForProbe());
  int x, y, layer, direction;
  EXPECT_EQ(job.SearchSet()->Size(), 1u) << "the old target is the only start";
  EXPECT_EQ(board.Code(9, 8, 0), 5) << "what the search reached is what the probe looks for";
  ASSERT_EQ(RipupProbeSearch(job, 1, 1, 20, 20, x, y, layer, direction, 0), 1);
  EXPECT_EQ(x, 9) << "the cell behind the copper, which the failed search had reached";
  EXPECT_EQ(direction, 10);
  EXPECT_EQ(board.Code(x + 1, y, 0), 10) << "the probe crossed the blocking copper there";
}

TEST(ArMazeSearch, TheCostByteAViaStepReadsHoldsForTheNextNeighbours)
{
  tSearchBoard board;
  board.w.cfBonusStep = 3;
  board.w.cfVia = 0;
  board.job.matrix.AddCost(5, 5, 0, -8); // the via's lower layer is the cheaper one
  board.Current(5, 5, 1, 7, 100);
  board.job.search.current.viaRefOffset = 1;
  // The order of the two pushes is part of the test: the first starts with a cost byte of 0 and
  // leaves -8 behind for the second. This gives 100 + 10 + 8 = 118 to the left and 100 + 10 - 2 -
  // 3 + 8 = 113 to the right; swapped calls would swap the two costs.
  ASSERT_TRUE(PushNeighbour(board.job, 4, 5, 1, 10, 0, 0));
  EXPECT_EQ(board.job.search.costByte, -8) << "leaving the via read the reference layer's byte";
  ASSERT_TRUE(PushNeighbour(board.job, 6, 5, 1, 11, 0, 0));
  const auto pushed = board.Drain();
  ASSERT_EQ(pushed.size(), 2u);
  // First: 10 for the step, then b - B = 0 - (-8). Second: the changed B already counts
  // when leaving the via: -8 / 4 and the bonus, then b - B again.
  const tArSearchElement& left = pushed[0].x == 4 ? pushed[0] : pushed[1];
  const tArSearchElement& right = pushed[0].x == 4 ? pushed[1] : pushed[0];
  EXPECT_EQ(left.cost, 100 + 10 + 8);
  EXPECT_EQ(right.cost, 100 + 10 - 2 - 3 + 8);
}

// Saves the painted matrix once, then lets a search and both probe phases write into it three
// times, restoring after each round. Comparing whole bytes covers the via bits in the high nibble
// as well as the states.
TEST(ArRipupProbe, TheSavedMatrixComesBackAfterRandomSearchesAndProbes)
{
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    tSearchBoard board(2, 30, 30);
    cAutoMain& job = board.job;
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // The high nibble gets 0 to 3 and the low nibble copper 1 to 3; drawing 2 and then 1 gives 2
    // << 4 | 2, which is 0x22.
    for (int i = 0; i < 120; ++i)
      board.Set(1 + pick(34), 1 + pick(34), pick(2), uint8_t(pick(4) << 4 | (1 + pick(3))));
    for (int i = 0; i < 40; ++i)
      job.matrix.AddCost(pick(36), pick(36), pick(2), pick(100) - 50);
    const int sx = 3 + pick(5), sy = 3 + pick(5);
    board.Set(sx, sy, 0, 1);
    board.Set(25 + pick(5), 25 + pick(5), pick(2), kArTerminal);
    ASSERT_TRUE(job.matrix.SaveMatrix());
    const std::vector<uint8_t> saved = ArMatrixBytes(job.matrix);
    for (int probe = 0; probe < 3; ++probe) {
      // A search that mostly fails in its window, then the rip-up step's probe.
      job.NewSearchSet();
      ASSERT_TRUE(QueueSeed(job, sx, sy, 0));
      // The window ends somewhere from 12 to 31 while the target lies at 25 to 29, so it is often
      // outside. Found or not found are both fine; just -1, a queue that could not grow, fails the
      // test.
      ASSERT_GE(board.Search(1, 1, 12 + pick(20), 12 + pick(20)).result, 0);
      job.searchBudget.enabled = 0;
      ASSERT_TRUE(board.ResetForProbe());
      int x, y, layer, direction;
      for (int phase = 0; phase < 2; ++phase)
        ASSERT_GE(RipupProbeSearch(job, 1, 1, 34, 34, x, y, layer, direction, phase), 0);
      // Makes sure that there was something to restore; otherwise the comparison after it would
      // pass without proving anything.
      EXPECT_NE(ArMatrixBytes(job.matrix), saved) << "the searches wrote cells";
      ASSERT_TRUE(job.matrix.RestoreMatrix());
      ASSERT_EQ(ArMatrixBytes(job.matrix), saved) << "probe " << probe;
      // The next round begins with a normal search, which is meant to run with its budget on
      // again.
      job.searchBudget.enabled = 1;
    }
  }
}

// Two boards get the same random bytes. One expands in a single call, the other pushes the four
// neighbours one at a time with the states from the loaded neighbourhood. Elements pushed and
// matrix bytes must agree, also on the border and for layer 3 of a board whose last layer is 2.
TEST(ArRipupProbe, PhaseTwoPushesWhatTheLoadedNeighbourhoodSaysAlsoOnTheBorder)
{
  std::mt19937 random(5);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    tSearchBoard fast(3, 4, 4), loaded(3, 4, 4);
    for (int y = 0; y <= fast.job.matrix.MaxY(); ++y)
      for (int x = 0; x <= fast.job.matrix.MaxX(); ++x)
        for (int l = 0; l < 3; ++l) {
          const uint8_t state = uint8_t(random());
          fast.Set(x, y, l, state);
          loaded.Set(x, y, l, state);
        }
    // Border cells and a layer past the last one included.
    const int x = pick(fast.job.matrix.MaxX() + 1), y = pick(fast.job.matrix.MaxY() + 1), l = pick(4);
    const int cost = pick(1000);
    fast.Current(x, y, l, 8 + pick(8), cost);
    loaded.Current(x, y, l, 8 + pick(8), cost);
    // The two calls above each drew their own random direction, so the second board takes over the
    // first one's.
    loaded.job.search.current.direction = fast.job.search.current.direction;
    ASSERT_TRUE(ExpandThrough(fast.job));
    // The pushes as the neighbourhood the matrix loads gives their states.
    const cArMatrix::tNeighbourhood& n = loaded.job.matrix.Neighbourhood();
    // Each row holds the offset in x and y, the direction code and the index of that neighbour in
    // the loaded states. The row order counts: the pushes cost the same and leave in the order
    // they came, so another order would give a different list.
    const int steps[4][4] = {{-1, 0, 10, 3}, {0, 1, 9, 0}, {1, 0, 11, 2}, {0, -1, 8, 1}};
    for (const auto& step : steps)
      ASSERT_TRUE(PushThrough(loaded.job, x + step[0], y + step[1], l, step[2], n.states[step[3]] & 0x0F));
    std::vector<std::tuple<int, int, int, int, int>> fastPushes, loadedPushes;
    for (const tArSearchElement& e : fast.Drain())
      fastPushes.emplace_back(e.cost, e.x, e.y, e.layer, e.direction);
    for (const tArSearchElement& e : loaded.Drain())
      loadedPushes.emplace_back(e.cost, e.x, e.y, e.layer, e.direction);
    EXPECT_EQ(fastPushes, loadedPushes);
    EXPECT_EQ(ArMatrixBytes(fast.job.matrix), ArMatrixBytes(loaded.job.matrix));
  }
}

// A search that leaves out the copies of a cell that cannot come first ends as one that
// stores them all: the same answer, the same cells marked with the same codes, the same
// count against the search budget; only fewer elements pass through the queue.
TEST(ArMazeSearch, LeavingOutCoveredPushesChangesNoSearch)
{
  struct tCase {
    const char* name;
    bool targetWalledIn;
    bool budget; // a small budget, so that the queue compacts during the search
  };
  const tCase cases[] = {
      {"target reached", false, false},
      {"target reached, compacting", false, true},
      {"target walled in", true, false},
      {"target walled in, compacting", true, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    struct tOutcome {
      int result, x, y, layer, direction;
      std::vector<uint8_t> cells;
      int32_t budgetCount, budgetLimit;
      size_t stored;
    };
    // Builds a new board for each run, so that neither run meets the other's marks. Walls and cost
    // boxes, one dearer and one cheaper, give cells that are reached at differing costs from
    // several sides.
    auto run = [&](bool skip) {
      tSearchBoard board(2, 30, 24);
      board.job.skipCoveredPushes = skip;
      board.job.searchBudget.enabled = c.budget ? 1 : 0;
      board.job.SetSearchBudget(c.budget ? 200 : 1000000);
      for (int y = 0; y <= 16; ++y)
        board.Set(12, y, 0, 2);
      for (int x = 4; x <= 20; ++x)
        board.Set(x, 19, 1, 3);
      board.job.matrix.AddCostBox(14, 2, 18, 9, 0, 20);
      board.job.matrix.AddCostBox(3, 10, 9, 14, 1, -15);
      board.Set(22, 6, 0, 5);
      if (c.targetWalledIn)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) {
              board.Set(22 + dx, 6 + dy, 0, 2);
              board.Set(22 + dx, 6 + dy, 1, 2);
            }
      board.Source(4, 5, 0);
      board.Source(5, 5, 0);
      const auto found = board.Search();
      tOutcome outcome{found.result, found.x, found.y, found.layer, found.direction, {}, 0, 0, 0};
      for (int l = 0; l < 2; ++l)
        for (int y = 0; y <= board.job.matrix.MaxY(); ++y)
          for (int x = 0; x <= board.job.matrix.MaxX(); ++x)
            outcome.cells.push_back(board.job.matrix.GetCell(x, y, l));
      outcome.budgetCount = board.job.searchBudget.count;
      outcome.budgetLimit = board.job.searchBudget.limit;
      outcome.stored = board.job.SearchSet()->Stored();
      return outcome;
    };
    const tOutcome all = run(false), skipped = run(true);
    EXPECT_EQ(all.result, c.targetWalledIn ? 0 : 1);
    EXPECT_EQ(skipped.result, all.result);
    EXPECT_EQ(skipped.x, all.x);
    EXPECT_EQ(skipped.y, all.y);
    EXPECT_EQ(skipped.layer, all.layer);
    EXPECT_EQ(skipped.direction, all.direction);
    EXPECT_TRUE(skipped.cells == all.cells) << "the cells the search marked differ";
    // A push that is left out must still count against the budget, or the compactions would start
    // at a different moment and the two runs could part.
    EXPECT_EQ(skipped.budgetCount, all.budgetCount);
    EXPECT_EQ(skipped.budgetLimit, all.budgetLimit);
    EXPECT_LT(skipped.stored, all.stored);
    // A compaction forgets what was queued, so only the search without one leaves out
    // every covered copy: most cells are pushed by several neighbours before they are
    // popped.
    if (!c.budget) {
      // Asks that fewer than two thirds of the elements be stored: 600 of 1000 pass, as 1800 is
      // less than 2000, while 700 would not.
      EXPECT_LT(skipped.stored * 3, all.stored * 2) << skipped.stored << " of " << all.stored << " elements stored";
    }
  }
}
