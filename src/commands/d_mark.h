// MARK: place mark to display relative coordinates.
#pragma once

#include "commands/commands.h"

class cCmdMark : public cCommand
{
  Q_OBJECT
public:
  cCmdMark();
  eCommandState Start() override;
};
