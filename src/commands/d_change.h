// CHANGE: change object properties.
#pragma once

#include "commands/commands.h"

#include <QDateTime>
#include <QString>

class cCmdChange : public cCommand
{
public:
  cCmdChange();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
  QString m_text3;
  QString m_text4;
  QDateTime m_time;
};
