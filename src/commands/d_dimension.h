// DIMENSION: draw a dimension.
#pragma once

#include "commands/commands.h"

class cCmdDimension : public cCommand
{
public:
  cCmdDimension();
  eCommandState Start() override;
};
