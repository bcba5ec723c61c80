#include "commands/d_editgroup.h"

cCmdEditGroup::cCmdEditGroup()
{
}

cCommand::eCommandState cCmdEditGroup::Start()
{
  return NotAvailable();
}
