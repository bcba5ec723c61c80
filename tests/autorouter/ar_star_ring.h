// A random star-shaped closed ring around a centre: one corner per sector at a radius
// between low and high, for obstacles and holes of the skeleton's geometry tests.
#pragma once

#include "autorouter/arvoronoi.h"

#include <cmath>
#include <random>

inline tVorPolygon::ring_type ArStarRing(std::mt19937& random, double cx, double cy, double low, double high,
                                         int count)
{
  std::uniform_real_distribution<double> unit(0, 1);
  const double pi = std::acos(-1.0);
  tVorPolygon::ring_type ring;
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * pi * (i + 0.8 * unit(random)) / count;
    const double r = low + (high - low) * unit(random);
    ring.push_back(tVorPoint(cx + r * std::cos(angle), cy + r * std::sin(angle)));
  }
  ring.push_back(ring.front());
  return ring;
}
