#include "commands/d_rotate.h"

cCmdRotate::cCmdRotate()
{
}

cCommand::eCommandState cCmdRotate::Start()
{
  return NotAvailable();
}
