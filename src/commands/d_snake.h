// SNAKE: play Snake.
#pragma once

#include "commands/commands.h"

class cCmdSnake : public cCommand
{
public:
  cCmdSnake();
  eCommandState Start() override;
};
