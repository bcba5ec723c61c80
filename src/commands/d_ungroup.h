// UNGROUP: remove persistent group.
#pragma once

#include "commands/commands.h"

class cCmdUngroup : public cCommand
{
public:
  cCmdUngroup();
  eCommandState Start() override;
};
