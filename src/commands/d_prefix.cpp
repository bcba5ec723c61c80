#include "commands/d_prefix.h"

cCmdPrefix::cCmdPrefix()
{
}

cCommand::eCommandState cCmdPrefix::Start()
{
  return NotAvailable();
}
