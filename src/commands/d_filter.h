// FILTER: run Filter.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdFilter : public cCommand
{
public:
  cCmdFilter();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
};
