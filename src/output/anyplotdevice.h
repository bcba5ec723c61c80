// The drawing interface of the plot devices, as far as the geometry helpers draw on it.
#pragma once

#include "geometry/primitiv.h"

#include <cstdint>

class AnyPlotDevice {
public:
  virtual ~AnyPlotDevice();

  // A stroke of the given width on the layer, in drawing coordinates.
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int layer) = 0;

  // The part of the drawing the device shows, in drawing coordinates.
  cBox visibleBox = DrawingArea;
  // The grid origin of fill lines.
  int32_t hatchOriginX = 0;
  int32_t hatchOriginY = 0;
};
