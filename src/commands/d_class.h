// CLASS: define net classes.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdClass : public cCommand
{
public:
  cCmdClass();
  eCommandState Start() override;

private:
  QString m_text;
};
