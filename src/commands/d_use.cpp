#include "commands/d_use.h"

cCmdUse::cCmdUse()
{
}

cCommand::eCommandState cCmdUse::Start()
{
  return NotAvailable();
}
