// WINDOW: select the visible drawing area.
#pragma once

#include "commands/commands.h"

class cCmdWindow : public cCommand
{
public:
  cCmdWindow();
  eCommandState Start() override;
};
