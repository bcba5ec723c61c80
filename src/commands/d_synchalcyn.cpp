#include "commands/d_synchalcyn.h"

cCmdSyncHalcyn::cCmdSyncHalcyn()
{
}

cCommand::eCommandState cCmdSyncHalcyn::Start()
{
  return NotAvailable();
}
