#include "commands/d_copy.h"

cCmdCopy::cCmdCopy()
{
}

cCommand::eCommandState cCmdCopy::Start()
{
  return NotAvailable();
}
