// ROUTE: route Airwire.
#pragma once

#include "routing/d_interactiveroute.h"

class cCmdSingleRoute : public cCmdInteractiveRoute
{
public:
  cCmdSingleRoute();
  eCommandState Start() override;
};
