#include "commands/d_makespice.h"

cCmdMakeSpice::cCmdMakeSpice()
{
}

cCommand::eCommandState cCmdMakeSpice::Start()
{
  return NotAvailable();
}
