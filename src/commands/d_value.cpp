#include "commands/d_value.h"

cCmdValue::cCmdValue()
{
}

cCommand::eCommandState cCmdValue::Start()
{
  return NotAvailable();
}
