// The line-drawing base of the drawing commands.
#pragma once

#include "commands/commands.h"

class cCmdDrawLine : public cCommand
{
public:
  cCmdDrawLine();
};
