#include "autorouter/armain.h"
#include "autorouter/arripup.h"
#include "autorouter/arstruct.h"
#include "autorouter/arwave.h"
#include "checks/dfvias.h"
#include "files.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

void FillRipupHistory(cAutoMain& job, std::initializer_list<uint16_t> entries)
{
  ClearHistory(job);
  for (uint16_t s : entries)
    PushHistory(job, s);
}

} // namespace

TEST(ArRipupHistory, ScoresCountHowFarARipupWouldRepeatTheNewestOnes)
{
  enum : uint16_t { A = 11, B = 12, C = 13, D = 14 };
  struct tCase {
    std::initializer_list<uint16_t> history;
    uint16_t signal;
    int score;
  };
  const tCase cases[] = {
      {{A, B, C, A, B}, C, 3}, // A, B in front of C repeat the newest two entries
      {{A, B, C, A, B}, D, 0},
      {{A, B, C, A, B}, A, 1}, // nothing in front of the first A; B in front of the second is not A
      {{A, B, C, A, B}, B, 1}, // in front of either B stands A, not the newest B
      {{}, A, 0},
      {{C, C, C}, C, 3},
  };
  cAutoMain job(0);
  for (const tCase& c : cases) {
    FillRipupHistory(job, c.history);
    SCOPED_TRACE(testing::Message() << "history of " << int(job.ripupCount) << ", signal " << c.signal);
    EXPECT_EQ(RepetitionScore(job, c.signal), c.score);
  }
}

TEST(ArRipupHistory, TheSixtyFifthEntryDropsTheOldest)
{
  cAutoMain job(0);
  ClearHistory(job);
  for (uint16_t s = 1; s <= 65; ++s)
    PushHistory(job, s);
  EXPECT_EQ(job.ripupCount, 64);
  EXPECT_EQ(job.ripupHistory[0], 2);
  EXPECT_EQ(job.ripupHistory[63], 65);
  EXPECT_EQ(RepetitionScore(job, 1), 0);
  EXPECT_EQ(RepetitionScore(job, 2), 1);

  // A count beyond the table, as a damaged job file may give, is read as a full one.
  job.ripupCount = 200;
  EXPECT_EQ(RepetitionScore(job, 65), 1);
  PushHistory(job, 66);
  EXPECT_EQ(job.ripupCount, 64);
  EXPECT_EQ(job.ripupHistory[63], 66);
  EXPECT_EQ(job.ripupHistory[0], 3);
}

TEST(ArRipupHistory, TheHistoryTravelsThroughTheJobFileAndAShortReadFails)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("history.bin"));
  cAutoMain writer(0);
  FillRipupHistory(writer, {5, 6, 7});
  {
    cFile file(path, "wb");
    ASSERT_TRUE(file.stream);
    ASSERT_TRUE(writer.SaveRipupHistory(file));
  }
  cAutoMain reader(0);
  {
    cFile file(path, "rb");
    ASSERT_TRUE(file.stream);
    ASSERT_TRUE(reader.LoadRipupHistory(file));
  }
  EXPECT_EQ(reader.ripupCount, 3);
  EXPECT_EQ(RepetitionScore(reader, 5), RepetitionScore(writer, 5));
  EXPECT_EQ(reader.ripupHistory[2], 7);

  {
    cFile file(path, "wb");
    ASSERT_TRUE(file.stream);
    ASSERT_TRUE(file.Write("\x03\x05", 1, 2));
  }
  cFile file(path, "rb");
  ASSERT_TRUE(file.stream);
  EXPECT_FALSE(reader.LoadRipupHistory(file));
}

