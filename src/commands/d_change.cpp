#include "commands/d_change.h"

cCmdChange::cCmdChange()
{
}

cCommand::eCommandState cCmdChange::Start()
{
  return NotAvailable();
}
