// QROUTESIGNAL: quick Route Signal.
#pragma once

#include "commands/commands.h"

class cCmdQuickRouteSignal : public cCommand
{
public:
  cCmdQuickRouteSignal();
  eCommandState Start() override;
};
