#include "commands/d_lock.h"

cCmdLock::cCmdLock()
{
}

cCommand::eCommandState cCmdLock::Start()
{
  return NotAvailable();
}
