// QUIT: leave the program.
#pragma once

#include "commands/commands.h"

class cCmdQuit : public cCommand
{
public:
  cCmdQuit();
  eCommandState Start() override;
};
