// CUT: copy group to clipboard.
#pragma once

#include "commands/commands.h"

#include <cstdint>

// Puts the group on the clipboard with a reference point: the point clicked or typed,
// or the group's centre when the command ends without one. It removes nothing; the
// Ctrl+X road queues DELETE afterwards.
class cCmdCut : public cCommand
{
public:
  cCmdCut();

  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;

private:
  int32_t m_referenceX = 0;
  int32_t m_referenceY = 0;
  uint32_t m_referenceFlags = 0;
  bool m_pointGiven = false;
};
