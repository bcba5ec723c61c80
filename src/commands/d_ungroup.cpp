#include "commands/d_ungroup.h"

cCmdUngroup::cCmdUngroup()
{
}

cCommand::eCommandState cCmdUngroup::Start()
{
  return NotAvailable();
}
