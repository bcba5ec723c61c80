// MODULE: create a module and add a module instance.
#pragma once

#include "commands/commands.h"

class cCmdModule : public cCommand
{
public:
  cCmdModule();
  eCommandState Start() override;
};
