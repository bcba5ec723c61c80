#include "commands/d_board.h"

cCmdBoard::cCmdBoard()
{
}

cCommand::eCommandState cCmdBoard::Start()
{
  return NotAvailable();
}
