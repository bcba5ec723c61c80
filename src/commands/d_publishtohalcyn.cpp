#include "commands/d_publishtohalcyn.h"

cCmdPublishToHalcyn::cCmdPublishToHalcyn()
{
}

cCommand::eCommandState cCmdPublishToHalcyn::Start()
{
  return NotAvailable();
}
