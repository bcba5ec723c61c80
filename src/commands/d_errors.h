// ERRORS: show errors found by ERC or DRC.
#pragma once

#include "commands/commands.h"

class cCmdErrors : public cCommand
{
public:
  cCmdErrors();
  eCommandState Start() override;
};
