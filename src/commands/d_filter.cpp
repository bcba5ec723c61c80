#include "commands/d_filter.h"

cCmdFilter::cCmdFilter()
{
}

cCommand::eCommandState cCmdFilter::Start()
{
  return NotAvailable();
}
