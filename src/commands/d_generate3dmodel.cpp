#include "commands/d_generate3dmodel.h"

cCmdGenerate3DModel::cCmdGenerate3DModel()
{
}

cCommand::eCommandState cCmdGenerate3DModel::Start()
{
  return NotAvailable();
}
