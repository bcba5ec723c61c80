#include "commands/d_class.h"

cCmdClass::cCmdClass()
{
}

cCommand::eCommandState cCmdClass::Start()
{
  return NotAvailable();
}
