#include "commands/d_newgroup.h"

cCmdNewGroup::cCmdNewGroup()
{
}

cCommand::eCommandState cCmdNewGroup::Start()
{
  return NotAvailable();
}
