// ROUTEDIFF: route a Differential Pair.
#pragma once

#include "commands/commands.h"

class cCmdDiffPairRoute : public cCommand
{
public:
  cCmdDiffPairRoute();
  eCommandState Start() override;
};
