// MITER: miter wires.
#pragma once

#include "commands/commands.h"

class cCmdMiter : public cCommand
{
public:
  cCmdMiter();
  eCommandState Start() override;
};
