#include "commands/d_cut.h"

cCmdCut::cCmdCut()
{
}

cCommand::eCommandState cCmdCut::Start()
{
  return NotAvailable();
}
