// QUIT: leave the program.
#pragma once

#include "commands/commands.h"

class cCmdQuit : public cCommand
{
public:
  cCmdQuit();
  // Finished at once: Finish asks the window to quit.
  eCommandState Start() override;
  void Finish() override;
};
