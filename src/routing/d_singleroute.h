// ROUTE: route Airwire.
#pragma once

#include "commands/commands.h"

class cCmdSingleRoute : public cCommand
{
public:
  cCmdSingleRoute();
  eCommandState Start() override;
};
