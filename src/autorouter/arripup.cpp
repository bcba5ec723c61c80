#include "autorouter/arripup.h"

#include "autorouter/armain.h"
#include "autorouter/arstruct.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdlib>
#include <cstring>

int RepetitionScore(const cAutoMain& job, uint16_t signalNumber)
{
  // A count read from a damaged job file must not take the walk past the table.
  const int count = std::min<int>(job.ripupCount, kRipupHistorySize);
  const uint16_t* history = job.ripupHistory;
  int score = 0;
  for (int k = 0; k < count; ++k) {
    if (history[k] != signalNumber)
      continue;
    int run = 0;
    while (k - 1 - run >= 0 && history[k - 1 - run] == history[count - 1 - run])
      ++run;
    score = std::max(score, 1 + run);
  }
  return score;
}

void PushHistory(cAutoMain& job, uint16_t signalNumber)
{
  int count = std::min<int>(job.ripupCount, kRipupHistorySize);
  if (count == kRipupHistorySize) {
    std::memmove(job.ripupHistory, job.ripupHistory + 1, sizeof(job.ripupHistory[0]) * (kRipupHistorySize - 1));
    --count;
  }
  job.ripupHistory[count] = signalNumber;
  job.ripupCount = uint8_t(count + 1);
}

void ClearHistory(cAutoMain& job) { job.ripupCount = 0; }

void RipupSegment(cAutoMain& job, tSegment& segment)
{
  QMutexLocker lock(job.Mutex());
  for (tWire* wire = segment.wires; wire; wire = wire->next)
    if (!(wire->flags & kObjFixed)) {
      wire->flags |= kObjRippedUp;
      if (wire->flags & kObjNew)
        job.DrawLayoutWire(*wire, 0);
    }
  for (tVia* via = segment.vias; via; via = via->next)
    if (!(via->flags & kObjFixed)) {
      via->flags |= kObjRippedUp;
      if (via->flags & kObjNew)
        job.DrawLayoutVia(*via, 0);
    }
}

void UnripSegment(cAutoMain& job, tSegment& segment)
{
  QMutexLocker lock(job.Mutex());
  for (tWire* wire = segment.wires; wire; wire = wire->next)
    if (wire->flags & kObjRippedUp) {
      wire->flags &= uint8_t(~kObjRippedUp);
      if (wire->flags & kObjNew)
        job.DrawLayoutWire(*wire, 2);
    }
  for (tVia* via = segment.vias; via; via = via->next)
    if (via->flags & kObjRippedUp) {
      via->flags &= uint8_t(~kObjRippedUp);
      if (via->flags & kObjNew)
        job.DrawLayoutVia(*via, 2);
    }
}

namespace {

// Frees the records of the list that are not fixed; answers how many went.
template <class T>
int DropUnfixedRecords(T*& list)
{
  int dropped = 0;
  for (T** link = &list; *link;) {
    T* record = *link;
    if (record->flags & kObjFixed) {
      link = &record->next;
      continue;
    }
    *link = record->next;
    std::free(record);
    ++dropped;
  }
  return dropped;
}

} // namespace

bool DeleteRippedTracks(cAutoMain& job, tSegment& segment, int& removedVias)
{
  QMutexLocker lock(job.Mutex());
  const int wires = DropUnfixedRecords(segment.wires);
  removedVias = DropUnfixedRecords(segment.vias);
  return wires + removedVias > 0;
}
