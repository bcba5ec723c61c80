// DSOURCESETUP: setup a digital source for simulation.
#pragma once

#include "commands/commands.h"

class cCmdDigitalSourceSetup : public cCommand
{
public:
  cCmdDigitalSourceSetup();
  eCommandState Start() override;

private:
  oAny* m_first = nullptr;
  oAny* m_second = nullptr;
};
