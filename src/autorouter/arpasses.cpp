/*
 * Runs the bus, route and optimizing passes over the job's signals. A signal is taken out of the
 * matrix before its connections are routed, then its parts are marked and it is added again, so
 * the matrix shows it with its new wiring. Functions that return bool give false for a failure
 * that must end the run, while a stop request found by PollStop leaves the loops and still gives
 * true. Progress goes into job.Loops as the bus and optimizing passes advance, and the statistics
 * are touched under the job's mutex.
 */
#include "autorouter/arpasses.h"

#include "autorouter/arbackup.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arrepaint.h"
#include "autorouter/arripup.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

void ArRouteOnAllLayers(cAutoMain& job)
{
  for (int l = 0; l < 16; ++l)
    job.matrix.SetLayerFlag(l, true);
}

// The matrix is painted for the class being routed: a class change paints anew what
// the class changes, the whole matrix when it changes the job's sizes.
void ArSelectClass(cAutoMain& job, int netClass)
{
  // Callers switch the class while every signal is still in the matrix, before the one to be
  // routed is taken out.
  if (job.SelectNetClass(netClass) && job.layout && job.matrix.HasMatrix())
    RepaintMatrix(job, *job.layout);
}

tSegment* ArPartWithGroup(tSignal& signal, int group)
{
  for (tSegment* s = signal.segments; s; s = s->next)
    if (s->group == group)
      return s;
  return nullptr;
}

// Connects the bus's next part to the previous one along the corridor between them,
// on the layers of the bus's direction in turn.
int ArRouteBusConnection(cAutoMain& job, tSignal& signal, tSegment*& part, tSegment* previous)
{
  // Parts that touch or overlap in x count as vertical: with previous->right and part->left both
  // 100 the test is false.
  const bool horizontal = previous->right < part->left;
  int x1, y1, x2, y2;
  if (horizontal) {
    // The corridor is one cell wide, on the middle line of the part being connected; the sum is
    // taken in 64 bits because two large coordinates can overflow an int.
    const int row = job.GridCellOf((int64_t(part->bottom) + part->top) / 2, job.GridOriginY());
    x1 = job.GridCellOf(previous->right, job.GridOriginX());
    x2 = job.GridCellOf(part->left, job.GridOriginX());
    y1 = y2 = row;
  } else {
    const int column = job.GridCellOf((int64_t(part->left) + part->right) / 2, job.GridOriginX());
    y1 = job.GridCellOf(previous->top, job.GridOriginY());
    y2 = job.GridCellOf(part->bottom, job.GridOriginY());
    x1 = x2 = column;
  }
  // The part may also lie below the previous one or overlap it, so the ends are put in rising
  // order for the cost box.
  if (x1 > x2)
    std::swap(x1, x2);
  if (y1 > y2)
    std::swap(y1, y2);
  // A copy of the packed record's field: std::min would bind it to a reference.
  const int32_t impact = job.WorkingRecord().cfBusImpact;
  // An impact of 300 becomes a bias of 127: the corridor gets -127 for the attempt and +127
  // afterwards.
  const int bias = std::max(-128, std::min(127, impact));
  // The start cursor is 0xCA for a horizontal bus and 0xC8 for a vertical one; each call then
  // replaces it with the next layer.
  uint8_t cursor = uint8_t(0xC0 | (horizontal ? 10 : 8));
  int answer = 0;
  while (answer == 0 && job.FindLayerWithDirection(cursor)) {
    const int layer = cursor;
    job.matrix.AddCostBox(x1, y1, x2, y2, layer, -bias);
    // Only the layer with the cheaper corridor stays open to the router.
    for (int l = 0; l < 16; ++l)
      job.matrix.SetLayerFlag(l, l == layer);
    answer = RouteConnection(job, signal, part, previous, 1, false);
    // Taken back whatever the answer, or the next attempt would run on altered costs.
    job.matrix.AddCostBox(x1, y1, x2, y2, layer, bias);
  }
  // Without this, later connections would be confined to the last layer tried.
  ArRouteOnAllLayers(job);
  return answer;
}

} // namespace

