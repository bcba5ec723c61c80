// LABEL: place a label displaying a net/bus name.
#pragma once

#include "commands/commands.h"

class cCmdLabel : public cCommand
{
public:
  cCmdLabel();
  eCommandState Start() override;
};
