#include "commands/d_launch.h"

cCmdLaunch::cCmdLaunch()
{
}

cCommand::eCommandState cCmdLaunch::Start()
{
  return NotAvailable();
}
