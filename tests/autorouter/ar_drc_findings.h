// The design rule check over a whole routed drawing, its findings counted by kind.
#pragma once

#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "model/o_drawin.h"

#include <climits>
#include <map>

inline std::map<int, int> ArDrcFindingsByKind(oDrawing& drawing)
{
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  cDrcRun run(drawing.GetDesignRules(), &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN,
              INT32_MAX, INT32_MAX);
  run.Run();
  std::map<int, int> findings;
  for (int i = 0; i < list.GetErrorCount(false); ++i)
    ++findings[list.GetError(i)->GetKind()];
  list.ClearErrors(true);
  list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  list.SetWindow(nullptr);
  return findings;
}
