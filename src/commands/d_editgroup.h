// EDITGROUP: edit groups to add/remove objects.
#pragma once

#include "commands/commands.h"

class cCmdEditGroup : public cCommand
{
public:
  cCmdEditGroup();
  eCommandState Start() override;
};
