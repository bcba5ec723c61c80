#include "commands/d_remove.h"

cCmdRemove::cCmdRemove()
{
}

cCommand::eCommandState cCmdRemove::Start()
{
  return NotAvailable();
}
