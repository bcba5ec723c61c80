// EXPORTSTEP: translate board to 3d step file.
#pragma once

#include "commands/commands.h"

class cCmdGenerate3DModel : public cCommand
{
public:
  cCmdGenerate3DModel();
  eCommandState Start() override;
};
