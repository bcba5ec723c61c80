// UNDO: undo previous operations.
#pragma once

#include "commands/commands.h"

class cCmdUndo : public cCommand
{
public:
  cCmdUndo();
  eCommandState Start() override;
};
