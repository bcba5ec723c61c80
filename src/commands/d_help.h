// HELP: open the help page of a command, or the general help.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdHelp : public cCommand
{
public:
  cCmdHelp();
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  // The command asked for; empty for the general help.
  QString m_text;
};
