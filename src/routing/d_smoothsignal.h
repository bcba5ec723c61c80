// QROUTESMOOTH: smooth Selected Signal.
#pragma once

#include "commands/commands.h"

class cCmdSmoothSignal : public cCommand
{
public:
  cCmdSmoothSignal();
  eCommandState Start() override;
};
