// A classic job set up from the seeded 2,000-element board at 25 mil, its job file in
// a folder of the caller, its matrix allocated over the job's area.
#pragma once

#include "autorouter/arjob.h"
#include "autorouter/armain.h"
#include "autorouter/arparams.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_seeded_board.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// editPasses changes the pass list before the set-up; false when the set-up failed.
inline bool ArPrepareSeededJob(tArSeededBoard& seeded, cAutoMain& job, const QTemporaryDir& dir,
                               const std::function<void(tArPassList&)>& editPasses = {})
{
  BoardFileTest::tLoadedBoard& loaded = seeded.loaded;
  if (!loaded.Board())
    return false;
  job.CopyPassesFrom(loaded.Board()->GetAutorouterParams());
  for (tArPassParams& pass : job.Passes())
    pass.RoutingGrid = 203200;
  if (editPasses)
    editPasses(job.Passes());
  // No periodic backups; the best result is still kept before rip-ups.
  job.saveInterval = 0;
  job.SetJobFileName(dir.filePath(QStringLiteral("bench.job")));
  loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  const bool prepared = PrepareJob(job, &seeded.window, false, 0.0, true);
  loaded.drawing->EndUndoStep();
  if (!prepared || !InitStatistics(job, true))
    return false;
  CountConnections(job, *job.layout);
  return CreateJobFile(job, [](cFile& file, cAutoMain& j) { return cAutoMain::WriteJobBoard(file, j); });
}

inline bool ArAllocJobMatrix(cAutoMain& job)
{
  const double grid = job.WorkingRecord().RoutingGrid;
  const int32_t* area = job.Area();
  return job.matrix.AllocMatrix(int((area[2] - area[0]) / grid), int((area[3] - area[1]) / grid),
                                job.LastRouterLayer());
}

// The job set up with its matrix allocated and the first class selected, ready to be
// painted.
inline bool ArPrepareSeededMatrix(tArSeededBoard& seeded, cAutoMain& job, const QTemporaryDir& dir)
{
  if (!ArPrepareSeededJob(seeded, job, dir) || !ArAllocJobMatrix(job))
    return false;
  job.SelectNetClass(0);
  return true;
}
