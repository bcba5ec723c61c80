#include "commands/d_junction.h"

cCmdJunction::cCmdJunction()
{
}

cCommand::eCommandState cCmdJunction::Start()
{
  return NotAvailable();
}
