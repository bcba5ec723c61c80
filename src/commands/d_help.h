// HELP: get help.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdHelp : public cCommand
{
public:
  cCmdHelp();
  eCommandState Start() override;

private:
  QString m_text;
};
