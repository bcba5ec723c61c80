// Random closed rings for the skeleton's geometry tests: a star round a centre (one corner
// per sector at a radius between low and high), and a comb of teeth on a lattice.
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

// Teeth from (0, 0) along x, each 1 to 3 steps wide and base plus 0 to steps - 1 steps high;
// every corner lies on the lattice of the step.
inline tVorPolygon::ring_type ArCombRing(std::mt19937& random, int teeth, double step, double base, int steps)
{
  std::uniform_real_distribution<double> unit(0, 1);
  tVorPolygon::ring_type ring;
  ring.push_back(tVorPoint(0, 0));
  double x = 0;
  for (int i = 0; i < teeth; ++i) {
    const double top = base + step * int(unit(random) * steps);
    ring.push_back(tVorPoint(x, top));
    x += step * (1 + int(unit(random) * 3));
    ring.push_back(tVorPoint(x, top));
  }
  ring.push_back(tVorPoint(x, 0));
  ring.push_back(ring.front());
  return ring;
}
