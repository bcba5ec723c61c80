#include "commands/d_module.h"

cCmdModule::cCmdModule()
{
}

cCommand::eCommandState cCmdModule::Start()
{
  return NotAvailable();
}
