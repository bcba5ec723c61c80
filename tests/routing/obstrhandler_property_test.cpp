// A seeded run of 300 route steps on a board of 40 seeded elements: random cursor
// points near the route's end, layer changes with vias, width changes, both obstacle
// modes and both ways the commands call the handler. After every accepted step the
// design rule check finds nothing the board did not have, no other signal changes its
// islands, the routed one never gains one, and no mark of the push is left; a refused
// step leaves the file as it was, and undo gives every step's file back.
#include "obstruction_board.h"
#include "route_checks.h"
#include "route_driver.h"

#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_signal.h"
#include "routing/pusher.h"

#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace ObstrHandlerPropertyTest {

using namespace ObstructionBoard;
using RouteChecks::AirWires;
using RouteChecks::NewFindings;
using RouteChecks::RuleFindings;
using RouteBoard::tFreshPolygonMap;
using RouteDriver::eCall;
using RouteDriver::tRouteDriver;
using RouteDriver::tStepResult;

using RouteStepProperties = tFreshPolygonMap;

// Objects of the signals that still carry a push mark or an anchor.
int MarkedObjects(RouteBoard::tRouteBoard& board)
{
  int count = 0;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next()) {
    count += item->HasFlags(cPusher::PushFlags);
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next()) {
      const oWire* wire = object->ToWire();
      count += object->HasFlags(cPusher::PushFlags) || (wire && wire->GetRouteMark());
    }
  }
  return count;
}

// The first contact of a signal at which a route may start on the top layer.
bool FindStart(RouteBoard::tRouteBoard& board, oSignal*& signal, tPoint& start)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next()) {
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next()) {
      const oContactRef* reference = object->ToContactRef();
      const oContact* contact = reference ? reference->GetContact() : nullptr;
      if (!contact || contact->GetLayer() == 16)
        continue;
      int32_t x = 0, y = 0;
      contact->GetCenter(x, y);
      cObstructionHandler probe;
      probe.SetRoutingLayer(item->ToSignal(), 1, EditBoard::Mm(0.254));
      if (probe.IsPointFree(tPoint(x, y))) {
        signal = item->ToSignal();
        start = tPoint(x, y);
        return true;
      }
    }
  }
  return false;
}

// Whether a via at the point would come within 2 mm of a drill of the signal: the via
// placement keeps copper clear of other signals only, and its own drills are the design
// rule check's to find.
bool NearOwnDrill(oSignal* signal, tPoint point)
{
  const auto near = [point](int32_t x, int32_t y) {
    return std::hypot(double(x) - point.x, double(y) - point.y) < EditBoard::Mm(2);
  };
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* object = it.Current(); it.Next()) {
    if (const oVia* via = object->ToVia(); via && near(via->Location().x, via->Location().y))
      return true;
    const oContactRef* reference = object->ToContactRef();
    if (const oContact* contact = reference ? reference->GetContact() : nullptr) {
      int32_t x = 0, y = 0;
      contact->GetCenter(x, y);
      if (near(x, y))
        return true;
    }
  }
  return false;
}

