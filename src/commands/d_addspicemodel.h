// MAPTOMODEL: attach a SPICE model to a device.
#pragma once

#include "commands/commands.h"

class cCmdAddSpiceModel : public cCommand
{
public:
  cCmdAddSpiceModel();
  eCommandState Start() override;
};
