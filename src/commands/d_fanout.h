// FANOUT: fanout Devices and Signals.
#pragma once

#include "commands/commands.h"

class cCmdFanout : public cCommand
{
public:
  cCmdFanout();
  eCommandState Start() override;
};
