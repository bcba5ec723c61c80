// COPY: copy an object.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdCopy : public cCommand
{
public:
  cCmdCopy();
  eCommandState Start() override;

private:
  QString m_text1;
  QString m_text2;
  QString m_text3;
};
