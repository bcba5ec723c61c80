// ASSIGN: assign function keys.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdAssign : public cCommand
{
public:
  cCmdAssign();
  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

private:
  // The key word as given and the command text of the further words.
  QString m_text1;
  QString m_text2;
  bool m_haveKey = false;
};
