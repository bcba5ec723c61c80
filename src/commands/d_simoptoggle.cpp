#include "commands/d_simoptoggle.h"

cCmdSimOpToggle::cCmdSimOpToggle()
{
}

cCommand::eCommandState cCmdSimOpToggle::Start()
{
  return NotAvailable();
}
