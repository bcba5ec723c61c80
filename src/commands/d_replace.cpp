#include "commands/d_replace.h"

cCmdReplace::cCmdReplace()
{
}

cCommand::eCommandState cCmdReplace::Start()
{
  return NotAvailable();
}
