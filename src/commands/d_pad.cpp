#include "commands/d_pad.h"

cCmdPad::cCmdPad()
{
}

cCommand::eCommandState cCmdPad::Start()
{
  return NotAvailable();
}
