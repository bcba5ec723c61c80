#include "output/polygondrawer.h"

#include "output/anyplotdevice.h"

#include <algorithm>

cDefaultPolygonDrawer::cDefaultPolygonDrawer(const cContour* contours, AnyPlotDevice& plotDevice,
                                             int32_t strokeWidth, uint16_t strokeLayer)
    : cPolygonDrawer(contours, 0),
      overlap(std::min(strokeWidth / 3, plotDevice.UnscaleX(std::max(1, int(plotDevice.minOverlap))))),
      device(plotDevice), width(strokeWidth), layer(strokeLayer)
{
  const cBox window = device.visibleBox.Inflated(width);
  clipMinX = window.left;
  clipMinY = window.bottom;
  clipMaxX = window.right;
  clipMaxY = window.top;
  fillOriginX = device.hatchOriginX;
  fillOriginY = device.hatchOriginY;
}

void cDefaultPolygonDrawer::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (std::max(x1, x2) < clipMinX || std::min(x1, x2) > clipMaxX || std::max(y1, y2) < clipMinY ||
      std::min(y1, y2) > clipMaxY)
    return;
  device.Line(x1, y1, x2, y2, width, layer);
}
