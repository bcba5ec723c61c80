#include "routing/d_singleroute.h"

cCmdSingleRoute::cCmdSingleRoute()
{
}

cCommand::eCommandState cCmdSingleRoute::Start()
{
  return NotAvailable();
}
