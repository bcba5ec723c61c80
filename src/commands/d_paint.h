// PAINTROLLER: paint object properties.
#pragma once

#include "commands/commands.h"

class cCmdPaint : public cCommand
{
public:
  cCmdPaint();
  eCommandState Start() override;
};
