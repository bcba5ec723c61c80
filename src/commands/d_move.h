// MOVE: move an object.
#pragma once

#include "commands/commands.h"

class cCmdMove : public cCommand
{
public:
  cCmdMove();
  eCommandState Start() override;

private:
  uint16_t m_value = 0;
};
