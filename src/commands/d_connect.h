// CONNECT: define the pin/pad connections.
#pragma once

#include "commands/commands.h"

#include <vector>

class cCmdConnect : public cCommand
{
public:
  cCmdConnect();
  eCommandState Start() override;

private:
  std::vector<int> m_first;
  std::vector<int> m_second;
};
