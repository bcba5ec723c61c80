#include "commands/d_split.h"

cCmdSplit::cCmdSplit()
{
}

cCommand::eCommandState cCmdSplit::Start()
{
  return NotAvailable();
}
