#include "commands/d_close.h"

cCmdClose::cCmdClose()
{
}

cCommand::eCommandState cCmdClose::Start()
{
  return NotAvailable();
}
