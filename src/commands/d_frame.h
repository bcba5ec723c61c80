// FRAME: draw a frame.
#pragma once

#include "commands/commands.h"

class cCmdFrame : public cCommand
{
public:
  cCmdFrame();
  eCommandState Start() override;
};
