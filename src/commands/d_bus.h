// BUS and BUSFROMSEL: draw a bus.
#pragma once

#include "commands/commands.h"

class cCmdBus : public cCommand
{
public:
  explicit cCmdBus(int mode = 0);
  eCommandState Start() override;
  int GetMode() const { return m_mode; }

  // The words that are options, not bus alias names; closed by a null pointer and
  // shared with the command's popup.
  static const char* const OptionKeywords[];

private:
  int m_mode;
};