bool RunBusPass(cAutoMain& job, int busCount, int position)
{
  job.ResetNetClass();
  ArSelectClass(job, 0);
  if (!job.layout)
    return true;
  do {
    // A number without a part separates two buses. With parts 1, 2, 3 and 5, 6 the first round
    // ends at position 4, and the next one starts with part 5.
    const int b = position + 1;
    position = b;
    job.Loops.Priority = int16_t(position);
    tSignal* signal = nullptr;
    tSegment* part = nullptr;
    for (tSignal* s = job.layout->signalList; s && !part; s = s->next)
      if (!s->keep && (part = ArPartWithGroup(*s, b)))
        signal = s;
    if (part) {
      position = b + 1;
      job.Loops.Priority = int16_t(position);
      RemoveSignalFromMatrix(job, *signal);
      tSegment* previous = part;
      // The parts of one bus connection are numbered one after another.
      while (tSegment* next = ArPartWithGroup(*signal, position)) {
        // Class 0 was selected for the whole pass, so parts of signals in other classes are only
        // counted past.
        if (signal->netClass == 0) {
          const int answer = ArRouteBusConnection(job, *signal, next, previous);
          if (answer < 0)
            return false;
          if (answer == 0 || answer == 100)
            CountGivenUp(job);
          previous = next;
        }
        ++position;
        job.Loops.Priority = int16_t(position);
      }
      MarkSignalParts(*signal);
      if (!AddSignalToMatrix(job, *signal))
        return false;
    }
    if (!TimedJobBackup(job, false))
      return false;
  } while (position < busCount && job.PollStop());
  return true;
}

bool RouteNextConnection(cAutoMain& job, tSignal*& signal, tSegment* part)
{
  SetCurrentSignal(job, signal->number);
  RemoveSignalFromMatrix(job, *signal);
  bool failed = false;
  // The answer is -1 for a failure, 0 for a connection given up, 1 for a routed one and 100 when
  // the best result so far has to be brought back.
  const int answer = RouteConnection(job, *signal, part, nullptr, 1, true);
  switch (answer) {
  case -1:
    failed = true;
    break;
  case 0:
    part->flags |= kSegGivenUp;
    CountGivenUp(job);
    break;
  case 1:
    part->flags &= uint8_t(~kSegGivenUp);
    break;
  case 100: {
    tSignal* restored = nullptr;
    tSegment* start = nullptr;
    if (!RestoreBestData(job, restored, start)) {
      failed = true;
      break;
    }
    // From here on the caller's pointer leads into the restored data. The part passed in belongs
    // to the data before that, so the mark goes to start instead.
    signal = restored;
    start->flags |= kSegGivenUp;
    CountGivenUp(job);
    failed = !TimedJobBackup(job, true);
    break;
  }
  default:
    break;
  }
  SetCurrentSignal(job, 0);
  // The signal is still out of the matrix here, so the caller must not go on routing.
  if (failed)
    return false;
  MarkSignalParts(*signal);
  return AddSignalToMatrix(job, *signal);
}

bool RouteSignalConnections(cAutoMain& job, tSignal& signal, bool poll)
{
  // Parts given up in an earlier run get another try.
  for (tSegment* s = signal.segments; s; s = s->next)
    s->flags &= uint8_t(~kSegGivenUp);
  RemoveSignalFromMatrix(job, signal);
  bool several = false;
  while (tSegment* part = SelectNextPart(signal, true, several)) {
    // A stop breaks the loop only, so the signal still returns to the matrix with what has been
    // routed. Without poll it is worked through to the end.
    if (!several || (poll && !job.PollStop()))
      break;
    const int answer = RouteConnection(job, signal, part, nullptr, 2, false);
    if (answer < 0)
      return false;
    if (answer == 0 || answer == 100) {
      part->flags |= kSegGivenUp;
      CountGivenUp(job);
    }
  }
  MarkSignalParts(signal);
  return AddSignalToMatrix(job, signal);
}

bool RunRoutePass(cAutoMain& job)
{
  if (!job.layout || !PickShortestConnections(job, *job.layout))
    return false;
  job.ResetNetClass();
  while (tSignal* signal = SelectNextSignal(job)) {
    if (!job.PollStop())
      break;
    ArSelectClass(job, signal->netClass);
    if (!TimedJobBackup(job, false))
      return false;
    bool several = false;
    tSegment* part = SelectNextPart(*signal, false, several);
    if (several && part && !RouteNextConnection(job, signal, part))
      return false;
    // The signal's parts have changed, so its shortest connection is chosen anew before the next
    // signal is selected; signal may by now point into restored data.
    if (!job.PickShortestConnection(signal))
      return false;
  }
  if (!job.PollStop())
    return true;
  return TimedJobBackup(job, true);
}

