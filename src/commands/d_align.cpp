#include "commands/d_align.h"

cCmdAlign::cCmdAlign()
{
}

cCommand::eCommandState cCmdAlign::Start()
{
  return NotAvailable();
}
