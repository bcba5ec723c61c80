#include "commands/d_layer.h"

cCmdLayer::cCmdLayer()
{
}

cCommand::eCommandState cCmdLayer::Start()
{
  return NotAvailable();
}
