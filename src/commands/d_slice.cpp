#include "commands/d_slice.h"

cCmdSlice::cCmdSlice()
{
}

cCommand::eCommandState cCmdSlice::Start()
{
  return NotAvailable();
}
