// BUS and BUSFROMSEL: draw a bus.
#pragma once

#include "commands/commands.h"

class cCmdBus : public cCommand
{
public:
  explicit cCmdBus(int mode = 0);
  eCommandState Start() override;
  int GetMode() const { return m_mode; }

private:
  int m_mode;
};
