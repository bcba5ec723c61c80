#include "commands/d_removespice.h"

cCmdRemoveSpice::cCmdRemoveSpice()
{
}

cCommand::eCommandState cCmdRemoveSpice::Start()
{
  return NotAvailable();
}
