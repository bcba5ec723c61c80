#include "commands/d_pinarray.h"

cCmdPinArray::cCmdPinArray()
{
}

cCommand::eCommandState cCmdPinArray::Start()
{
  return NotAvailable();
}
