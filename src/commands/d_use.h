// USE: open library manager.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class cCmdUse : public cCommand
{
public:
  cCmdUse();
  eCommandState Start() override;

private:
  QStringList m_list;
};
