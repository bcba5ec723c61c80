#include "commands/d_sourcesetup.h"

cCmdSourceSetup::cCmdSourceSetup()
{
}

cCommand::eCommandState cCmdSourceSetup::Start()
{
  return NotAvailable();
}
