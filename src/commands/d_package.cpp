#include "commands/d_package.h"

cCmdPackage::cCmdPackage()
{
}

cCommand::eCommandState cCmdPackage::Start()
{
  return NotAvailable();
}
