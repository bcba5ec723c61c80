// ROUTEDIFF: route a Differential Pair.
#pragma once

#include "routing/d_multiroute.h"

class cCmdDiffPairRoute : public cCmdMultiRoute
{
public:
  cCmdDiffPairRoute();
  eCommandState Start() override;
};