TEST(ArRipupTracks, OnlyTracksMadeByTheJobAreRippedUpAndDeleted)
{
  cAutoMain job(0);
  tLayout* layout = NewLayout(job);
  ASSERT_TRUE(layout);
  job.layout = layout;
  tSignal* signal = NewSignal(job, *layout, 1, 0, false);
  tSegment* segment = NewSegmentLocked(job, signal->segments);
  tWire* fixedWire = AddWire(job, *segment, 0, 0, 1000, 0, 100, 0, false);
  fixedWire->flags |= kObjFixed;
  tVia* fixedVia = AddVia(job, *segment, 1000, 0, 300, 300, 150, 0, 1, 0);
  fixedVia->flags |= kObjFixed;
  tWire* newWire = AddWire(job, *segment, 1000, 0, 2000, 0, 100, 1, false);
  tVia* newVia = AddVia(job, *segment, 2000, 0, 300, 300, 150, 0, 1, 0);
  AddVia(job, *segment, 3000, 0, 300, 300, 150, 0, 1, 0);

  RipupSegment(job, *segment);
  EXPECT_FALSE(fixedWire->flags & kObjRippedUp);
  EXPECT_FALSE(fixedVia->flags & kObjRippedUp);
  EXPECT_TRUE(newWire->flags & kObjRippedUp);
  EXPECT_TRUE(newVia->flags & kObjRippedUp);
  UnripSegment(job, *segment);
  EXPECT_FALSE(newWire->flags & kObjRippedUp);
  EXPECT_FALSE(newVia->flags & kObjRippedUp);

  int vias = -1;
  EXPECT_TRUE(DeleteRippedTracks(job, *segment, vias));
  EXPECT_EQ(vias, 2);
  EXPECT_EQ(segment->wires, fixedWire);
  EXPECT_FALSE(fixedWire->next);
  EXPECT_EQ(segment->vias, fixedVia);
  EXPECT_FALSE(fixedVia->next);
  EXPECT_FALSE(DeleteRippedTracks(job, *segment, vias)) << "only fixed tracks are left";
  EXPECT_EQ(vias, 0);
  FreeLayout(job, job.layout);
}

namespace {

// A matrix of random cell states with seeds queued, as the rip-up step leaves it for
// the probe, and how the caller goes on asking.
struct tProbeCase {
  const char* name;
  int layers, columns, rows;
  unsigned seed;
  int copperPercent, targetPercent, viaBlockPercent, diagonalPercent;
  int seeds;
  // Seed costs are drawn from base .. base + spread - 1.
  int32_t seedCostBase, seedCostSpread;
  std::array<int, 4> window; // as handed to the probe: x1, y1, x2, y2
  int leftOutLayer;          // -1: every layer routed
  size_t capacity;           // 0: no limit
  int calls;                 // the caller stops after this many answers of 1
};

struct tProbeJob {
  cAutoMain job{0};

