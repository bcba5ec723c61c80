#include "commands/d_auto.h"

cCmdAuto::cCmdAuto()
{
}

cCommand::eCommandState cCmdAuto::Start()
{
  return NotAvailable();
}
