// Rings and line strings of the router's geometry as plain coordinate lists, so that a
// test compares them with a table and a failure prints them.
#pragma once

#include "routing/contourmaker.h"

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace RingPoints {

using tXY = std::pair<double, double>;
using tXYList = std::vector<tXY>;

template <class Points> tXYList XY(const Points& points)
{
  tXYList list;
  for (const tDoublePoint& point : points)
    list.emplace_back(point.x(), point.y());
  return list;
}

inline tRing MakeRing(std::initializer_list<tXY> points)
{
  tRing ring;
  for (const tXY& point : points)
    ring.push_back(tDoublePoint(point.first, point.second));
  return ring;
}

inline tLineString MakeLine(std::initializer_list<tXY> points)
{
  tLineString line;
  for (const tXY& point : points)
    line.push_back(tDoublePoint(point.first, point.second));
  return line;
}

// Equal within the tolerance, point by point.
inline bool Near(const tXYList& a, const tXYList& b, double tolerance = 1e-6)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].first - b[i].first) > tolerance || std::fabs(a[i].second - b[i].second) > tolerance)
      return false;
  return true;
}

inline tXYList Turned(const tXYList& points, double angle, tXY centre = {0, 0})
{
  tXYList turned;
  const double c = std::cos(angle), s = std::sin(angle);
  for (const tXY& p : points) {
    const double dx = p.first - centre.first, dy = p.second - centre.second;
    turned.emplace_back(c * dx - s * dy + centre.first, s * dx + c * dy + centre.second);
  }
  return turned;
}

} // namespace RingPoints
