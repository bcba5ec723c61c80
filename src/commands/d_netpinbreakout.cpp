#include "commands/d_netpinbreakout.h"

cCmdNetPinBreakout::cCmdNetPinBreakout()
{
}

cCommand::eCommandState cCmdNetPinBreakout::Start()
{
  return NotAvailable();
}
