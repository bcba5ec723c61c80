/*
 * Provides a command that reports itself as unavailable when started.
 */
#include "commands/d_multiroute.h"

cCmdMultiRoute::cCmdMultiRoute()
{
}

cCommand::eCommandState cCmdMultiRoute::Start()
{
  return NotAvailable();
}
