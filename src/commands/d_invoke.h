// INVOKE: activate another gate from a device.
#pragma once

#include "commands/commands.h"

class cCmdInvoke : public cCommand
{
public:
  cCmdInvoke();
  eCommandState Start() override;
};
