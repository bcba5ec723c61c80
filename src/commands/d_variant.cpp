#include "commands/d_variant.h"

cCmdVariant::cCmdVariant()
{
}

cCommand::eCommandState cCmdVariant::Start()
{
  return NotAvailable();
}
