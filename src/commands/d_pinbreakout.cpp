#include "commands/d_pinbreakout.h"

cCmdPinBreakout::cCmdPinBreakout()
{
}

cCommand::eCommandState cCmdPinBreakout::Start()
{
  return NotAvailable();
}
