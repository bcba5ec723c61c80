// SPLINE: draw a spline.
#pragma once

#include "commands/commands.h"

class cCmdSpline : public cCommand
{
public:
  cCmdSpline();
  eCommandState Start() override;
};
