// BREAKOUTBUS and BREAKOUTSEL and BREAKOUTSNG: breakout bus.
#pragma once

#include "commands/commands.h"

class cCmdBusBreakout : public cCommand
{
public:
  explicit cCmdBusBreakout(int mode = 0);
  eCommandState Start() override;
  int GetMode() const { return m_mode; }

private:
  int m_mode;
};
