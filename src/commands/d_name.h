// NAME: define the name of an object.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdName : public cCommand
{
public:
  cCmdName();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
};
