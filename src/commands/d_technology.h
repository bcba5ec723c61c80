// TECHNOLOGY: define technologies for a device.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class cCmdTechnology : public cCommand
{
public:
  cCmdTechnology();
  eCommandState Start() override;

private:
  QStringList m_list;
  QString m_text;
};
