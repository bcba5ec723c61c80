#include "commands/d_mark.h"

cCmdMark::cCmdMark()
{
}

cCommand::eCommandState cCmdMark::Start()
{
  return NotAvailable();
}
