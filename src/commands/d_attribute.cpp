#include "commands/d_attribute.h"

cCmdAttribute::cCmdAttribute()
{
}

cCommand::eCommandState cCmdAttribute::Start()
{
  return NotAvailable();
}
