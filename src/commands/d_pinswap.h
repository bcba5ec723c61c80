// PINSWAP: swap equivalent pins/pads.
#pragma once

#include "commands/commands.h"

#include <vector>

class cCmdPinswap : public cCommand
{
public:
  cCmdPinswap();
  eCommandState Start() override;

private:
  std::vector<oAny*> m_array;
};
