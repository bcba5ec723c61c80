// SIGNAL: define electrical connection.
#pragma once

#include "commands/commands.h"

class cCmdSignal : public cCommand
{
public:
  cCmdSignal();
  eCommandState Start() override;
};
