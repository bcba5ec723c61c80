// REROUTE: reroute a device or signal.
#pragma once

#include "commands/commands.h"

class cCmdReroute : public cCommand
{
public:
  cCmdReroute();
  eCommandState Start() override;
};
