// ROUTEMULTI: route Multiple Airwires.
#pragma once

#include "commands/commands.h"

class cCmdMultiRoute : public cCommand
{
public:
  cCmdMultiRoute();
  eCommandState Start() override;
};
