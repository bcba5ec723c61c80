#include "commands/d_dimension.h"

cCmdDimension::cCmdDimension()
{
}

cCommand::eCommandState cCmdDimension::Start()
{
  return NotAvailable();
}
