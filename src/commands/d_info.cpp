#include "commands/d_info.h"

cCmdInfo::cCmdInfo()
{
}

cCommand::eCommandState cCmdInfo::Start()
{
  return NotAvailable();
}
