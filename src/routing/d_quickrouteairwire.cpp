#include "routing/d_quickrouteairwire.h"

cCmdQuickRouteAirWire::cCmdQuickRouteAirWire()
{
}

cCommand::eCommandState cCmdQuickRouteAirWire::Start()
{
  return NotAvailable();
}
