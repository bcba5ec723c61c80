// QROUTEAIRWIRE: quick Route Airwire.
#pragma once

#include "commands/commands.h"

class cCmdQuickRouteAirWire : public cCommand
{
public:
  cCmdQuickRouteAirWire();
  eCommandState Start() override;
};
