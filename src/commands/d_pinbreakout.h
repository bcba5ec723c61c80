// PINBREAKOUT: breakout pins.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>
#include <vector>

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
