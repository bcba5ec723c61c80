// VALUE: define the value of an object.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdValue : public cCommand
{
public:
  cCmdValue();
  eCommandState Start() override;

private:
  QString m_text;
};
