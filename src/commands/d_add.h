// ADD: add a part.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdAdd : public cCommand
{
public:
  cCmdAdd();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
  QString m_text3;
  QString m_text4;
  QString m_text5;
};
