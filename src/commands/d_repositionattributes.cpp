#include "commands/d_repositionattributes.h"

cCmdRepositionAttributes::cCmdRepositionAttributes()
{
}

cCommand::eCommandState cCmdRepositionAttributes::Start()
{
  return NotAvailable();
}
