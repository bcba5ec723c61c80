// PIN: draw a pin.
#pragma once

#include "commands/commands.h"

class cCmdPin : public cCommand
{
public:
  cCmdPin();
  eCommandState Start() override;
};
