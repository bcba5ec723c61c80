// FANOUT: fanout Devices and Signals.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdFanout : public cCommand
{
public:
  cCmdFanout();
  eCommandState Start() override;

  // The target the context menu chose by its entry's label: 0 device, 1 signal, -1
  // none.
  static int GetRequestedMode() { return requestedMode; }

private:
  friend void SetFanoutModeFromLabel(const QString& label);
  static int requestedMode;
};

// "Fanout Device" 0, "Fanout Signal" 1, any other label -1.
void SetFanoutModeFromLabel(const QString& label);
