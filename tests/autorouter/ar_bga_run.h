// One BGA escape job on a generated board, set up as the AUTO command sets a job up,
// writing into a result list of its own.
#pragma once

#include "autorouter/arbga.h"
#include "autorouter/arbga_result.h"
#include "autorouter/arbga_settings.h"
#include "model/o_board.h"

#include "bga_board.h"
#include "route_board_headless.h"

struct tBgaDriverRun {
  explicit tBgaDriverRun(const tBgaBoardShape& shape, tBgaSettings* settings = new tBgaSettings)
      : job(nullptr, settings, 1), route(MakeBgaBoardText(shape), job)
  {
    if (route.result.drawing)
      job.bgaElement = FindElementByName(route.result.drawing->GetBoard(), QStringLiteral("U1"));
    job.sharedBgaResults = &results;
  }
  ~tBgaDriverRun() { job.sharedBgaResults = nullptr; }
  // What BgaStage answered.
  bool Run() { return job.BgaStage(job.layout->signalList); }

  tBgaResultList results;
  cAutoBGAMain job;
  cHeadlessRoute route;
};
