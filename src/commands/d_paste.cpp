#include "commands/d_paste.h"

cCmdPaste::cCmdPaste()
{
}

cCommand::eCommandState cCmdPaste::Start()
{
  return NotAvailable();
}
