#include "commands/d_errors.h"

cCmdErrors::cCmdErrors()
{
}

cCommand::eCommandState cCmdErrors::Start()
{
  return NotAvailable();
}
