/*
 * Times the cost-driven maze search against a plain flood on one random two-layer board and prints
 * both results per connection. The board is filled with obstacles first, and 2,000 short
 * connections are then drawn between cells that are still free. Each connection is seeded,
 * searched, counted and wiped again, so the flood that follows meets the board as it was before
 * the first search. Both methods use the same window around a connection, which makes their times
 * and cell counts comparable.
 */
#include "autorouter/armain.h"
#include "autorouter/arwave.h"
#include "checks/dfvias.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// Source and target cell of one connection; both ends lie on layer 0.
struct tBenchConnection {
  int sx, sy, tx, ty;
};

// A plain breadth-first flood over the same cells: four planar steps and a layer change
// wherever no via is blocked, no costs. What the cost rules add is measured against it.
int BreadthFirst(const cArMatrix& matrix, const tBenchConnection& c, int x1, int y1, int x2, int y2,
                 std::vector<uint8_t>& seen, std::vector<int32_t>& queue, int& expanded)
{
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  seen.assign(size_t(w) * size_t(h) * 2, 0);
  queue.clear();
  // Packs a window cell into one number that the loop below unpacks again. With w = 10, offsets x
  // 3 and y 2 on layer 1 give (2 * 10 + 3) * 2 + 1 = 47; back again, 47 % 2 = 1, 23 % 10 = 3 and
  // 23 / 10 = 2.
  auto index = [&](int x, int y, int l) { return ((y - y1) * w + (x - x1)) * 2 + l; };
  queue.push_back(index(c.sx, c.sy, 0));
  seen[size_t(index(c.sx, c.sy, 0))] = 1;
  // Nothing is erased from the queue; head walks along it while cells are appended. A cell is
  // marked as seen when queued, not when taken, so it enters once at most.
  for (size_t head = 0; head < queue.size(); ++head) {
    const int i = queue[head];
    const int l = i % 2, x = (i / 2) % w + x1, y = (i / 2) / w + y1;
    ++expanded;
    if (x == c.tx && y == c.ty)
      return 1;
    const int next[5][3] = {{x - 1, y, l}, {x + 1, y, l}, {x, y - 1, l}, {x, y + 1, l}, {x, y, 1 - l}};
    for (int k = 0; k < 5; ++k) {
      const int nx = next[k][0], ny = next[k][1], nl = next[k][2];
      if (nx < x1 || nx > x2 || ny < y1 || ny > y2)
        continue;
      const uint8_t state = matrix.GetCell(nx, ny, nl);
      if (k == 4 && (state & kArViaCount))
        continue;
      if ((state & 0x0F) != 0 && (state & 0x0F) != kArTerminal)
        continue;
      const int j = index(nx, ny, nl);
      if (!seen[size_t(j)]) {
        seen[size_t(j)] = 1;
        queue.push_back(j);
      }
    }
  }
  return 0;
}

} // namespace

