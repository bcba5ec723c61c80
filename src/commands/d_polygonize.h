// POLYGONIZE, POLYGONIZECOPY and POLYGONIZEREPLACE: a click on a wire turns the closed
// chain it belongs to into a polygon with the wire's width, or a click on a polygon's
// edge turns the polygon back into wires. Replacing removes the source; copying keeps
// it, and a chain copied into a polygon asks for the polygon's layer. Alt turns a
// replace into a copy. A click that cannot be served beeps and flashes the object.
#pragma once

#include "commands/commands.h"

#include <cstdint>

class oPolygon;
class oWire;

class cCmdPolygonize : public cCommand
{
public:
  // 1 replaces, 0 copies.
  explicit cCmdPolygonize(int mode = 0);
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  int GetMode() const { return m_mode; }

private:
  bool ChainToPolygon(oWire* wire, bool copy);
  bool PolygonToWires(oWire* edge, bool copy);

  int m_mode;
};
