// Pours for the Gerber writer's tests: rings of corners made into a contour list.
#pragma once

#include "geometry/contour.h"

#include <vector>

namespace output_test {

// A list of closed rings; the first begins the polygon.
inline tContourList MakeRings(const std::vector<std::vector<tPoint>>& rings)
{
  int records = 1;
  for (const auto& ring : rings)
    records += int(ring.size()) + 2;
  tContourList list(NewContour(records));
  cContour* c = list.get();
  bool first = true;
  for (const auto& ring : rings) {
    c->count = 0;
    c->flags = first ? cContour::PolygonStart : 0;
    first = false;
    for (const tPoint& p : ring)
      c->AddPoint(p);
    c = c->Close(-1);
  }
  return list;
}

// An upright square, clockwise (an outer ring) or counter-clockwise (a hole).
inline std::vector<tPoint> Square(int x1, int y1, int x2, int y2, bool clockwise = true)
{
  if (clockwise)
    return {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

} // namespace output_test
