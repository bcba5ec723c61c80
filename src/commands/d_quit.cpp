#include "commands/d_quit.h"

cCmdQuit::cCmdQuit()
{
}

cCommand::eCommandState cCmdQuit::Start()
{
  return NotAvailable();
}
