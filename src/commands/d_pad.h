// PAD: draw a pad.
#pragma once

#include "commands/commands.h"

class cCmdPad : public cCommand
{
public:
  cCmdPad();
  eCommandState Start() override;
};
