// EDIT: edit device, footprint or symbol.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdEdit : public cCommand
{
public:
  cCmdEdit();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
};
