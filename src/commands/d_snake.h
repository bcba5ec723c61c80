// SNAKE: play Snake on the visible part of the board.
#pragma once

#include "commands/commands.h"

class cCmdSnake : public cCommand
{
public:
  cCmdSnake();
  // Only a board editor has a board to play on.
  eCommandState Start() override;
  // Opens the game over the editor window; it lives on after the command.
  void Finish() override;
};
