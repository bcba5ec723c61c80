// SIMOPTOGGLE: toggle simulation results.
#pragma once

#include "commands/commands.h"

class cCmdSimOpToggle : public cCommand
{
public:
  cCmdSimOpToggle();
  eCommandState Start() override;
};
