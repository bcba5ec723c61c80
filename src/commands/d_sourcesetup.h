// SOURCESETUP: setup a source for simulation.
#pragma once

#include "commands/commands.h"

class cCmdSourceSetup : public cCommand
{
public:
  cCmdSourceSetup();
  eCommandState Start() override;
};
