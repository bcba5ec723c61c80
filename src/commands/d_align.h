// ALIGN: align objects.
#pragma once

#include "commands/commands.h"

class cCmdAlign : public cCommand
{
public:
  cCmdAlign();
  eCommandState Start() override;
};
