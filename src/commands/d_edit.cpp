#include "commands/d_edit.h"

cCmdEdit::cCmdEdit()
{
}

cCommand::eCommandState cCmdEdit::Start()
{
  return NotAvailable();
}
