// REPOSITION and SMASH: separate name/value from part.
#pragma once

#include "commands/commands.h"

class cCmdRepositionAttributes : public cCommand
{
public:
  cCmdRepositionAttributes();
  eCommandState Start() override;
};
