// NET: draw an electrical connection.
#pragma once

#include "commands/commands.h"

class cCmdNet : public cCommand
{
public:
  cCmdNet();
  eCommandState Start() override;
};
