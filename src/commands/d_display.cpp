#include "commands/d_display.h"

cCmdDisplay::cCmdDisplay()
{
}

cCommand::eCommandState cCmdDisplay::Start()
{
  return NotAvailable();
}
