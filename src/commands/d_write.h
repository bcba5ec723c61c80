// WRITE: save drawing.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdWrite : public cCommand
{
public:
  cCmdWrite();
  eCommandState Start() override;

private:
  QString m_text;
};
