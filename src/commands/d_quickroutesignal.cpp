/*
 * Refuses the command at once: Start returns only what NotAvailable() yields.
 */
#include "commands/d_quickroutesignal.h"

cCmdQuickRouteSignal::cCmdQuickRouteSignal()
{
}

cCommand::eCommandState cCmdQuickRouteSignal::Start()
{
  return NotAvailable();
}
