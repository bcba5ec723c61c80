// Route steps along airwires of a seeded board, each tentative step undone by the next,
// in the modes "Walkaround Obstacles" and "Push Obstacles": the glossing of the walks and
// of the pushed tracks keeps what it found while it glosses, and the board must go
// exactly as it goes when every question is searched afresh, step by step. The router's
// time budgets count work here, not the machine's speed.
#include "route_board.h"
#include "route_driver.h"
#include "work_clock.h"

#include "model/o_board.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "routing/anypolymap.h"
#include "routing/glosser.h"

#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace GlosserRouteStepsTest {

using RouteBoard::SignalWiresText;
using RouteBoard::tFreshPolygonMap;
using RouteBoard::tRouteBoard;
using RouteDriver::tRouteDriver;
using WorkClock::tWorkClock;

using GlossingOfRouteSteps = tFreshPolygonMap;

struct tStepRun {
  // The board's wires after each step, and whether it was accepted.
  std::vector<QString> wires;
  std::vector<bool> accepted;
};

tStepRun RouteAlongAirWires(const QByteArray& text, int mode, bool keepAnswers)
{
  const tWorkClock clock;
  oAnyPolyMap::Instance().Clear();
  tRouteBoard board(text);
  board.drawing()->GetSettings().wireBend = 1;
  board.drawing()->GetSettings().obstacleMode = mode;
  board.Type(QStringLiteral("RATSNEST;"));
  std::vector<std::pair<oSignal*, std::pair<tPoint, tPoint>>> airWires;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (const oWire* wire = object->ToWire(); wire && wire->IsAirWire() && airWires.size() < 8 &&
                                                 std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1) >=
                                                     EditBoard::Mm(3)) {
        airWires.push_back({item->ToSignal(), {wire->OneEnd(), wire->OtherEnd()}});
        break;
      }
  GlossingEngine& engine = GlossingEngine::Instance();
  engine.AllowSearchMemo(keepAnswers);
  tStepRun run;
  for (const auto& [signal, ends] : airWires) {
    tRouteDriver driver(board, signal, ends.first, 1, EditBoard::Mm(0.254));
    constexpr int Steps = 15;
    for (int k = 1; k <= Steps; ++k) {
      const tPoint cursor(ends.first.x + int32_t(int64_t(ends.second.x - ends.first.x) * k / Steps),
                          ends.first.y + int32_t(int64_t(ends.second.y - ends.first.y) * k / Steps));
      run.accepted.push_back(driver.Tentative(cursor).accepted);
      run.wires.push_back(SignalWiresText(board));
    }
  }
  engine.AllowSearchMemo(true);
  oAnyPolyMap::Instance().Clear();
  return run;
}

TEST_F(GlossingOfRouteSteps, KeptAnswersRouteAsFreshSearchesDo)
{
  const QByteArray text = MakeSeededBoardText(4, 300, 2).toUtf8();
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const tStepRun fresh = RouteAlongAirWires(text, mode, false);
    const tStepRun kept = RouteAlongAirWires(text, mode, true);
    ASSERT_EQ(kept.wires.size(), fresh.wires.size());
    EXPECT_EQ(kept.accepted, fresh.accepted);
    for (size_t i = 0; i < fresh.wires.size(); ++i)
      if (kept.wires[i] != fresh.wires[i]) {
        ADD_FAILURE() << "the wires differ after step " << i;
        break;
      }
    EXPECT_NE(std::count(fresh.accepted.begin(), fresh.accepted.end(), true), 0) << "steps are taken";
    EXPECT_NE(fresh.wires.front(), fresh.wires.back()) << "the steps route";
  }
}

} // namespace GlosserRouteStepsTest
