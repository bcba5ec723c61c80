#include "commands/d_ratsnest.h"

cCmdRatsnest::cCmdRatsnest()
{
}

cCommand::eCommandState cCmdRatsnest::Start()
{
  return NotAvailable();
}
