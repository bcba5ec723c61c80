// SIMULATION: run simulation.
#pragma once

#include "commands/commands.h"

class cCmdSimulate : public cCommand
{
public:
  cCmdSimulate();
  eCommandState Start() override;
};
