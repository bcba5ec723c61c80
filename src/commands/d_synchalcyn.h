// HALCYNSYNC and HALCYNLINK: synchronise a board with a Halcyn PCB.
#pragma once

#include "commands/commands.h"

class cCmdSyncHalcyn : public cCommand
{
public:
  cCmdSyncHalcyn();
  // Only in a board.
  eCommandState Start() override;
  // A word suppresses the work: the line then ends without it.
  eCommandState WordParameter(const QString& text) override;
  // The sync window; whatever it changes in the board is one undo step.
  eCommandState AfterParameters() override;
};
