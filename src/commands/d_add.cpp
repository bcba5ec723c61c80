#include "commands/d_add.h"

cCmdAdd::cCmdAdd()
{
}

cCommand::eCommandState cCmdAdd::Start()
{
  return NotAvailable();
}
