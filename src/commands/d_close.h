// CLOSE: close this window.
#pragma once

#include "commands/commands.h"

class cCmdClose : public cCommand
{
public:
  cCmdClose();
  eCommandState Start() override;
};
