// PINBREAKOUT: breakout pins.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>
#include <vector>

// The naming of the nets PINBREAKOUT draws, as the object context menu's option text
// chose it for the next run.
extern QString PinBreakoutFormat;

class cCmdPinBreakout : public cCommand
{
public:
  cCmdPinBreakout();
  eCommandState Start() override;

private:
  int m_words[5] = {};
  QStringList m_list;
  std::vector<std::vector<oAny*>> m_block;
};
