#include "commands/d_signal.h"

cCmdSignal::cCmdSignal()
{
}

cCommand::eCommandState cCmdSignal::Start()
{
  return NotAvailable();
}
