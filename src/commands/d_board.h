// BOARD: switch to board.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdBoard : public cCommand
{
public:
  cCmdBoard();
  eCommandState Start() override;

private:
  QString m_text;
};
