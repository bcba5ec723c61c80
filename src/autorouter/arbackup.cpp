#include "autorouter/arbackup.h"

#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "kelvoassert.h"

#include <QMutexLocker>

#include <cstdint>

void GetGridSize(const cAutoMain& job, int& columns, int& rows)
{
  const double grid = job.WorkingRecord().RoutingGrid;
  const int32_t* area = job.Area();
  columns = grid > 0 ? int((int64_t(area[2]) - area[0]) / grid) : 0;
  rows = grid > 0 ? int((int64_t(area[3]) - area[1]) / grid) : 0;
}

bool TimedJobBackup(cAutoMain& job, bool force)
{
  if (job.saveInterval == 0)
    return true;
  const int64_t now = StatisticsNow();
  if (!force && (now - job.lastBackupTime) / 60 < job.saveInterval)
    return true;
  {
    QMutexLocker lock(job.Mutex());
    AccumulatePassTime(job);
  }
  if (!SaveJobState(job, force))
    return false;
  job.lastBackupTime = now;
  return true;
}

bool SaveBestData(cAutoMain& job)
{
  cArTimedShare timed(job, tArTimeShares::best);
  if (!SaveBestState(job))
    return false;
  job.lastBackupTime = StatisticsNow();
  return true;
}

bool FindFirstStart(cAutoMain& job, tSignal*& signal, tSegment*& segment)
{
  signal = nullptr;
  segment = nullptr;
  if (!job.layout)
    return false;
  for (tSignal* s = job.layout->signalList; s; s = s->next)
    for (tSegment* part = s->segments; part; part = part->next)
      if ((part->flags & kSegKindMask) == kSegStart) {
        signal = s;
        segment = part;
        return true;
      }
  return false;
}

bool RestoreBestData(cAutoMain& job, tSignal*& signal, tSegment*& segment)
{
  cArTimedShare timed(job, tArTimeShares::best);
  signal = nullptr;
  segment = nullptr;
  // The effort spent on the failed attempt is not undone by going back to its start.
  uint16_t ripups = 0, maxLevel = 0, maxTotal = 0;
  {
    QMutexLocker lock(job.Mutex());
    if (job.statistics && job.statistics->current) {
      ripups = job.statistics->current->ripups;
      maxLevel = job.statistics->current->maxLevel;
      maxTotal = job.statistics->current->maxTotal;
    }
    FreeLayout(job, job.layout);
  }
  job.matrix.FreeMatrix();
  emit job.Refresh();
  job.ReportActivity(TR("Restoring Best Data..."));
  if (!LoadJobState(job, true))
    return false;
  int columns = 0, rows = 0;
  GetGridSize(job, columns, rows);
  if (!job.matrix.AllocMatrix(columns, rows, job.LastRouterLayer())) {
    job.outOfMemory = 1;
    job.gridTooLarge = job.matrix.ExceededLimit();
    job.gridColumns = columns;
    job.gridRows = rows;
    return false;
  }
  {
    QMutexLocker lock(job.Mutex());
    if (job.statistics && job.statistics->current) {
      job.statistics->current->ripups = ripups;
      job.statistics->current->maxLevel = maxLevel;
      job.statistics->current->maxTotal = maxTotal;
    }
  }
  if (!FindFirstStart(job, signal, segment))
    return false;
  {
    QMutexLocker lock(job.Mutex());
    // The signal being routed stays out of the rebuilt matrix: the caller paints it back
    // with its connection given up.
    SetSignalFlags(*signal, kSegPresent, 0);
    BuildMatrix(job, *job.layout);
    SetSignalFlags(*signal, kSegPresent, kSegPresent);
  }
  // This runs on the job's thread, which must never paint: the canvas draws the restored
  // layout from the job when the queued refresh reaches it.
  emit job.Refresh();
  return true;
}
