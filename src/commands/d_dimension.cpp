#include "commands/d_dimension.h"

const cCmdDimension* cCmdDimension::placing = nullptr;

cCmdDimension::cCmdDimension()
{
  placing = this;
}

cCmdDimension::~cCmdDimension()
{
  if (placing == this)
    placing = nullptr;
}

cCommand::eCommandState cCmdDimension::Start()
{
  return NotAvailable();
}
