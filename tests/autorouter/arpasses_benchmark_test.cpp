/*
 * Times the autorouter on a seeded board in three tests that gtest skips by default, since their
 * names start with DISABLED_; --gtest_also_run_disabled_tests runs them. The first test lets a
 * whole job run through JobLoop, with a job subclass reading the clock between the passes. The
 * other two run one workload in two modes, collect the results in arrays indexed by mode, and
 * compare them before printing the times. Such a comparison needs equal input, so both modes
 * replay the same random draws and start from a restored matrix or layout.
 */
#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arripup.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "autorouter/arwave.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_seeded_job.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Reports the Route pass when the first optimizing pass begins.
class cArBenchJob : public cAutoMain {
public:
  using cAutoMain::cAutoMain;
  // Reads statistics->current before handing over to the base class, while it is still taken as
  // the Route pass record. The timer must already be running at this point.
  bool OptimizePass(int position) override
  {
    if (!routeMs) {
      routeMs = double(timer.nsecsElapsed()) / 1e6;
      const tPassDataRec* route = statistics->current;
      std::printf("[ bench ] Route pass %.0f ms: %.1f%% routed, %u vias\n", routeMs, GetResolution(*this, *route),
                  unsigned(route->vias));
      std::fflush(stdout);
    }
    return cAutoMain::OptimizePass(position);
  }
  QElapsedTimer timer;
  // Zero also means that nothing has been reported yet, so later optimizing passes print no second
  // line.
  double routeMs = 0;
};

} // namespace

// The Route pass and the first optimizing pass of a classic job on the seeded board at
// 25 mil, beside painting the matrix of the same board once. KELVO_AR_BENCH_FRESH_INDEX=1
// fills the rip-up's blocker index for every search, as a reference run.
TEST(ArPassesBenchmark, DISABLED_RouteAndFirstOptimizingPassOfTheSeededBoard)
{
  tArSeededBoard seeded;
  ASSERT_TRUE(seeded.loaded.Board()) << seeded.loaded.report.toStdString();
  cArBenchJob job(0);
  // qEnvironmentVariableIntValue gives 0 for an unset or non-numeric variable, so the index is
  // kept by default and any other integer turns that off.
  job.keepBlockerIndex = qEnvironmentVariableIntValue("KELVO_AR_BENCH_FRESH_INDEX") == 0;
  QTemporaryDir dir;
  ASSERT_TRUE(ArPrepareSeededJob(seeded, job, dir, [&](tArPassList& passes) {
    // The result is dereferenced unchecked, so the pass list must contain pass 2.
    FindPass(passes, 2)->Active = 0;
    job.AddPass(passes, 4);
  }));
  ASSERT_TRUE(ArAllocJobMatrix(job));
  job.SelectNetClass(0);
  const double build = BestOf(3, [&] { BuildMatrix(job, *job.layout); });
  std::printf("[ bench ] BuildMatrix %.1f ms\n", build);
  std::fflush(stdout);
  // The matrix and net class were set up just for the BuildMatrix measurement. Both are dropped so
  // that JobLoop does not start with them.
  job.matrix.FreeMatrix();
  job.ResetNetClass();

  job.timer.start();
  ASSERT_TRUE(JobLoop(job));
  const double passes = double(job.timer.nsecsElapsed()) / 1e6;
  const tPassDataRec* route = job.statistics->first;
  const tPassDataRec* optimize = job.statistics->current;
  ASSERT_TRUE(route && optimize);
  std::printf("[ bench ] seeded 2000-element board at 25 mil, %u connections: Route and Optimize1 %.0f ms "
              "(%.1f x BuildMatrix %.1f ms); after %s %.1f%% routed, %u vias; after %s %.1f%% routed, %u vias\n",
              job.statistics->connections, passes, passes / build, build, route->name, GetResolution(job, *route),
              unsigned(route->vias), optimize->name, GetResolution(job, *optimize), unsigned(optimize->vias));
}

