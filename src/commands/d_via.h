// VIA: draw a via.
#pragma once

#include "commands/commands.h"

class cCmdVia : public cCommand
{
public:
  cCmdVia();
  eCommandState Start() override;
};
