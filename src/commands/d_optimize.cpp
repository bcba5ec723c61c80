#include "commands/d_optimize.h"

cCmdOptimize::cCmdOptimize()
{
}

cCommand::eCommandState cCmdOptimize::Start()
{
  return NotAvailable();
}
