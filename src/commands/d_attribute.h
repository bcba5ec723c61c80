// ATTRIBUTE: define attributes.
#pragma once

#include "commands/commands.h"

class cCmdAttribute : public cCommand
{
public:
  cCmdAttribute();
  eCommandState Start() override;
};
