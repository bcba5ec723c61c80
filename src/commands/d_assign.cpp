#include "commands/d_assign.h"

cCmdAssign::cCmdAssign()
{
}

cCommand::eCommandState cCmdAssign::Start()
{
  return NotAvailable();
}
