#include "commands/d_technology.h"

cCmdTechnology::cCmdTechnology()
{
}

cCommand::eCommandState cCmdTechnology::Start()
{
  return NotAvailable();
}
