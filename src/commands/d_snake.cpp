#include "commands/d_snake.h"

cCmdSnake::cCmdSnake()
{
}

cCommand::eCommandState cCmdSnake::Start()
{
  return NotAvailable();
}
