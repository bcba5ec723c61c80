// LINE and WIRE: draw lines.
#pragma once

#include "commands/d_drawline.h"

class cCmdWire : public cCmdDrawLine
{
public:
  cCmdWire();
  eCommandState Start() override;
};