  explicit tProbeJob(const tProbeCase& c)
  {
    tArPassParams& w = job.WorkingRecord();
    w.RoutingGrid = 10000;
    job.CheckRoutingGrid(w);
    job.SetGridOffsets(0, 0);
    job.SetLastRouterLayer(uint8_t(c.layers - 1));
    EXPECT_TRUE(job.matrix.AllocMatrix(c.columns, c.rows, c.layers - 1));
    for (int l = 0; l < c.layers; ++l)
      job.matrix.SetLayerFlag(l, l != c.leftOutLayer);
    InitViaSpanTable(job.ViaSpanTable());
    AddViaSpan(job.ViaSpanTable(), MakeViaSpan(0, c.layers - 1), false);
    std::mt19937 random(c.seed);
    auto percent = [&](int p) { return int(random() % 100) < p; };
    cArMatrix& m = job.matrix;
    for (int y = 0; y <= m.MaxY(); ++y)
      for (int x = 0; x <= m.MaxX(); ++x)
        for (int l = 0; l < m.Layers(); ++l) {
          uint8_t state = 0;
          if (percent(c.copperPercent))
            state = uint8_t(1 + random() % 3);
          else if (percent(c.targetPercent))
            state = kArTerminal;
          if (percent(c.viaBlockPercent))
            state |= uint8_t(0x10 * (1 + random() % 3));
          if (percent(c.diagonalPercent))
            state |= uint8_t(0x40 * (1 + random() % 3));
          m.SetCell(x, y, l, state);
        }
    job.NewSearchSet();
    job.SearchSet()->SetCapacity(c.capacity);
    for (int k = 0; k < c.seeds; ++k) {
      tArSearchElement seed;
      seed.x = int16_t(random() % unsigned(m.MaxX() + 1));
      seed.y = int16_t(random() % unsigned(m.MaxY() + 1));
      seed.layer = uint8_t(random() % unsigned(m.Layers()));
      seed.cost = c.seedCostBase + int32_t(random() % unsigned(c.seedCostSpread));
      seed.lastViaX = seed.x;
      seed.lastViaY = seed.y;
      // A seed stands on the copper of the connection's source.
      m.SetCell(seed.x, seed.y, seed.layer, uint8_t((m.GetCell(seed.x, seed.y, seed.layer) & 0xF0) | 1));
      EXPECT_TRUE(job.SearchSet()->QueuePush(seed));
    }
    // The rip-up step switches compaction off around its probe.
    job.searchBudget.enabled = 0;
  }
};

auto ElementFields(const tArSearchElement& e)
{
  return std::make_tuple(e.cost, e.x, e.y, e.layer, e.direction, e.lastViaX, e.lastViaY, e.runLength,
                         e.viaStartLayer, e.viaRefOffset, e.segments, e.vias);
}

std::vector<uint8_t> MatrixBytes(const cArMatrix& m)
{
  std::vector<uint8_t> bytes;
  for (int y = 0; y <= m.MaxY(); ++y)
    for (int x = 0; x <= m.MaxX(); ++x)
      for (int l = 0; l < m.Layers(); ++l) {
        bytes.push_back(m.GetCell(x, y, l));
        bytes.push_back(uint8_t(m.GetCost(x, y, l)));
      }
  return bytes;
}

// Everything a probe leaves behind that a later step may read.
struct tProbeRun {
  std::vector<std::array<int, 5>> answers;
  std::vector<uint8_t> cells;
  bool restored = false; // the snapshot taken before gave the matrix back
  std::vector<tArSearchElement> left;
  int32_t budgetCount = 0;
  int32_t hitFlag = 0;
  tArSearchElement current;
  cArMatrix::tNeighbourhood neighbourhood = {};
};

tProbeRun RunProbe(const tProbeCase& c, bool ownLists, bool* active = nullptr)
{
  tProbeJob probeJob(c);
  cAutoMain& job = probeJob.job;
  tProbeRun run;
  const std::vector<uint8_t> before = MatrixBytes(job.matrix);
  // The rip-up step takes its snapshot before the probe and restores it after.
  EXPECT_TRUE(job.matrix.SaveMatrix());
  {
    cArRipupProbe probe(job, ownLists);
    if (active)
      *active = probe.Active();
    int met = 0;
    for (;;) {
      std::array<int, 5> a{};
      a[0] = probe.Search(c.window[0], c.window[1], c.window[2], c.window[3], a[1], a[2], a[3], a[4],
                          run.answers.empty() ? 0 : 1);
      run.answers.push_back(a[0] == 1 ? a : std::array<int, 5>{a[0], 0, 0, 0, 0});
      if (a[0] != 1 || ++met == c.calls)
        break;
    }
  }
  const cArMatrix& m = job.matrix;
  run.cells = MatrixBytes(m);
  tArSearchElement e;
  while (job.SearchSet()->QueuePop(e))
    run.left.push_back(e);
  run.budgetCount = job.searchBudget.count;
  run.hitFlag = job.search.hitFlag;
  run.current = job.search.current;
  run.neighbourhood = m.Neighbourhood();
  run.restored = job.matrix.RestoreMatrix() && MatrixBytes(m) == before;
  return run;
}

void ExpectSameRun(const tProbeRun& fast, const tProbeRun& reference)
{
  EXPECT_EQ(fast.answers, reference.answers);
  EXPECT_TRUE(fast.cells == reference.cells) << "the cells the probe marked";
  EXPECT_TRUE(fast.restored);
  EXPECT_TRUE(reference.restored);
  ASSERT_EQ(fast.left.size(), reference.left.size()) << "what is left in the job's queue";
  for (size_t k = 0; k < fast.left.size(); ++k)
    ASSERT_EQ(ElementFields(fast.left[k]), ElementFields(reference.left[k])) << "left element " << k;
  EXPECT_EQ(fast.budgetCount, reference.budgetCount);
  EXPECT_EQ(fast.hitFlag, reference.hitFlag);
  EXPECT_EQ(ElementFields(fast.current), ElementFields(reference.current));
  EXPECT_EQ(std::memcmp(&fast.neighbourhood, &reference.neighbourhood, sizeof fast.neighbourhood), 0)
      << "the neighbourhood buffer";
}

const tProbeCase kProbeCases[] = {
    // name, layers, columns, rows, seed, copper, target, via block, diagonal, seeds, cost base, spread,
    // window, left-out layer, capacity, calls
    {"two layers, sparse copper", 2, 40, 30, 1, 20, 2, 3, 5, 6, -10000, 4, {-5, -5, 100, 100}, -1, 0, 400},
    {"dense copper in a window", 2, 50, 50, 2, 45, 3, 2, 10, 10, -10000, 40, {10, 10, 40, 35}, -1, 0, 300},
    {"four layers, one left out", 4, 30, 30, 3, 30, 2, 8, 8, 12, -10000, 3, {0, 0, 30, 30}, 2, 0, 500},
    {"one layer", 1, 45, 40, 4, 35, 2, 0, 15, 5, 5, 2, {-1, 3, 45, 38}, -1, 0, 500},
    {"seeds of equal and nearby costs", 2, 35, 35, 5, 30, 3, 5, 5, 40, -7, 3, {0, 0, 40, 40}, -1, 0, 600},
    {"the caller stops after three", 2, 40, 40, 6, 30, 4, 3, 5, 8, -10000, 5, {0, 0, 40, 40}, -1, 0, 3},
    {"the queue runs full", 2, 40, 40, 7, 25, 2, 3, 5, 8, -10000, 5, {0, 0, 40, 40}, -1, 150, 500},
    {"the queue runs full in phase two", 2, 30, 30, 8, 40, 0, 2, 5, 4, -10000, 2, {0, 0, 30, 30}, -1, 400, 500},
    {"no target anywhere", 3, 30, 30, 9, 30, 0, 5, 5, 6, -10000, 6, {0, 0, 30, 30}, -1, 0, 500},
};

} // namespace

