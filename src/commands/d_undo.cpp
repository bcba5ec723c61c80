#include "commands/d_undo.h"

cCmdUndo::cCmdUndo()
{
}

cCommand::eCommandState cCmdUndo::Start()
{
  return NotAvailable();
}
