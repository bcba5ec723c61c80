// RENAME: rename an object.
#pragma once

#include "commands/commands.h"

class cCmdRename : public cCommand
{
public:
  cCmdRename();
  eCommandState Start() override;
};
