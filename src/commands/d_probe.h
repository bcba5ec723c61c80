// VPROBE and VPPROBE: place a voltage probe on a net.
#pragma once

#include "commands/commands.h"

class cCmdProbe : public cCommand
{
public:
  explicit cCmdProbe(int kind = 0);
  eCommandState Start() override;
  int GetKind() const { return m_kind; }

private:
  int m_kind;
};
