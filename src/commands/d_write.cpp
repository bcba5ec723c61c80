#include "commands/d_write.h"

cCmdWrite::cCmdWrite()
{
}

cCommand::eCommandState cCmdWrite::Start()
{
  return NotAvailable();
}
