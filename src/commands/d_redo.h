// REDO: redo actions that have been undone.
#pragma once

#include "commands/d_undo.h"

class cCmdRedo : public cCmdUndo
{
public:
  cCmdRedo();
  eCommandState Start() override;
};
