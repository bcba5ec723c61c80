#include "commands/d_pattern.h"

cCmdPattern::cCmdPattern()
{
}

cCommand::eCommandState cCmdPattern::Start()
{
  return NotAvailable();
}