// The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests are asked for on the
// command line.
TEST(ArWaveBenchmark, DISABLED_MazeSearchAgainstABreadthFirstFlood)
{
  constexpr int kCells = 1000;
  cAutoMain job(0);
  tArPassParams& w = job.WorkingRecord();
  w.RoutingGrid = 406400;
  job.CheckRoutingGrid(w);
  job.SetLastRouterLayer(1);
  ASSERT_TRUE(job.matrix.AllocMatrix(kCells - 6, kCells - 6, 1));
  job.matrix.SetLayerFlag(0, true);
  job.matrix.SetLayerFlag(1, true);
  w.PrefDir[0] = 10;
  w.PrefDir[1] = 8;
  w.cfVia = 50;
  w.cfNonPref = 5;
  w.cfChangeDir = 2;
  w.cfOrthStep = 10;
  w.cfDiagStep = 14;
  w.mnVias = 20;
  w.mnSegments = 200;
  w.mnExtdSteps = 5;
  InitViaSpanTable(job.ViaSpanTable());
  AddViaSpan(job.ViaSpanTable(), MakeViaSpan(0, 1), false);
  job.SetSearchBudgetForGrid(kCells, kCells, 2);

  std::mt19937 random(2000);
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // 2,000 obstacles: copper on one layer, vias blocked on both.
  for (int i = 0; i < 2000; ++i) {
    const int x = uniform(5, kCells - 20), y = uniform(5, kCells - 20), l = uniform(0, 1);
    const int dx = uniform(1, 12), dy = uniform(1, 12);
    for (int cy = y; cy < y + dy; ++cy)
      for (int cx = x; cx < x + dx; ++cx) {
        // The bits are OR-ed in, so overlapping obstacles leave 0x11 or 0x10 in a cell instead of
        // adding up.
        job.matrix.SetCell(cx, cy, l, uint8_t(job.matrix.GetCell(cx, cy, l) | 0x11));
        job.matrix.SetCell(cx, cy, 1 - l, uint8_t(job.matrix.GetCell(cx, cy, 1 - l) | 0x10));
      }
  }
  std::vector<tBenchConnection> connections;
  while (connections.size() < 2000) {
    tBenchConnection c{uniform(70, kCells - 70), uniform(70, kCells - 70), 0, 0};
    c.tx = c.sx + uniform(-60, 60);
    c.ty = c.sy + uniform(-60, 60);
    // A byte of 0 also rules out cells with a blocked via. That is why writing 0 to both ends
    // after a search gives back exactly what stood there.
    if (job.matrix.GetCell(c.sx, c.sy, 0) == 0 && job.matrix.GetCell(c.tx, c.ty, 0) == 0 &&
        (c.sx != c.tx || c.sy != c.ty))
      connections.push_back(c);
  }
  auto window = [&](const tBenchConnection& c, int& x1, int& y1, int& x2, int& y2) {
    x1 = std::max(0, std::min(c.sx, c.tx) - 15);
    y1 = std::max(0, std::min(c.sy, c.ty) - 15);
    x2 = std::min(job.matrix.MaxX(), std::max(c.sx, c.tx) + 15);
    y2 = std::min(job.matrix.MaxY(), std::max(c.sy, c.ty) + 15);
  };

  using tClock = std::chrono::steady_clock;
  long long mazeExpanded = 0;
  int mazeFound = 0;
  const auto mazeStart = tClock::now();
  for (const tBenchConnection& c : connections) {
    int x1, y1, x2, y2;
    window(c, x1, y1, x2, y2);
    job.NewSearchSet(true);
    job.matrix.SetCell(c.sx, c.sy, 0, 1);
    job.matrix.SetCell(c.tx, c.ty, 0, kArTerminal);
    QueueSeed(job, c.sx, c.sy, 0);
    int x, y, layer, direction;
    // The comparison binds before +=, so a result of 0 or -1 adds nothing.
    mazeFound += MazeSearch(job, x1, y1, x2, y2, x, y, layer, direction) == 1;
    for (int l = 0; l < 2; ++l)
      for (int cy = y1; cy <= y2; ++cy)
        for (int cx = x1; cx <= x2; ++cx)
          mazeExpanded += (job.matrix.GetCell(cx, cy, l) & 0x0F) > kArTerminal;
    job.matrix.ClearWaveStates(x1, y1, x2, y2);
    job.matrix.SetCell(c.sx, c.sy, 0, 0);
    job.matrix.SetCell(c.tx, c.ty, 0, 0);
  }
  job.FreeSearchSet();
  const double mazeSeconds = std::chrono::duration<double>(tClock::now() - mazeStart).count();

  std::vector<uint8_t> seen;
  std::vector<int32_t> queue;
  // An int is wide enough: a window has at most 60 + 30 + 1 = 91 cells a side, so 2,000 floods
  // expand no more than 2,000 * 91 * 91 * 2, about 33 million cells.
  int floodExpanded = 0, floodFound = 0;
  const auto floodStart = tClock::now();
  for (const tBenchConnection& c : connections) {
    int x1, y1, x2, y2;
    window(c, x1, y1, x2, y2);
    floodFound += BreadthFirst(job.matrix, c, x1, y1, x2, y2, seen, queue, floodExpanded);
  }
  const double floodSeconds = std::chrono::duration<double>(tClock::now() - floodStart).count();

  // The one check on the outcome: over 95 percent of the connections must be found. Times are
  // printed but not judged, as they depend on the machine.
  EXPECT_GT(mazeFound, 1900);
  std::printf("maze search: %d of %zu connections found, %.1f us and %.0f visited cells per search\n",
              mazeFound, connections.size(), 1e6 * mazeSeconds / connections.size(),
              double(mazeExpanded) / connections.size());
  std::printf("breadth-first flood: %d found, %.1f us and %.0f expanded cells per search\n", floodFound,
              1e6 * floodSeconds / connections.size(), double(floodExpanded) / connections.size());
  std::printf("maze search / breadth-first flood: time %.2f x, cells %.2f x\n", mazeSeconds / floodSeconds,
              double(mazeExpanded) / floodExpanded);
}
