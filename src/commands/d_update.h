// UPDATE: update library objects.
#pragma once

#include "commands/commands.h"

class cCmdUpdate : public cCommand
{
public:
  cCmdUpdate();
  eCommandState Start() override;
};
