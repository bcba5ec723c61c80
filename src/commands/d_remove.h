// REMOVE: remove an object.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdRemove : public cCommand
{
public:
  cCmdRemove();
  eCommandState Start() override;

private:
  QString m_text;
};
