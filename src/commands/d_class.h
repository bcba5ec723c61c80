// CLASS: define net classes.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdClass : public cCommand
{
public:
  cCmdClass();
  eCommandState Start() override;
  eCommandState AfterParameters() override;

  // Runs the net class dialog and, when it is accepted, applies its classes and its
  // moves in one undo step; whether it was accepted.
  bool RunDialog();

private:
  QString m_text;
};
