// NEWGROUP: create a new persistent group.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdNewGroup : public cCommand
{
public:
  cCmdNewGroup();
  eCommandState Start() override;

private:
  QString m_text;
};
