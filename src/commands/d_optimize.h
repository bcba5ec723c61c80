// OPTIMIZE: join wire segments which lie in a straight line.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdOptimize : public cCommand
{
public:
  cCmdOptimize();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
};
