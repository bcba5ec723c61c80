#include "routing/d_multiroute.h"

cCmdMultiRoute::cCmdMultiRoute()
{
}

cCommand::eCommandState cCmdMultiRoute::Start()
{
  return NotAvailable();
}
