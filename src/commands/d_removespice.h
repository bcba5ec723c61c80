// REMOVEMODEL: remove SPICE model.
#pragma once

#include "commands/commands.h"

class cCmdRemoveSpice : public cCommand
{
public:
  cCmdRemoveSpice();
  eCommandState Start() override;
};
