// Builds contour lists for the geometry tests from plain point lists.
#pragma once

#include "geometry/contour.h"

#include <initializer_list>
#include <ostream>
#include <vector>

inline void PrintTo(const tPoint& p, std::ostream* os)
{
  *os << "(" << p.x << ", " << p.y << ")";
}

inline void PrintTo(const cBox& b, std::ostream* os)
{
  *os << "[" << b.left << ", " << b.bottom << ", " << b.right << ", " << b.top << "]";
}

struct tTestContour {
  std::vector<tPoint> points;  // distinct points; the closing point is added
  int32_t flags = 0;
};

// One block holding the contours in order, each closed, then the terminator.
inline tContourList MakeContourList(const std::vector<tTestContour>& contours)
{
  int32_t records = 0;
  for (const tTestContour& c : contours)
    records += int32_t(c.points.size()) + 2;
  tContourList list(NewContour(records));
  cContour* c = list.get();
  for (const tTestContour& source : contours) {
    for (size_t i = 0; i < source.points.size(); ++i)
      c->SetPoint(int32_t(i), source.points[i].x, source.points[i].y);
    c->Records()[1] = source.flags;
    c = c->Close(int32_t(source.points.size()));
  }
  return list;
}

inline std::vector<tPoint> ContourPoints(const cContour* c)
{
  std::vector<tPoint> points;
  c->AppendToVector(points);
  return points;
}

// Clockwise square with y up.
inline tTestContour Square(int32_t left, int32_t bottom, int32_t size, int32_t flags = 0)
{
  return {{{left + size, bottom}, {left, bottom}, {left, bottom + size}, {left + size, bottom + size}},
          flags};
}
