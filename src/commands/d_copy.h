// COPY: copy an object.
#pragma once

#include "commands/commands.h"
#include "model/o_any.h"

#include <QString>

class cCmdCopy : public cCommand
{
public:
  cCmdCopy();
  eCommandState Start() override;

private:
  // While the command runs, copies of locked objects follow the cursor.
  cLockOverride m_lockOverride;
  QString m_text1;
  QString m_text2;
  QString m_text3;
};
