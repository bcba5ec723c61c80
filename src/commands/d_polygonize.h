// POLYGONIZE and POLYGONIZECOPY and POLYGONIZEREPLACE: turn closed set of wires into polygon.
#pragma once

#include "commands/commands.h"

class cCmdPolygonize : public cCommand
{
public:
  explicit cCmdPolygonize(int mode = 0);
  eCommandState Start() override;
  int GetMode() const { return m_mode; }

private:
  int m_mode;
};
