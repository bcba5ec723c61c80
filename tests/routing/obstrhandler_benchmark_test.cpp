// The speed of the obstruction handler on the seeded board of 2,000 elements, written
// as a board file and read back: for 40 airwires whose start is free, a route command
// begins at the airwire's first end (a new handler and its obstruction layer) and the
// cursor moves in 50 steps along the airwire, each tentative step undoing the one
// before; in the modes "Walkaround Obstacles" and "Push Obstacles". Printed beside the
// board's load: each layer build, the median and worst time of a step, the accepted
// share and a hash of the wires the routes end with.
#include "route_board.h"
#include "route_driver.h"

#include "model/o_board.h"
#include "model/o_signal.h"
#include "routing/anypolymap.h"

#include "seeded_board.h"

#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace ObstrHandlerBenchmark {

using RouteBoard::tRouteBoard;
using RouteDriver::tRouteDriver;

struct tAirWire {
  oSignal* signal;
  tPoint from, to;
};

// The first airwires of at least 3 mm in signal order whose first end is free on the
// top layer.
std::vector<tAirWire> PickAirWires(tRouteBoard& board, size_t count)
{
  std::vector<tAirWire> picked;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next()) {
    oSignal* signal = item->ToSignal();
    for (cObjectListIterator child(const_cast<cObjectList&>(signal->GetChildren())); oAny* object = child.Current();
         child.Next()) {
      const oWire* wire = object->ToWire();
      if (!wire || !wire->IsAirWire() ||
          std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1) < EditBoard::Mm(3))
        continue;
      cObstructionHandler probe;
      probe.SetRoutingLayer(signal, 1, EditBoard::Mm(0.254));
      if (!probe.IsPointFree(wire->OneEnd()))
        continue;
      picked.push_back({signal, wire->OneEnd(), wire->OtherEnd()});
      break;
    }
    if (picked.size() == count)
      break;
  }
  return picked;
}

double Median(std::vector<double> values)
{
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TEST(ObstrHandlerBenchmark, DISABLED_SeededBoardRouteStepsInBothModes)
{
  constexpr int Steps = 50;
  const QByteArray text = MakeSeededBoardText(1, 2000, 8).toUtf8();
  for (int mode : {1, 2}) {
    oAnyPolyMap::Instance().Clear();
    QElapsedTimer timer;
    timer.start();
    auto board = std::make_unique<tRouteBoard>(text);
    const double loadMs = timer.nsecsElapsed() / 1e6;
    ASSERT_TRUE(board->board());
    board->drawing()->GetSettings().wireBend = 1;
    board->drawing()->GetSettings().obstacleMode = mode;
    board->Type(QStringLiteral("RATSNEST;"));
    const std::vector<tAirWire> airWires = PickAirWires(*board, 40);
    ASSERT_EQ(airWires.size(), 40u);
    std::vector<double> layerMs, stepMs;
    int accepted = 0;
    QElapsedTimer total;
    total.start();
    for (const tAirWire& airWire : airWires) {
      timer.restart();
      tRouteDriver driver(*board, airWire.signal, airWire.from, 1, EditBoard::Mm(0.254));
      layerMs.push_back(timer.nsecsElapsed() / 1e6);
      for (int k = 1; k <= Steps; ++k) {
        const tPoint cursor(airWire.from.x + int32_t(int64_t(airWire.to.x - airWire.from.x) * k / Steps),
                            airWire.from.y + int32_t(int64_t(airWire.to.y - airWire.from.y) * k / Steps));
        timer.restart();
        accepted += driver.Tentative(cursor).accepted;
        stepMs.push_back(timer.nsecsElapsed() / 1e6);
      }
      std::printf("mode %d: %zu steps, %.1f s\n", mode, stepMs.size(), total.nsecsElapsed() / 1e9);
      std::fflush(stdout);
    }
    const double median = Median(stepMs);
    const double worst = *std::max_element(stepMs.begin(), stepMs.end());
    std::printf("mode %d: load %.1f ms; layer builds median %.2f ms, worst %.2f ms; %zu steps median %.2f ms "
                "(%.4f of the load), worst %.2f ms (%.4f of the load); accepted %.1f%%; wires %016llx\n",
                mode, loadMs, Median(layerMs), *std::max_element(layerMs.begin(), layerMs.end()), stepMs.size(),
                median, median / loadMs, worst, worst / loadMs,
                100.0 * accepted / double(stepMs.size()), static_cast<unsigned long long>(HashText(RouteBoard::SignalWiresText(*board))));
    board.reset();
  }
  oAnyPolyMap::Instance().Clear();
}

} // namespace ObstrHandlerBenchmark
