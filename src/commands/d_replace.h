// REPLACE: replace a part with a different device.
#pragma once

#include "commands/commands.h"

class cCmdReplace : public cCommand
{
public:
  cCmdReplace();
  eCommandState Start() override;
};
