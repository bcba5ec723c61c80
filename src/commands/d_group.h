// GROUP: define a group.
#pragma once

#include "commands/commands.h"

class cCmdGroup : public cCommand
{
public:
  cCmdGroup();
  // Waits for the user as the idle command.
  eCommandState Start() override;
};
