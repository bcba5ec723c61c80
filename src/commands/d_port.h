// PORT: create a port.
#pragma once

#include "commands/commands.h"

class cCmdPort : public cCommand
{
public:
  cCmdPort();
  eCommandState Start() override;
};
