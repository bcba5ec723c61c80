// PATTERN: create pattern.
#pragma once

#include "commands/commands.h"

class cCmdPattern : public cCommand
{
public:
  cCmdPattern();
  eCommandState Start() override;
};
