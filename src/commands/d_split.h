// SPLIT: split/bend a line.
#pragma once

#include "commands/commands.h"

class cCmdSplit : public cCommand
{
public:
  cCmdSplit();
  eCommandState Start() override;
};
