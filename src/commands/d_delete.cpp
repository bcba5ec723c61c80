#include "commands/d_delete.h"

cCmdDelete::cCmdDelete()
{
}

cCommand::eCommandState cCmdDelete::Start()
{
  return NotAvailable();
}
