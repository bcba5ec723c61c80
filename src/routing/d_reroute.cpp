#include "routing/d_reroute.h"

cCmdReroute::cCmdReroute()
{
}

cCommand::eCommandState cCmdReroute::Start()
{
  return NotAvailable();
}
