// LOCK: lock position of a part.
#pragma once

#include "commands/commands.h"

class cCmdLock : public cCommand
{
public:
  cCmdLock();
  eCommandState Start() override;
};
