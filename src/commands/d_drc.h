// DRC: design Rule Check.
#pragma once

#include "commands/commands.h"

class cCmdDrc : public cCommand
{
public:
  cCmdDrc();
  eCommandState Start() override;
};