TEST(ArRipupProbeLists, AnswerCallForCallAsTheJobsQueueAndLeaveTheSameState)
{
  int meetings = 0, empties = 0, failures = 0;
  for (const tProbeCase& c : kProbeCases) {
    SCOPED_TRACE(c.name);
    bool active = false;
    const tProbeRun fast = RunProbe(c, true, &active);
    EXPECT_TRUE(active);
    const tProbeRun reference = RunProbe(c, false);
    ExpectSameRun(fast, reference);
    for (const std::array<int, 5>& a : reference.answers) {
      meetings += a[0] == 1;
      empties += a[0] == 0;
      failures += a[0] < 0;
    }
  }
  // The table reaches every way a probe ends.
  EXPECT_GT(meetings, 50);
  EXPECT_GT(empties, 0);
  EXPECT_GT(failures, 1);
}

// The count of the targets a probe can meet, taken over the matrix of each case in
// windows of every kind, is the number of target cells next to a cell strictly inside
// the window that holds copper or is free, counted cell by cell.
TEST(ArRipupProbeLists, CountTheTargetsNextToACellTheProbeMayExpand)
{
  int targets = 0;
  for (const tProbeCase& c : kProbeCases) {
    if (c.capacity != 0)
      continue;
    SCOPED_TRACE(c.name);
    tProbeJob probeJob(c);
    const cArMatrix& m = probeJob.job.matrix;
    cArRipupProbe probe(probeJob.job);
    ASSERT_TRUE(probe.Active());
    const std::array<int, 4> windows[] = {
        c.window,
        {0, 0, m.MaxX(), m.MaxY()},
        {-3, -4, m.MaxX() + 9, m.MaxY() + 2},
        {1, 2, m.MaxX() - 3, m.MaxY() - 1},
        {5, 0, 5, m.MaxY()},     // one column: nothing strictly inside
        {0, 7, m.MaxX(), 9},     // three rows
        {3, 3, 2, 8},            // empty
        {7, 4, 7 + 2, 4 + 11},   // a narrow strip, shorter than a word per row
        {m.MaxX() - 12, 1, m.MaxX(), m.MaxY()},
    };
    for (const std::array<int, 4>& w : windows) {
      SCOPED_TRACE(testing::Message() << w[0] << "," << w[1] << "," << w[2] << "," << w[3]);
      const int x1 = std::max(w[0], 0), y1 = std::max(w[1], 0);
      const int x2 = std::min(w[2], m.MaxX()), y2 = std::min(w[3], m.MaxY());
      const auto expandable = [&](int x, int y, int l) {
        return x > x1 && x < x2 && y > y1 && y < y2 && (m.GetCell(x, y, l) & 0x0F) <= 3;
      };
      int expected = 0;
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
          for (int l = 0; l < m.Layers(); ++l)
            if ((m.GetCell(x, y, l) & 0x0F) == kArTerminal &&
                (expandable(x - 1, y, l) || expandable(x + 1, y, l) || expandable(x, y - 1, l) ||
                 expandable(x, y + 1, l)))
              ++expected;
      EXPECT_EQ(probe.MeetableTargets(w[0], w[1], w[2], w[3]), expected);
      targets += expected;
    }
  }
  EXPECT_GT(targets, 100);
}

