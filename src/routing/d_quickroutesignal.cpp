#include "routing/d_quickroutesignal.h"

cCmdQuickRouteSignal::cCmdQuickRouteSignal()
{
}

cCommand::eCommandState cCmdQuickRouteSignal::Start()
{
  return NotAvailable();
}
