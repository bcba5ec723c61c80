// HALCYNSYNC and HALCYNLINK: synchronise a board with a Halcyn PCB.
#pragma once

#include "commands/commands.h"

class cCmdSyncHalcyn : public cCommand
{
public:
  cCmdSyncHalcyn();
  eCommandState Start() override;
};
