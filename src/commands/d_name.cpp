#include "commands/d_name.h"

cCmdName::cCmdName()
{
}

cCommand::eCommandState cCmdName::Start()
{
  return NotAvailable();
}
