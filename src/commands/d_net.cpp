#include "commands/d_net.h"

cCmdNet::cCmdNet()
{
}

cCommand::eCommandState cCmdNet::Start()
{
  return NotAvailable();
}
