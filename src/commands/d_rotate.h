// ROTATE: rotate an object.
#pragma once

#include "commands/commands.h"

class cCmdRotate : public cCommand
{
public:
  cCmdRotate();
  eCommandState Start() override;
};
