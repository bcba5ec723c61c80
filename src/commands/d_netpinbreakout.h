// NETBREAKOUT: breakout nets from pins.
#pragma once

#include "commands/commands.h"

class cCmdNetPinBreakout : public cCommand
{
public:
  cCmdNetPinBreakout();
  eCommandState Start() override;
};
