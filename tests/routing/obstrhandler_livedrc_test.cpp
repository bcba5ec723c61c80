// The live design rule check while a route follows the cursor: each tentative step is
// undone by the next one, and the board between the two is never shown, so the check
// of the undo waits and runs with the next step's. What the user sees after every step
// must be what a check of the undo on its own would have left: the same findings, in
// both obstacle modes, with the pushes that fail and leave rebuilt tracks in the step.
// The check also leaves out pairs too far apart for any rule; the reference does not.
// Both runs must route the same board for their findings to be comparable, so the
// router's time budgets count work here, not the machine's speed.
#include "obstruction_board.h"
#include "route_driver.h"
#include "work_clock.h"

#include "Document/Observer.h"
#include "checks/drcerrors.h"
#include "checks/drcobserver.h"
#include "model/o_board.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "drc_list_reset.h"
#include "seeded_board.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <utility>
#include <vector>

namespace ObstrHandlerLiveDrcTest {

using ObstructionBoard::tObstructionBoard;
using RouteBoard::tFreshPolygonMap;
using RouteDriver::tRouteDriver;
using WorkClock::tWorkClock;

using LiveCheckOfRouteSteps = tFreshPolygonMap;

// Every finding of the list, independent of the order the check met its two objects
// in: kind, layer, state, box and both objects.
QStringList LiveFindings()
{
  QStringList seen;
  const cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    const cDrcPolygon* finding = list.GetError(i);
    QStringList objects;
    for (const oAny* object : {finding->GetFirstObject(), finding->GetSecondObject()})
      objects << (object ? EditBoard::XmlOf(object) : QStringLiteral("-"));
    objects.sort();
    const cBox& box = finding->GetBox();
    seen << QStringLiteral("%1@%2 state %3 [%4 %5 %6 %7] %8")
                .arg(finding->GetKind())
                .arg(finding->GetLayer())
                .arg(finding->GetState())
                .arg(box.left)
                .arg(box.bottom)
                .arg(box.right)
                .arg(box.top)
                .arg(objects.join(QLatin1Char('|')));
  }
  seen.sort();
  return seen;
}

// The routed copper of every signal, wires and vias, in board order.
QString RoutedCopper(tObstructionBoard& board)
{
  QStringList lines;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (const oWire* wire = object->ToWire(); (wire && !wire->IsAirWire()) || object->ToVia())
        lines << EditBoard::XmlOf(object);
  return lines.join(QString());
}

struct tLiveRun {
  // The findings after each step the user sees.
  std::vector<QStringList> seen;
  // The routed copper after each of those steps.
  std::vector<QString> copper;
  int64_t pairsChecked = 0;
  int refused = 0;
};

