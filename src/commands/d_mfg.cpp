#include "commands/d_mfg.h"

cCmdMfg::cCmdMfg()
{
}

cCommand::eCommandState cCmdMfg::Start()
{
  return NotAvailable();
}