// The rip-up probe over the painted seeded board: from a few free cells through the
// whole routing area to scattered targets, asked for its first meeting points, on its
// own lists and on the job's queue in the same run (same answers and cells asserted).
TEST(ArRipupProbeBenchmark, DISABLED_ProbesOverTheSeededBoardOnItsListsAgainstTheJobsQueue)
{
  tArSeededBoard seeded;
  ASSERT_TRUE(seeded.loaded.Board()) << seeded.loaded.report.toStdString();
  cAutoMain job(0);
  QTemporaryDir dir;
  ASSERT_TRUE(ArPrepareSeededMatrix(seeded, job, dir));
  BuildMatrix(job, *job.layout);
  cArMatrix& m = job.matrix;
  // The Route pass routes on every layer.
  for (int l = 0; l < 16; ++l)
    m.SetLayerFlag(l, true);
  // Probing changes cells, so this copy of the painted matrix is written back before every probe.
  const std::vector<uint8_t> painted(m.CellData(), m.CellData() + m.SizeInBytes());
  // A fixed seed makes every run draw the same cells.
  std::mt19937 random(7);
  // Draws until the low four bits of the cell are zero, so the board needs at least one such cell.
  // With MaxX() at 100, random() % 99 gives 0 to 98 and x runs from 1 to 99, which leaves out the
  // outermost columns; y works likewise.
  auto freeCell = [&](int& x, int& y, int& l) {
    do {
      x = 1 + int(random() % unsigned(m.MaxX() - 1));
      y = 1 + int(random() % unsigned(m.MaxY() - 1));
      l = int(random() % unsigned(m.Layers()));
    } while ((m.GetCell(x, y, l) & 0x0F) != 0);
  };
  struct tProbeStart {
    std::vector<std::array<int, 3>> seeds, targets;
  };
  // The starts are drawn once, ahead of the mode loop, so both modes probe the same cells. Drawing
  // marks nothing, so a cell can come up twice.
  std::vector<tProbeStart> starts(6);
  for (tProbeStart& start : starts) {
    for (int k = 0; k < 4; ++k) {
      std::array<int, 3> c{};
      freeCell(c[0], c[1], c[2]);
      start.seeds.push_back(c);
    }
    for (int k = 0; k < 40; ++k) {
      std::array<int, 3> c{};
      freeCell(c[0], c[1], c[2]);
      start.targets.push_back(c);
    }
  }
  // Index 0 holds the run on the job's queue, index 1 the run on the probe's own lists.
  double ms[2] = {0, 0};
  long long expansions[2] = {0, 0};
  std::vector<std::vector<int>> answers[2];
  std::vector<uint8_t> cells[2];
  for (int ownLists = 0; ownLists < 2; ++ownLists)
    for (const tProbeStart& start : starts) {
      for (int y = 0; y <= m.MaxY(); ++y)
        for (int x = 0; x <= m.MaxX(); ++x)
          for (int l = 0; l < m.Layers(); ++l)
            m.SetCell(x, y, l, painted[m.CellAddress(x, y, l)]);
      for (const std::array<int, 3>& t : start.targets)
        m.SetCellState(t[0], t[1], t[2], kArTerminal);
      job.NewSearchSet();
      // Seeds are written after the targets, so a cell drawn as both ends up as a seed.
      for (const std::array<int, 3>& s : start.seeds) {
        m.SetCellState(s[0], s[1], s[2], 1);
        ASSERT_TRUE(QueueSeed(job, s[0], s[1], s[2]));
      }
      // The budget is off during the probe and on again afterwards; its count is still read below
      // as the number of elements queued.
      job.searchBudget.enabled = 0;
      std::vector<int> found;
      QElapsedTimer clock;
      clock.start();
      {
        // The inner braces destroy the probe before the clock is read and the cells are copied, so
        // its teardown counts in the time and shows in the comparison.
        cArRipupProbe probe(job, ownLists != 0);
        ASSERT_EQ(probe.Active(), ownLists != 0);
        // The first call passes 0 as the last argument and later ones 1. Any result other than 1
        // ends the probe but is recorded too, so found holds 5 to 80 numbers.
        for (int call = 0; call < 16; ++call) {
          int x = 0, y = 0, layer = 0, direction = 0;
          const int result = probe.Search(-1, -1, m.MaxX() + 1, m.MaxY() + 1, x, y, layer, direction, call ? 1 : 0);
          found.insert(found.end(), {result, x, y, layer, direction});
          if (result != 1)
            break;
        }
      }
      ms[ownLists] += double(clock.nsecsElapsed()) / 1e6;
      expansions[ownLists] += job.searchBudget.count;
      job.searchBudget.enabled = 1;
      answers[ownLists].push_back(found);
      // Keeps the whole matrix as each probe left it, so a difference in visited cells shows even
      // when the meeting points agree.
      cells[ownLists].insert(cells[ownLists].end(), m.CellData(), m.CellData() + m.SizeInBytes());
    }
  EXPECT_EQ(answers[1], answers[0]);
  // Comparing inside EXPECT_TRUE keeps gtest from printing the byte vectors on a mismatch.
  EXPECT_TRUE(cells[1] == cells[0]);
  EXPECT_EQ(expansions[1], expansions[0]);
  std::printf("[ bench ] rip-up probe over the seeded board (%d x %d cells, %d layers), %zu probes, %lld elements "
              "queued: job's queue %.1f ms, own lists %.1f ms (%.2f x)\n",
              m.MaxX() + 1, m.MaxY() + 1, m.Layers(), starts.size(), expansions[0], ms[0], ms[1],
              ms[0] > 0 ? ms[1] / ms[0] : 0.0);
}

