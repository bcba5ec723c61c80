// HALCYNTEAM: publish files to Halcyn Team..
#pragma once

#include "commands/commands.h"

class cCmdPublishToHalcyn : public cCommand
{
public:
  cCmdPublishToHalcyn();
  eCommandState Start() override;
};
