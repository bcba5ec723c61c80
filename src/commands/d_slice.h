// SLICE: slice lines.
#pragma once

#include "commands/commands.h"

class cCmdSlice : public cCommand
{
public:
  cCmdSlice();
  eCommandState Start() override;
};
