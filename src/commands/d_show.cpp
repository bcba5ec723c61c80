#include "commands/d_show.h"

cCmdShow::cCmdShow()
{
}

cCommand::eCommandState cCmdShow::Start()
{
  return NotAvailable();
}
