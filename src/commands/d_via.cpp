#include "commands/d_via.h"

cCmdVia::cCmdVia()
{
}

cCommand::eCommandState cCmdVia::Start()
{
  return NotAvailable();
}
