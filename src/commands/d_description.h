// DESCRIPTION: edit description.
#pragma once

#include "commands/commands.h"

#include <QString>

class cCmdDescription : public cCommand
{
public:
  cCmdDescription();
  eCommandState Start() override;

private:
  QString m_text;
};
