#include "commands/d_open.h"

cCmdOpen::cCmdOpen()
{
}

cCommand::eCommandState cCmdOpen::Start()
{
  return NotAvailable();
}
