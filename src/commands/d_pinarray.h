// PINARRAY: draw an array of pins.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>

class cCmdPinArray : public cCommand
{
public:
  cCmdPinArray();
  eCommandState Start() override;

private:
  oAny* m_object = nullptr;
  QStringList m_list;
};
