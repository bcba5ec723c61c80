// INFO: show/edit object properties.
#pragma once

#include "commands/commands.h"

class cCmdInfo : public cCommand
{
public:
  cCmdInfo();
  eCommandState Start() override;
};
