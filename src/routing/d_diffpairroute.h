// ROUTEDIFF: route a Differential Pair.
#pragma once

#include "routing/d_interactiveroute.h"

class cCmdDiffPairRoute : public cCmdInteractiveRoute
{
public:
  cCmdDiffPairRoute();
  eCommandState Start() override;
};
