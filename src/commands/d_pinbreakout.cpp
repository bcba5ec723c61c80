#include "commands/d_pinbreakout.h"

QString PinBreakoutFormat;

cCmdPinBreakout::cCmdPinBreakout()
{
}

cCommand::eCommandState cCmdPinBreakout::Start()
{
  return NotAvailable();
}
