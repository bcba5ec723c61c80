// SET: set program parameters.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class cCmdSet : public cCommand
{
public:
  cCmdSet();
  eCommandState Start() override;

private:
  QString m_text;
  QStringList m_list;
};
