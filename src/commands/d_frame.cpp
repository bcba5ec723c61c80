#include "commands/d_frame.h"

cCmdFrame::cCmdFrame()
{
}

cCommand::eCommandState cCmdFrame::Start()
{
  return NotAvailable();
}
