// JUNCTION: place a net junction.
#pragma once

#include "commands/commands.h"

class cCmdJunction : public cCommand
{
public:
  cCmdJunction();
  eCommandState Start() override;
};
