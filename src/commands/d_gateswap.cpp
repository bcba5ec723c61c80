#include "commands/d_gateswap.h"

cCmdGateswap::cCmdGateswap()
{
}

cCommand::eCommandState cCmdGateswap::Start()
{
  return NotAvailable();
}
