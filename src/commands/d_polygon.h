// POLYGON: draw a polygon.
#pragma once

#include "commands/commands.h"

class cCmdPolygon : public cCommand
{
public:
  cCmdPolygon();
  eCommandState Start() override;
};