TEST_F(RouteStepProperties, SeededStepsKeepTheRulesTheIslandsAndUndo)
{
  tObstructionBoard board(MakeSeededBoardText(186, 40, 0).toUtf8());
  board.Type(QStringLiteral("RATSNEST;"));
  const QStringList findings = RuleFindings(board);
  const std::map<QString, int> airWires = AirWires(board);
  oSignal* signal = nullptr;
  tPoint start;
  ASSERT_TRUE(FindStart(board, signal, start));
  const QString routed = signal->GetName();
  const cBox extent = board.board()->GetExtent();
  tRouteDriver driver(board, signal, start, 1, EditBoard::Mm(0.254));
  std::mt19937 random(186);
  const auto chance = [&random](int in) { return random() % uint32_t(in) == 0; };
  const auto offset = [&random] { return std::uniform_int_distribution<int32_t>(-EditBoard::Mm(6), EditBoard::Mm(6))(random); };
  const int32_t widths[] = {EditBoard::Mm(0.254), EditBoard::Mm(0.3), EditBoard::Mm(0.4)};
  std::vector<QString> undoTexts;
  int accepted = 0, refused = 0, vias = 0, pushes = 0;
  int islands = airWires.at(routed);
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const int mode = 1 + int(random() % 2);
    if (mode != driver.Mode())
      driver.SetMode(mode);
    if (chance(10)) {
      // A width the end would not be free with is not taken.
      const int32_t old = driver.Width();
      driver.SetWidth(widths[random() % 3]);
      if (!driver.IsEndFree())
        driver.SetWidth(old);
    }
    tPoint cursor(std::clamp(driver.End().x + offset(), extent.left, extent.right),
                  std::clamp(driver.End().y + offset(), extent.bottom, extent.top));
    int layer = 0;
    if (chance(8)) {
      layer = driver.Layer() == 1 ? 16 : 1;
      if (!driver.PlaceVia(cursor) || NearOwnDrill(signal, cursor))
        continue;
    }
    const eCall call = chance(5) ? eCall::PushPath : eCall::HandlePath;
    const QString before = board.BoardXml();
    const tStepResult result = driver.Step(cursor, layer, call);
    if (!result.accepted) {
      ++refused;
      EXPECT_EQ(board.BoardXml(), before) << "a refused step is undone";
      continue;
    }
    if (!driver.IsEndFree()) {
      // The route does not go on from an end inside an obstruction of its new layer.
      driver.Retract();
      EXPECT_EQ(board.BoardXml(), before);
      continue;
    }
    ++accepted;
    vias += result.layerChanged;
    pushes += call == eCall::PushPath;
    undoTexts.push_back(before);
    EXPECT_EQ(NewFindings(RuleFindings(board), findings).join(QLatin1Char(' ')).toStdString(), "");
    const std::map<QString, int> now = AirWires(board);
    for (const auto& entry : airWires)
      if (entry.first != routed)
        EXPECT_EQ(now.at(entry.first), entry.second) << entry.first.toStdString() << " keeps its islands";
    EXPECT_LE(now.at(routed), islands) << "the route joins its own signal's copper, never splits it";
    islands = now.at(routed);
    EXPECT_EQ(MarkedObjects(board), 0);
    if (::testing::Test::HasFailure())
      break;
  }
  std::printf("route steps: %d accepted (%d with a via, %d pushed as multi-route paths), %d refused\n", accepted,
              vias, pushes, refused);
  EXPECT_GT(accepted, 100);
  EXPECT_GT(vias, 5);
  while (!undoTexts.empty()) {
    board.canvas().GetUndoHandler().Undo(false);
    EXPECT_EQ(board.BoardXml(), undoTexts.back()) << "undo of accepted step " << undoTexts.size();
    undoTexts.pop_back();
    if (::testing::Test::HasFailure())
      break;
  }
}

// The pusher with its memo of pair answers, kept from step to step, against the pusher
// that tests every pair afresh: two copies of the seeded board take the same tentative
// and kept route steps in both obstacle modes and must stay the same after every step.
TEST_F(RouteStepProperties, PushesWithRememberedPairsMatchPushesWithout)
{
  const QByteArray text = MakeSeededBoardText(186, 40, 0).toUtf8();
  tObstructionBoard remembering(text), fresh(text);
  for (tObstructionBoard* board : {&remembering, &fresh})
    board->Type(QStringLiteral("RATSNEST;"));
  oSignal* signal = nullptr;
  tPoint start;
  ASSERT_TRUE(FindStart(remembering, signal, start));
  oSignal* freshSignal = fresh.Signal(signal->GetName().toLatin1().constData());
  ASSERT_TRUE(freshSignal);
  const cBox extent = remembering.board()->GetExtent();
  tRouteDriver first(remembering, signal, start, 1, EditBoard::Mm(0.254));
  tRouteDriver second(fresh, freshSignal, start, 1, EditBoard::Mm(0.254));
  second.Handler().GetPusher().SetRememberPairs(false);
  std::mt19937 random(1861);
  const auto offset = [&random] { return std::uniform_int_distribution<int32_t>(-EditBoard::Mm(5), EditBoard::Mm(5))(random); };
  int accepted = 0, kept = 0;
  for (int step = 0; step < 160; ++step) {
    SCOPED_TRACE(step);
    if (step % 40 == 0) {
      const int mode = step % 80 == 0 ? 2 : 1;
      first.SetMode(mode);
      second.SetMode(mode);
    }
    const tPoint cursor(std::clamp(first.End().x + offset(), extent.left, extent.right),
                        std::clamp(first.End().y + offset(), extent.bottom, extent.top));
    const bool keep = random() % 6 == 0;
    if (keep) {
      first.Withdraw();
      second.Withdraw();
    }
    const tStepResult a = keep ? first.Step(cursor) : first.Tentative(cursor);
    const tStepResult b = keep ? second.Step(cursor) : second.Tentative(cursor);
    ASSERT_EQ(a.accepted, b.accepted);
    ASSERT_EQ(first.End(), second.End());
    ASSERT_EQ(remembering.BoardXml().toStdString(), fresh.BoardXml().toStdString());
    accepted += a.accepted;
    kept += keep && a.accepted;
  }
  EXPECT_GT(accepted, 20);
  EXPECT_GT(kept, 3);
}

} // namespace ObstrHandlerPropertyTest