// A queue that compacts itself or a seed cost near the special costs keeps the job's
// own queue: the lists take nothing over and the answers are the reference's.
TEST(ArRipupProbeLists, LeaveTheJobsQueueWhenTheyCannotStandForIt)
{
  struct tRefusal {
    const char* name;
    int32_t seedCostBase;
    int budgetEnabled;
  };
  const tRefusal refusals[] = {
      {"compacting queue", -10000, 1},
      {"seed cost near the largest", INT_MAX - 100, 0},
      {"seed cost near the smallest", INT_MIN + 1, 0},
  };
  for (const tRefusal& r : refusals) {
    SCOPED_TRACE(r.name);
    tProbeCase c = kProbeCases[0];
    c.seedCostBase = r.seedCostBase;
    tProbeJob probeJob(c);
    cAutoMain& job = probeJob.job;
    job.searchBudget.enabled = r.budgetEnabled;
    const int32_t count = job.searchBudget.count;
    const size_t size = job.SearchSet()->Size();
    {
      cArRipupProbe probe(job);
      EXPECT_FALSE(probe.Active());
      EXPECT_EQ(job.SearchSet()->Size(), size) << "the seeds stay in the job's queue";
      EXPECT_EQ(job.searchBudget.count, count);
    }
    EXPECT_EQ(job.SearchSet()->Size(), size);
  }
}

namespace {

// One routing layer drawn as text, as the rip-up step leaves it for the probe: '.' free,
// '#' copper, 'T' a cell the failed search reached, 'S' a start of the probe (copper,
// queued). The first text row is the matrix's top row.
struct tDrawnProbeJob {
  cAutoMain job{0};
  tLayout* layout = nullptr;

