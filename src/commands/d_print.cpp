#include "commands/d_print.h"

cCmdPrint::cCmdPrint()
{
}

cCommand::eCommandState cCmdPrint::Start()
{
  return NotAvailable();
}
