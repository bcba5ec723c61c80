#include "routing/d_meander.h"

cCmdMeander::cCmdMeander()
{
}

cCommand::eCommandState cCmdMeander::Start()
{
  return NotAvailable();
}