// The rip-up's blocker index over the seeded board as the Route pass uses it: rounds of
// a few searches over an unchanged layout, then a short new track, with the index
// filled for every search and kept between them, in the same run (the same answers at
// scattered cells asserted).
TEST(ArBlockerIndexBenchmark, DISABLED_SearchesOverTheSeededBoardWithTheIndexKeptAgainstFilledForEach)
{
  tArSeededBoard seeded;
  ASSERT_TRUE(seeded.loaded.Board()) << seeded.loaded.report.toStdString();
  cAutoMain job(0);
  QTemporaryDir dir;
  ASSERT_TRUE(ArPrepareSeededMatrix(seeded, job, dir));
  std::vector<tSignal*> signalList;
  // Signals without a segment are left out because the rounds below dereference signal.segments.
  for (tSignal* s = job.layout->signalList; s; s = s->next)
    if (s->segments)
      signalList.push_back(s);
  ASSERT_FALSE(signalList.empty());
  const cArMatrix& m = job.matrix;
  const double grid = job.WorkingRecord().RoutingGrid;
  constexpr int kRounds = 30, kSearches = 4, kCells = 4000;
  double ms[2] = {0, 0};
  std::vector<int> answers[2];
  for (int keep = 0; keep < 2; ++keep) {
    // Reseeding per mode replays the same signals, tracks and test cells.
    std::mt19937 random(11);
    job.keepBlockerIndex = keep != 0;
    std::vector<tWire*> added;
    for (int round = 0; round < kRounds; ++round) {
      tSignal& signal = *signalList[random() % signalList.size()];
      // Turns a random cell index into a board coordinate: adding 0.5 before truncating rounds to
      // the nearest unit, then the origin is subtracted. With a grid of 12.5, cell 3 gives 37.5,
      // then 38, less the origin.
      const auto centre = [&](unsigned cells, int32_t origin) {
        return int32_t(std::trunc(double(random() % cells) * grid + 0.5)) - origin;
      };
      const int32_t x = centre(unsigned(m.MaxX()), job.GridOriginX());
      const int32_t y = centre(unsigned(m.MaxY()), job.GridOriginY());
      added.push_back(AddWire(job, *signal.segments, x, y, x + int32_t(8 * grid), y, job.classWireWidth, 0, false));
      for (int search = 0; search < kSearches; ++search) {
        QElapsedTimer clock;
        clock.start();
        // The clock covers just the construction of the index. The scope then stays alive while
        // the cells are tested.
        cArBlockerIndexScope index(job);
        ms[keep] += double(clock.nsecsElapsed()) / 1e6;
        for (int k = 0; k < kCells; ++k) {
          tSignal* s = nullptr;
          tSegment* g = nullptr;
          const int cx = int(random() % unsigned(m.MaxX() + 1)), cy = int(random() % unsigned(m.MaxY() + 1));
          // Two numbers are stored per cell, the answer and the blocking signal's number or -1.
          // That makes 30 x 4 x 4000 x 2 = 960,000 per mode.
          answers[keep].push_back(TestCellBlocker(job, cx, cy, int(random() % 2), nullptr, k % 2 != 0, s, g));
          answers[keep].push_back(s ? s->number : -1);
        }
      }
    }
    // Takes the added tracks out again so that the second mode starts from the same layout. They
    // were added to a signal's first segment, so those wire lists are searched.
    for (tWire* wire : added)
      for (tSignal* s : signalList)
        for (tWire** link = &s->segments->wires; *link; link = &(*link)->next)
          if (*link == wire) {
            *link = wire->next;
            std::free(wire);
            break;
          }
  }
  EXPECT_EQ(answers[1], answers[0]);
  int fills = 0, partFills = 0, reuses = 0;
  ArKeptBlockerIndexCounts(job, fills, partFills, reuses);
  std::printf("[ bench ] blocker index over the seeded board, %d rounds of a new track and %d searches: filled for "
              "each %.1f ms, kept %.1f ms (%.3f x; %d full and %d partial fillings, %d taken as they were)\n",
              kRounds, kSearches, ms[0], ms[1], ms[0] > 0 ? ms[1] / ms[0] : 0.0, fills, partFills, reuses);
}
