// ROUTEMULTI: route Multiple Airwires.
#pragma once

#include "routing/d_interactiveroute.h"

class cCmdMultiRoute : public cCmdInteractiveRoute
{
public:
  cCmdMultiRoute();
  eCommandState Start() override;
};
