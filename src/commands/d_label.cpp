#include "commands/d_label.h"

cCmdLabel::cCmdLabel()
{
}

cCommand::eCommandState cCmdLabel::Start()
{
  return NotAvailable();
}
