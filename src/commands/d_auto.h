// AUTO: start the autorouter.
#pragma once

#include "commands/commands.h"

class cCmdAuto : public cCommand
{
public:
  cCmdAuto();
  eCommandState Start() override;
};
