// PREFIX: define default prefix for this deviceset.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdPrefix : public cCommand
{
public:
  cCmdPrefix();
  eCommandState Start() override;

private:
  QString m_text;
};
