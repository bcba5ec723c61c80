#include "commands/d_description.h"

cCmdDescription::cCmdDescription()
{
}

cCommand::eCommandState cCmdDescription::Start()
{
  return NotAvailable();
}
