// GATESWAP: swap equivalent gates.
#pragma once

#include "commands/commands.h"

class cCmdGateswap : public cCommand
{
public:
  cCmdGateswap();
  eCommandState Start() override;
};
