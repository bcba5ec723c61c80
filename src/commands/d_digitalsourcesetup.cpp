#include "commands/d_digitalsourcesetup.h"

cCmdDigitalSourceSetup::cCmdDigitalSourceSetup()
{
}

cCommand::eCommandState cCmdDigitalSourceSetup::Start()
{
  return NotAvailable();
}
