#include "ulp/ul_parse.h"

#include "messages.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"

// Until the grammar exists every program is rejected where it starts, so that nothing
// of it runs and the user sees where.
int UlpParse()
{
  UlpScanAction();
  if (cUlpContext* context = GetUlpContext())
    context->ReportError(TR("syntax error"), QString(), 0, mkError | mbOk, UlpTokenValue.column);
  return 1;
}
