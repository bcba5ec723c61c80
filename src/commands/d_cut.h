// CUT: copy group to clipboard.
#pragma once

#include "commands/commands.h"

class cCmdCut : public cCommand
{
public:
  cCmdCut();
  eCommandState Start() override;
};
