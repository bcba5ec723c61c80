// TEXT: draw a text.
#pragma once

#include "commands/commands.h"

class cCmdText : public cCommand
{
public:
  cCmdText();
  eCommandState Start() override;
};
