#include "commands/d_help.h"

cCmdHelp::cCmdHelp()
{
}

cCommand::eCommandState cCmdHelp::Start()
{
  return NotAvailable();
}
