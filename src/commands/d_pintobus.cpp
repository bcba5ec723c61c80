#include "commands/d_pintobus.h"

cCmdPinToBus::cCmdPinToBus()
{
}

cCommand::eCommandState cCmdPinToBus::Start()
{
  return NotAvailable();
}
