#include "commands/d_addspicemodel.h"

cCmdAddSpiceModel::cCmdAddSpiceModel()
{
}

cCommand::eCommandState cCmdAddSpiceModel::Start()
{
  return NotAvailable();
}
