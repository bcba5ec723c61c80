#include "commands/d_update.h"

cCmdUpdate::cCmdUpdate()
{
}

cCommand::eCommandState cCmdUpdate::Start()
{
  return NotAvailable();
}
