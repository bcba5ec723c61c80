#include "commands/d_pin.h"

cCmdPin::cCmdPin()
{
}

cCommand::eCommandState cCmdPin::Start()
{
  return NotAvailable();
}