// Routes along the first airwires of the seeded board, longer than 3 mm, in tentative
// steps of the driver, and after the last one withdraws the route. The reference checks
// each undo by itself and tests every pair the search finds. With threads, the check
// shares its neighbours out among that many threads whatever its size.
tLiveRun RouteAlongAirWires(int mode, bool reference, int threads = 0)
{
  tDrcListReset reset;
  const tWorkClock clock;
  oAnyPolyMap::Instance().Clear();
  tObstructionBoard board(MakeSeededBoardText(2, 300, 0).toUtf8());
  board.drawing()->GetSettings().obstacleMode = mode;
  board.Type(QStringLiteral("RATSNEST;"));
  // The ratsnest observer remakes airwires in its own processing, which the manager runs
  // before or after the live check as its set of observers happens to order them; its
  // airwires would reach the list a step late in one run and not in the other.
  board.drawing()->GetObserverManager()->DisableObserver(okRatsnest);
  std::vector<std::pair<oSignal*, std::pair<tPoint, tPoint>>> airWires;
  for (cObjectListIterator it(const_cast<cObjectList&>(board.board()->GetSignals())); oAny* item = it.Current(); it.Next())
    for (cObjectListIterator child(const_cast<cObjectList&>(item->ToSignal()->GetChildren())); oAny* object = child.Current();
         child.Next())
      if (const oWire* wire = object->ToWire(); wire && wire->IsAirWire() && airWires.size() < 6 &&
                                                 std::hypot(double(wire->x2) - wire->x1, double(wire->y2) - wire->y1) >=
                                                     EditBoard::Mm(3)) {
        airWires.push_back({item->ToSignal(), {wire->OneEnd(), wire->OtherEnd()}});
        break;
      }
  board.board()->GetDrcObserver()->SetDistantPairsSkipped(!reference);
  board.board()->GetDrcObserver()->SetPairSearchThreads(threads);
  tLiveRun run;
  const int64_t pairsBefore = board.board()->GetDrcObserver()->GetStatistics().pairsChecked;
  for (const auto& [signal, ends] : airWires) {
    tRouteDriver driver(board, signal, ends.first, 1, EditBoard::Mm(0.254));
    driver.deferLiveCheck = !reference;
    constexpr int Steps = 12;
    for (int k = 1; k <= Steps; ++k) {
      const tPoint cursor(ends.first.x + int32_t(int64_t(ends.second.x - ends.first.x) * k / Steps),
                          ends.first.y + int32_t(int64_t(ends.second.y - ends.first.y) * k / Steps));
      run.refused += !driver.Tentative(cursor).accepted;
      run.seen.push_back(LiveFindings());
      run.copper.push_back(RoutedCopper(board));
    }
    driver.Withdraw();
    run.seen.push_back(LiveFindings());
    run.copper.push_back(RoutedCopper(board));
  }
  run.pairsChecked = board.board()->GetDrcObserver()->GetStatistics().pairsChecked - pairsBefore;
  return run;
}

TEST_F(LiveCheckOfRouteSteps, TheWaitingCheckOfAWithdrawnStepShowsWhatItsOwnCheckShows)
{
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const tLiveRun reference = RouteAlongAirWires(mode, true);
    const tLiveRun deferred = RouteAlongAirWires(mode, false);
    ASSERT_EQ(deferred.seen.size(), reference.seen.size());
    ASSERT_EQ(deferred.copper.size(), reference.copper.size());
    int changes = 0;
    for (size_t i = 0; i < reference.seen.size(); ++i) {
      changes += i > 0 && reference.seen[i] != reference.seen[i - 1];
      // Findings of different boards say nothing about the waiting check.
      ASSERT_EQ(deferred.copper[i].toStdString(), reference.copper[i].toStdString()) << "the routes differ after step " << i;
      if (deferred.seen[i] != reference.seen[i]) {
        EXPECT_EQ(deferred.seen[i].join(QLatin1Char('\n')).toStdString(),
                  reference.seen[i].join(QLatin1Char('\n')).toStdString())
            << "after step " << i;
        break;
      }
    }
    // The route must make the check find and drop findings, or the comparison says
    // nothing.
    EXPECT_GT(changes, 5);
    EXPECT_LT(deferred.pairsChecked, reference.pairsChecked);
    if (mode == 2)
      EXPECT_GT(reference.refused, 0) << "failed pushes leave their rebuilt tracks in the tentative step";
  }
}

// A large step's neighbours are sorted out on several threads before its objects' turns
// end one by one: after every step, four threads must have found what one thread finds,
// from the same pairs. (The list's order follows the order the drawing's objects lie in
// memory, which no two boards share.)
TEST_F(LiveCheckOfRouteSteps, FourThreadsFindWhatOneThreadFinds)
{
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const tLiveRun one = RouteAlongAirWires(mode, false, 1);
    const tLiveRun four = RouteAlongAirWires(mode, false, 4);
    ASSERT_EQ(four.seen.size(), one.seen.size());
    int changes = 0;
    for (size_t i = 0; i < one.seen.size(); ++i) {
      changes += i > 0 && one.seen[i] != one.seen[i - 1];
      ASSERT_EQ(four.copper[i].toStdString(), one.copper[i].toStdString()) << "the routes differ after step " << i;
      ASSERT_EQ(four.seen[i].join(QLatin1Char('\n')).toStdString(), one.seen[i].join(QLatin1Char('\n')).toStdString())
          << "after step " << i;
    }
    EXPECT_GT(changes, 5);
    EXPECT_EQ(four.pairsChecked, one.pairsChecked);
  }
}

} // namespace ObstrHandlerLiveDrcTest
