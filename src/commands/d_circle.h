// CIRCLE: draw a circle.
#pragma once

#include "commands/commands.h"

class cCmdCircle : public cCommand
{
public:
  cCmdCircle();
  eCommandState Start() override;
};
