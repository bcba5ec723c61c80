#include "commands/d_export.h"

cCmdExport::cCmdExport()
{
}

cCommand::eCommandState cCmdExport::Start()
{
  return NotAvailable();
}
