#include "commands/d_invoke.h"

cCmdInvoke::cCmdInvoke()
{
}

cCommand::eCommandState cCmdInvoke::Start()
{
  return NotAvailable();
}
