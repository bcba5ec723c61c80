// SMD: draw a surface mount pad.
#pragma once

#include "commands/commands.h"

class cCmdSmd : public cCommand
{
public:
  cCmdSmd();
  eCommandState Start() override;
};