  explicit tDrawnProbeJob(const std::vector<std::string>& rows)
  {
    tArPassParams& w = job.WorkingRecord();
    w.RoutingGrid = 10000;
    job.CheckRoutingGrid(w);
    job.SetGridOffsets(0, 0);
    job.SetLastRouterLayer(0);
    const int columns = int(rows.front().size()), height = int(rows.size());
    // The matrix keeps a border of its own around the cells asked for.
    EXPECT_TRUE(job.matrix.AllocMatrix(columns - 6, height - 6, 0));
    EXPECT_EQ(job.matrix.MaxX(), columns - 1);
    EXPECT_EQ(job.matrix.MaxY(), height - 1);
    job.matrix.SetLayerFlag(0, true);
    InitViaSpanTable(job.ViaSpanTable());
    // No copper in the layout: no meeting point has a track that may be ripped up, so
    // the search for one goes on as long as the probe meets anything.
    layout = NewLayout(job);
    job.layout = layout;
    job.NewSearchSet();
    for (int row = 0; row < height; ++row)
      for (int x = 0; x < columns; ++x) {
        const int y = height - 1 - row;
        const char c = rows[size_t(row)][size_t(x)];
        job.matrix.SetCell(x, y, 0, c == '#' || c == 'S' ? 1 : c == 'T' ? kArTerminal : 0);
        if (c == 'S') {
          EXPECT_TRUE(QueueSeed(job, x, y, 0));
        }
      }
    job.searchBudget.enabled = 0;
  }
  ~tDrawnProbeJob() { FreeLayout(job, job.layout); }
};

// A pocket of reached cells behind a copper ring beside a pour; the ring's targets are
// all met within a few steps of the free space, the pour takes many more.
const std::vector<std::string> kPocketBesideAPour = {
    "..................................................",
    "..................................................",
    "..#####...........................##############..",
    "..#TTT#...........................##############..",
    "..#TTT#.........S.................##############..",
    "..#TTT#...........................##############..",
    "..#####...........................##############..",
    "..................................##############..",
    "..................................##############..",
    "..................................##############..",
    "..................................##############..",
    "..................................................",
};

// The same with a free cell walled in by targets inside the pocket: the targets around
// it could be met from it, but the probe never gets there.
const std::vector<std::string> kPocketWithAnUnreachedCell = {
    "..................................................",
    "..................................................",
    "..#######.........................##############..",
    "..#TTTTT#.........................##############..",
    "..#TTTTT#.......S.................##############..",
    "..#TT.TT#.........................##############..",
    "..#TTTTT#.........................##############..",
    "..#TTTTT#.........................##############..",
    "..#######.........................##############..",
    "..................................##############..",
    "..................................##############..",
    "..................................................",
};

} // namespace

// The search for a connection to rip up asks the probe for meeting points until none is
// left. Once it has met every target it can still meet, it stops where the probe would
// only have run on through the pour to an empty queue: the same answer, the elements
// queued up to the last meeting point and no more.
TEST(ArRipupCandidate, TheSearchEndsAtTheLastTargetTheProbeCanMeet)
{
  struct tCase {
    const char* name;
    const std::vector<std::string>* rows;
    bool endsAtTheLastMeeting;
  };
  const tCase cases[] = {
      {"every target next to copper is met", &kPocketBesideAPour, true},
      {"a target the probe cannot meet", &kPocketWithAnUnreachedCell, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tArWindow window{0, 0, int(c.rows->front().size()) - 1, int(c.rows->size()) - 1};
    // The probe asked until its queue runs empty.
    int32_t atLastMeeting = 0, atTheEnd = 0;
    int meetings = 0, last = 0;
    {
      tDrawnProbeJob drawn(*c.rows);
      cArRipupProbe probe(drawn.job);
      ASSERT_TRUE(probe.Active());
      for (;;) {
        int x, y, layer, direction;
        last = probe.Search(window.x1, window.y1, window.x2, window.y2, x, y, layer, direction, meetings ? 1 : 0);
        if (last != 1)
          break;
        ++meetings;
        atLastMeeting = drawn.job.searchBudget.count;
      }
      atTheEnd = drawn.job.searchBudget.count;
    }
    ASSERT_EQ(last, 0);
    ASSERT_GT(meetings, 4);
    // The pour is 14 by 9 cells.
    ASSERT_GT(atTheEnd, atLastMeeting + 50) << "the probe goes on through the pour after the last meeting";

    tDrawnProbeJob drawn(*c.rows);
    tSignal routed{};
    tSignal* signal = nullptr;
    tSegment* segment = nullptr;
    EXPECT_EQ(FindRipupCandidate(drawn.job, window, routed, signal, segment), 0);
    EXPECT_FALSE(signal);
    EXPECT_EQ(drawn.job.searchBudget.count, c.endsAtTheLastMeeting ? atLastMeeting : atTheEnd);
  }
}
