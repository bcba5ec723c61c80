// MANUFACTURING: manufacturing tools & preview.
#pragma once

#include "commands/commands.h"

class cCmdMfg : public cCommand
{
public:
  cCmdMfg();
  eCommandState Start() override;
};
