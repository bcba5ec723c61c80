#include "commands/d_miter.h"

cCmdMiter::cCmdMiter()
{
}

cCommand::eCommandState cCmdMiter::Start()
{
  return NotAvailable();
}
