#include "commands/d_rename.h"

cCmdRename::cCmdRename()
{
}

cCommand::eCommandState cCmdRename::Start()
{
  return NotAvailable();
}
