// QROUTEMULTI: quick Route Multiple Airwires.
#pragma once

#include "commands/commands.h"

class cCmdQuickRouteMulti : public cCommand
{
public:
  cCmdQuickRouteMulti();
  eCommandState Start() override;
};
