// MEANDER: replace a part of a wire with a meander.
#pragma once

#include "commands/commands.h"

class cCmdMeander : public cCommand
{
public:
  cCmdMeander();
  eCommandState Start() override;
};
