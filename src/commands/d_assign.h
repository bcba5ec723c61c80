// ASSIGN: assign function keys.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdAssign : public cCommand
{
public:
  cCmdAssign();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
};
