// MENU: define the command menu.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class cCmdMenu : public cCommand
{
  Q_OBJECT
public:
  cCmdMenu();
  eCommandState Start() override;

private:
  QStringList m_list;
};
