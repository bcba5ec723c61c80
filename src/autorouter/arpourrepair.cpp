#include "autorouter/arpourrepair.h"

#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arparams.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "checks/calcrat.h"
#include "editor/drawwindow.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_polygo.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include <QMutexLocker>

#include <set>
#include <vector>

namespace {

// A pour that loses a piece to one round is joined again by the next.
constexpr int kPourRepairRounds = 2;

// The signals the job routed that have a pour and airwires.
std::vector<oSignal*> FallenPourSignals(const cAutoMain& job, oBoard& board)
{
  std::set<int> routed;
  for (const tSignal* signal = job.layout ? job.layout->signalList : nullptr; signal; signal = signal->next)
    if (!signal->keep)
      routed.insert(signal->number);
  std::vector<oSignal*> fallen;
  int number = 0;
  ForEachObject(board.GetSignals(), [&](oAny* object) {
    oSignal* signal = object->ToSignal();
    ++number;
    if (!signal || !routed.count(number))
      return;
    bool pour = false, airwire = false;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      if (const oPolygon* polygon = child->ToPolygon())
        pour = pour || polygon->pour != ppCutout;
      else if (const oWire* wire = child->ToWire())
        airwire = airwire || wire->IsAirWire();
    }
    if (pour && airwire)
      fallen.push_back(signal);
  });
  return fallen;
}

// Whether the round made a connection: one that makes none leaves the next round where
// it found the board.
bool RoutedAny(cAutoMain& job)
{
  QMutexLocker lock(job.Mutex());
  return job.statistics && job.statistics->current && job.statistics->current->routed > 0;
}

// One round: the signals' connections routed on the board as it stands.
bool JoinRound(const cAutoMain& job, cDrawWindow& window, oBoard& board, const std::vector<oSignal*>& fallen)
{
  oDrawing* drawing = window.GetDrawing();
  cAutoMain::MarkAllSignals(drawing, false);
  for (oSignal* signal : fallen)
    signal->SetFlags(kArRoutingMark);
  cAutoMain repair(0);
  // The job's questions were answered for this board already.
  cAutoMain::KeepOnceAnswer(mbYes);
  repair.CopyPassesFrom(job);
  // Without rip-ups the round keeps no best state, and so needs no job file.
  for (tArPassParams& pass : repair.Passes())
    pass.mnRipupLevel = 0;
  repair.saveInterval = 0;
  repair.Loops.FindBusses = 0;
  repair.Loops.RouteBusses = 0;
  repair.Loops.OptimizeLayout = 0;
  bool laid = PrepareJob(repair, &window, false, 0.0, true) && repair.layout && InitStatistics(repair, true);
  if (laid) {
    CountConnections(repair, *repair.layout);
    laid = JobLoop(repair) && RoutedAny(repair) && WriteResults(repair, *repair.layout, board);
  }
  cAutoMain::MarkAllSignals(drawing, false);
  return laid;
}

} // namespace

bool JoinFallenPours(cAutoMain& job, oBoard& board)
{
  cDrawWindow* window = job.boardWindow;
  if (!window || !window->GetDrawing() || window->GetDrawing()->GetBoard() != &board || !job.layout)
    return false;
  bool laid = false;
  for (int round = 0; round < kPourRepairRounds; ++round) {
    const std::vector<oSignal*> fallen = FallenPourSignals(job, board);
    if (fallen.empty() || !JoinRound(job, *window, board, fallen))
      break;
    laid = true;
    if (!board.CalculatePolygons(true, 0, true, IdentityTransformation))
      break;
    CalculateRatsnest(&board, nullptr, nullptr);
  }
  return laid;
}
