// The design rule check of a whole board as the DRC command runs it.
#pragma once

#include "checks/drc.h"
#include "checks/drcerrors.h"
#include "model/o_drawin.h"

#include <QString>
#include <QStringList>

#include <climits>

// The findings of the check over the whole board with the rules given, as "text on
// layer"; the list of findings is left empty.
inline QStringList DrcFindings(oDrawing& drawing, const cDesignRules& rules)
{
  cDrcErrorHandler& list = cDrcErrorHandler::Instance();
  list.ClearErrors(true);
  {
    cDrcRun check(&rules, &drawing, drawing.GetSettings().layerInfo.flags, INT32_MIN, INT32_MIN, INT32_MAX,
                  INT32_MAX);
    check.Run();
  }
  QStringList findings;
  for (int i = 0; i < list.GetErrorCount(false); ++i) {
    int code = 0, layer = 0;
    findings << list.GetError(i)->GetText(code, layer) + QStringLiteral(" on %1").arg(layer);
  }
  list.ClearErrors(true);
  return findings;
}
