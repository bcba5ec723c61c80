#include "routing/d_quickroutemulti.h"

cCmdQuickRouteMulti::cCmdQuickRouteMulti()
{
}

cCommand::eCommandState cCmdQuickRouteMulti::Start()
{
  return NotAvailable();
}
