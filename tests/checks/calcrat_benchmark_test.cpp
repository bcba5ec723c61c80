/*
 * Times CalculateRatsnest over a whole generated board and sets it beside a plain reference. The
 * reference takes its points from CollectSignalPoints, on layers 1 to 16 and the unrouted layer,
 * and runs first, before the calculation adds airwires to the board. The number of airwires must
 * equal the reference's tree edges; the times, their ratio and a hash of the airwires are only
 * printed. The DISABLED_ prefix keeps the test out of ordinary runs.
 */
#include "checks/calcrat.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/layerset.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "message_answers.h"
#include "seeded_board.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Keeps the order of the board's list, which also fixes the order in which the benchmark hashes
// the airwires.
std::vector<oSignal*> SignalsOf(const oBoard* board)
{
  std::vector<oSignal*> signalList;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* entry = it.Current(); it.Next())
    if (oSignal* signal = entry->ToSignal())
      signalList.push_back(signal);
  return signalList;
}

// The reference: the islands' points as the calculation collects them, joined by a
// plain Prim tree in doubles, an island's distance being that of its nearest pair of
// points. The number of tree edges.
int PrimEdges(const std::vector<oSignal*>& signalList)
{
  cLayerSet layers;
  layers.InsertRange(1, 16);
  layers.Insert(WireKinds::UnroutedLayer);
  int edges = 0;
  tRatsnestData record;
  for (oSignal* signal : signalList) {
    // False means the signal needs no airwire, as when it is a single island; it then adds no
    // edge.
    if (!CollectSignalPoints(record, signal, layers))
      continue;
    std::vector<std::vector<const tRatsnestPoint*>> islands;
    // A new island starts whenever the group differs from that of the point before, so the points
    // of a group must stand next to each other in the record.
    for (const tRatsnestPoint& point : record.Points()) {
      if (islands.empty() || islands.back().front()->group != point.group)
        islands.emplace_back();
      islands.back().push_back(&point);
    }
    const std::size_t n = islands.size();
    // best[i] is the shortest distance from island i to the tree so far. Only the island added
    // last can shorten it, so each step measures against that one alone, over all pairs of points.
    std::vector<double> best(n, std::numeric_limits<double>::infinity());
    std::vector<bool> inTree(n, false);
    std::size_t last = 0;
    inTree[0] = true;
    for (std::size_t step = 1; step < n; ++step) {
      std::size_t next = n;
      for (std::size_t i = 0; i < n; ++i) {
        if (inTree[i])
          continue;
        for (const tRatsnestPoint* p : islands[i])
          for (const tRatsnestPoint* q : islands[last])
            best[i] = std::min(best[i], std::hypot(double(p->x) - q->x, double(p->y) - q->y));
        if (next == n || best[i] < best[next])
          next = i;
      }
      inTree[next] = true;
      last = next;
      ++edges;
    }
  }
  return edges;
}

}  // namespace

// The airwires of the seeded board of 2,000 elements with a ground and two supplies of
// several hundred pads each, beside a plain Prim tree over the same island points.
TEST(Airwires, DISABLED_RatsnestBenchmark)
{
  cMessageAnswers answers;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("seeded.brd"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeSeededBoardText(1, 2000, 8, true).toUtf8());
  }
  std::unique_ptr<oDrawing> drawing(LoadDrawingFile(path, cFileLocation(path), false, true));
  ASSERT_TRUE(drawing);
  cDrawWindow window;
  window.SetDrawing(drawing.get());
  oBoard* board = drawing->GetBoard();
  const std::vector<oSignal*> signalList = SignalsOf(board);

  QElapsedTimer timer;
  timer.start();
  const int referenceEdges = PrimEdges(signalList);
  const qint64 referenceMs = timer.elapsed();

  timer.restart();
  // The undo step is opened and closed inside the timed span, so its cost counts towards the
  // calculation.
  drawing->BeginUndoStep(QStringLiteral("ratsnest"));
  const uint32_t made = CalculateRatsnest(board, nullptr, nullptr);
  drawing->EndUndoStep();
  const qint64 ratsnestMs = timer.elapsed();

  uint64_t hash = 1469598103934665603ull;
  int airwires = 0;
  std::size_t largest = 0;
  for (const oSignal* signal : signalList) {
    std::size_t children = 0;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      ++children;
      const oWire* wire = child->ToWire();
      if (!wire || !wire->IsAirWire())
        continue;
      ++airwires;
      // Mixes in the coordinates byte by byte, lowest first. Order matters: the same airwires
      // listed differently, or with their ends swapped, generally print another hash.
      for (int32_t value : {wire->x1, wire->y1, wire->x2, wire->y2})
        for (int shift = 0; shift < 32; shift += 8) {
          hash ^= uint8_t(uint32_t(value) >> shift);
          hash *= 1099511628211ull;
        }
    }
    largest = std::max(largest, children);
  }
  EXPECT_EQ(int(made), airwires);
  // Counts are compared, not lengths: n islands take n - 1 edges in either tree, 3 for 4 islands.
  EXPECT_EQ(referenceEdges, airwires);
  std::printf("seeded board of 2000 elements with supplies: %zu signals, the largest with %zu objects\n"
              "CalculateRatsnest of all signals %lld ms: %d airwires, hash %016llx\n"
              "plain Prim tree in doubles over the same island points %lld ms: %d edges; ratio %.2f\n",
              signalList.size(), largest, static_cast<long long>(ratsnestMs), airwires,
              static_cast<unsigned long long>(hash), static_cast<long long>(referenceMs), referenceEdges,
              double(ratsnestMs) / double(std::max<qint64>(referenceMs, 1)));
}
