#include "commands/d_rect.h"

cCmdRect::cCmdRect()
{
}

cCommand::eCommandState cCmdRect::Start()
{
  return NotAvailable();
}
