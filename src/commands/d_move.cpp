#include "commands/d_move.h"

cCmdMove::cCmdMove()
{
}

cCommand::eCommandState cCmdMove::Start()
{
  return NotAvailable();
}
