// The speed of the route tool utilities on the seeded board of 2,000 elements: the
// flood from the first object of every signal and the route start at 10,000 seeded
// points, beside a plain breadth-first search over a hash map of the signals' wire
// ends measured in the same run.
#include "route_board.h"

#include "model/o_board.h"
#include "model/o_signal.h"
#include "routing/anypolymap.h"
#include "routing/routetoolutils.h"

#include "seeded_board.h"

#include <QElapsedTimer>
#include <QHash>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <vector>

namespace RouteToolUtilsBenchmark {

using namespace RouteBoard;

uint64_t Mix(uint64_t hash, uint64_t value)
{
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The wires of a signal joined where their ends meet on one layer, searched breadth
// first from the first wire: the least a flood over the copper must do.
size_t PlainSearch(const oSignal* signal)
{
  std::vector<const oWire*> wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire(); wire && !wire->IsAirWire())
      wires.push_back(wire);
  if (wires.empty())
    return 0;
  QHash<quint64, std::vector<int>> ends;
  const auto key = [](int32_t x, int32_t y, int layer) {
    return (quint64(uint32_t(x)) << 32 ^ quint64(uint32_t(y)) * 31) ^ quint64(layer) << 56;
  };
  for (int i = 0; i < int(wires.size()); ++i) {
    ends[key(wires[i]->x1, wires[i]->y1, wires[i]->layer)].push_back(i);
    ends[key(wires[i]->x2, wires[i]->y2, wires[i]->layer)].push_back(i);
  }
  std::vector<bool> seen(wires.size(), false);
  std::deque<int> queue{0};
  seen[0] = true;
  size_t reached = 0;
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    ++reached;
    for (const quint64 end : {key(wires[at]->x1, wires[at]->y1, wires[at]->layer),
                              key(wires[at]->x2, wires[at]->y2, wires[at]->layer)})
      for (const int next : ends.value(end))
        if (!seen[next]) {
          seen[next] = true;
          queue.push_back(next);
        }
  }
  return reached;
}

TEST(RouteToolUtilsBenchmark, DISABLED_SeededBoardWalksAndRouteStarts)
{
  oAnyPolyMap::Instance().Clear();
  tRouteBoard b(MakeSeededBoardText(1, 2000, 8).toUtf8());
  ASSERT_TRUE(b.board());
  std::vector<oSignal*> allSignals;
  for (cObjectListIterator it(const_cast<cObjectList&>(b.board()->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (oSignal* signal = entry->ToSignal())
      allSignals.push_back(signal);

  QElapsedTimer timer;
  timer.start();
  size_t flooded = 0;
  uint64_t floodHash = 1469598103934665603ull;
  for (oSignal* signal : allSignals) {
    cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren()));
    oAny* first = it.Current();
    if (!first)
      continue;
    tObjectList out;
    CollectConnected({first}, 19, out);
    flooded += out.size();
    floodHash = Mix(floodHash, out.size());
  }
  const qint64 floodNs = timer.nsecsElapsed();

  timer.restart();
  size_t searched = 0;
  for (const oSignal* signal : allSignals)
    searched += PlainSearch(signal);
  const qint64 plainNs = timer.nsecsElapsed();

  // Points spread over the board's extent by a fixed linear congruential sequence.
  const cBox box = b.board()->GetBoundingBox();
  uint64_t state = 12345;
  const auto next = [&state](int32_t low, int32_t high) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return low + int32_t((state >> 33) % uint64_t(int64_t(high) - low + 1));
  };
  timer.restart();
  size_t starts = 0;
  uint64_t startHash = 1469598103934665603ull;
  for (int i = 0; i < 10000; ++i) {
    const tPoint point(next(box.left, box.right), next(box.bottom, box.top));
    if (oAny* found = FindRouteStart(b.drawing(), point, nullptr)) {
      ++starts;
      const tPoint at = GetFirstEnd(found);
      startHash = Mix(Mix(startHash, uint32_t(at.x)), uint32_t(at.y));
    }
  }
  const qint64 startNs = timer.nsecsElapsed();

  std::printf("CollectConnected over %zu signals: %.2f ms, %zu objects, hash %016llx\n", allSignals.size(),
              floodNs / 1e6, flooded, static_cast<unsigned long long>(floodHash));
  std::printf("plain breadth-first search over wire ends: %.2f ms, %zu wires; ratio %.2f\n", plainNs / 1e6,
              searched, plainNs > 0 ? double(floodNs) / double(plainNs) : 0.0);
  std::printf("FindRouteStart at 10000 points: %.2f ms, %zu found, hash %016llx\n", startNs / 1e6, starts,
              static_cast<unsigned long long>(startHash));
  EXPECT_GT(flooded, 0u);
  EXPECT_GT(starts, 0u);
  EXPECT_TRUE(b.Marked(ofVisited).isEmpty());
  oAnyPolyMap::Instance().Clear();
}

} // namespace RouteToolUtilsBenchmark
