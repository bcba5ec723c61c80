#include "commands/d_text.h"

cCmdText::cCmdText()
{
}

cCommand::eCommandState cCmdText::Start()
{
  return NotAvailable();
}
