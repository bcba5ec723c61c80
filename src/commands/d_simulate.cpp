#include "commands/d_simulate.h"

cCmdSimulate::cCmdSimulate()
{
}

cCommand::eCommandState cCmdSimulate::Start()
{
  return NotAvailable();
}
