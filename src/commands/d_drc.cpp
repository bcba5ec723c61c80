#include "commands/d_drc.h"

cCmdDrc::cCmdDrc()
{
}

cCommand::eCommandState cCmdDrc::Start()
{
  return NotAvailable();
}
