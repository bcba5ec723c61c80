// RECT: draw a rectangle.
#pragma once

#include "commands/commands.h"

class cCmdRect : public cCommand
{
public:
  cCmdRect();
  eCommandState Start() override;
};
