// PACKAGE: define a package variant.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdPackage : public cCommand
{
public:
  cCmdPackage();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
};
