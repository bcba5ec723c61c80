#include "commands/d_hole.h"

cCmdHole::cCmdHole()
{
}

cCommand::eCommandState cCmdHole::Start()
{
  return NotAvailable();
}
