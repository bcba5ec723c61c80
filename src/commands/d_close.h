// CLOSE: close this window.
#pragma once

#include "commands/commands.h"

class cCommand;

class cCmdClose : public cCommand
{
public:
  cCmdClose();
  // Finished at once: Finish asks the window to close.
  eCommandState Start() override;
  void Finish() override;
};
