// RATSNEST: calculate shortest airwires.
#pragma once

#include "commands/commands.h"

#include <QHash>
#include <QString>
#include <QStringList>

class cCmdRatsnest : public cCommand
{
public:
  cCmdRatsnest();
  eCommandState Start() override;

private:
  QHash<QString, QString> m_hash1;
  QHash<QString, QString> m_hash2;
  QStringList m_list;
};
