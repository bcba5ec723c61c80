#include "commands/d_set.h"

cCmdSet::cCmdSet()
{
}

cCommand::eCommandState cCmdSet::Start()
{
  return NotAvailable();
}
