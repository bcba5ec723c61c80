#include "commands/d_pinswap.h"

cCmdPinswap::cCmdPinswap()
{
}

cCommand::eCommandState cCmdPinswap::Start()
{
  return NotAvailable();
}
