#include "commands/d_circle.h"

cCmdCircle::cCmdCircle()
{
}

cCommand::eCommandState cCmdCircle::Start()
{
  return NotAvailable();
}
