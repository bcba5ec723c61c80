#include "commands/d_port.h"

cCmdPort::cCmdPort()
{
}

cCommand::eCommandState cCmdPort::Start()
{
  return NotAvailable();
}