namespace {

// Rips the signal up and routes it again; keeps the old wiring when a connection stays
// open.
bool ArOptimizeSignal(cAutoMain& job, tSignal& signal, bool keepNewWiring)
{
  // The copy in kept is the way back: it replaces the new wiring if a connection stays open, and
  // is freed otherwise.
  TakeSignalOut(job, signal);
  tSegment* kept = nullptr;
  if (!CopySignalSegments(job, signal, kept)) {
    MarkSignalParts(signal);
    AddSignalToMatrix(job, signal);
    return false;
  }
  tPassDataRec before{};
  uint32_t givenUp = 0;
  {
    QMutexLocker lock(job.Mutex());
    if (job.statistics && job.statistics->current) {
      before = *job.statistics->current;
      givenUp = job.statistics->givenUp;
    }
  }
  for (tSegment* s = signal.segments; s; s = s->next)
    RipupSegment(job, *s);
  int vias = 0, pieces = 0;
  const bool removed = SplitRippedSegment(job, signal, nullptr, vias, pieces);
  bool ok = true;
  // Nothing was removed and at most one segment is left, so there is nothing to route again.
  if (!removed && (!signal.segments || !signal.segments->next)) {
    MarkSignalParts(signal);
    ok = AddSignalToMatrix(job, signal);
  } else {
    BeginReroute(job, vias, pieces);
    MarkSignalParts(signal);
    ok = AddSignalToMatrix(job, signal) && RouteSignalConnections(job, signal, false);
    bool open = false;
    {
      QMutexLocker lock(job.Mutex());
      open = job.statistics && job.statistics->pendingConnections > 0;
    }
    if (ok && open && !keepNewWiring) {
      RemoveSignalFromMatrix(job, signal);
      for (tSegment* s = signal.segments; s; s = s->next)
        RipupSegment(job, *s);
      {
        QMutexLocker lock(job.Mutex());
        FreeSegments(signal.segments);
        signal.segments = kept;
        // The signal owns the old segments now; clearing kept stops the release at the end from
        // freeing them.
        kept = nullptr;
        if (job.statistics && job.statistics->current) {
          job.statistics->current->vias = before.vias;
          job.statistics->current->routed = before.routed;
          job.statistics->givenUp = givenUp;
        }
        job.DrawSignalLayout(signal, 0);
      }
      MarkSignalParts(signal);
      ok = AddSignalToMatrix(job, signal);
    }
    BeginReroute(job, 0, 0);
  }
  QMutexLocker lock(job.Mutex());
  FreeSegments(kept);
  return ok;
}

} // namespace

bool ClassicOptimizePass(cAutoMain& job, int position, bool keepNewWiring)
{
  {
    QMutexLocker lock(job.Mutex());
    if (job.statistics)
      job.statistics->pendingRipups = 0;
  }
  job.ResetNetClass();
  if (!job.layout)
    return true;
  ArRouteOnAllLayers(job);
  // A signal may carry a class number beyond the design rules: with 2 classes there and a signal
  // in class 4, the loop runs over 5.
  int classes = job.designRules ? job.designRules->GetNetClasses().size() : 0;
  for (const tSignal* s = job.layout->signalList; s; s = s->next)
    classes = std::max(classes, int(s->netClass) + 1);
  int i = 0;
  for (int j = 0; j < classes; ++j)
    for (tSignal* signal = job.layout->signalList; signal; signal = signal->next) {
      if (signal->netClass != j || signal->keep)
        continue;
      // Skips the signals done before an interruption. With position 3 the first three that
      // qualify are passed over and the fourth is optimized, so the order of the walk must stay
      // the same between runs.
      if (++i <= position)
        continue;
      ArSelectClass(job, j);
      if (!TimedJobBackup(job, false))
        return false;
      if (!ArOptimizeSignal(job, *signal, keepNewWiring))
        return false;
      // Leaves before the position advances, so the signal just handled is taken again when the
      // job goes on.
      if (!job.PollStop())
        return true;
      job.Loops.OptimizeNrSignal = uint16_t(++position);
      SignalDone(job);
    }
  return true;
}

bool RunOptimizePasses(cAutoMain& job)
{
  while (job.PollStop()) {
    // Pass number 0 is index 4, Optimize1, the first after Route.
    const int pass = job.Loops.OptimizeNrPass + 4;
    if (!job.PreparePass(pass, false, 0.0))
      break;
    if (!TimedJobBackup(job, false))
      return false;
    if (!BeginPass(job, GetPassName(pass), 5))
      return false;
    if (!job.OptimizePass(job.Loops.OptimizeNrSignal))
      return false;
    AccumulatePassTime(job);
    // A stopped pass keeps its pass and signal numbers and is resumed there; only a finished one
    // moves on, with the next pass starting at the first signal.
    if (job.PollStop()) {
      ++job.Loops.OptimizeNrPass;
      job.Loops.OptimizeNrSignal = 0;
    }
  }
  return true;
}
