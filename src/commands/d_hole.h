// HOLE: draw a hole.
#pragma once

#include "commands/commands.h"

class cCmdHole : public cCommand
{
public:
  cCmdHole();
  eCommandState Start() override;
};
