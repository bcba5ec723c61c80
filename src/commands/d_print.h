// PRINT: print drawing.
#pragma once

#include "commands/commands.h"

class cCmdPrint : public cCommand
{
public:
  cCmdPrint();
  eCommandState Start() override;
};
