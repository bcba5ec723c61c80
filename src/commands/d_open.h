// OPEN: open a library.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdOpen : public cCommand
{
public:
  cCmdOpen();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
};
