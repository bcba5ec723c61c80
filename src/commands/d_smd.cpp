#include "commands/d_smd.h"

cCmdSmd::cCmdSmd()
{
}

cCommand::eCommandState cCmdSmd::Start()
{
  return NotAvailable();
}
