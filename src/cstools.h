// Small tool functions shared by the whole program.
#pragma once

#include <climits>
#include <cmath>

// Rounds to the nearest integer, halves away from zero. NaN, infinity and values
// outside 32 bits give INT_MIN, the error value of the unit parsers, instead of
// undefined behaviour.
inline int RoundToInt(double value)
{
  if (!std::isfinite(value))
    return INT_MIN;
  const double rounded = value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
  if (rounded < double(INT_MIN) || rounded > double(INT_MAX))
    return INT_MIN;
  return int(rounded);
}
