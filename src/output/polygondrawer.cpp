/*
 * Sets up polygon drawers for a device and passes the lines they produce on to it as strokes,
 * leaving out those beyond its visible window.
 */
#include "output/polygondrawer.h"

#include "output/anyplotdevice.h"

#include <algorithm>

int32_t FillStrokeOverlap(AnyPlotDevice& device, int32_t width)
{
  // At least one device unit, but capped at a third of the stroke: 300 for a width of 900.
  return std::min(width / 3, device.UnscaleX(std::max(1, int(device.minOverlap))));
}

void FitDrawerToDevice(cPolygonDrawer& drawer, const AnyPlotDevice& device, int32_t width)
{
  // Widened by the stroke width, so that a line running just outside still paints its edge inside.
  const cBox window = device.visibleBox.Inflated(width);
  drawer.clipMinX = window.left;
  drawer.clipMinY = window.bottom;
  drawer.clipMaxX = window.right;
  drawer.clipMaxY = window.top;
  drawer.fillOriginX = device.hatchOriginX;
  drawer.fillOriginY = device.hatchOriginY;
}

cDefaultPolygonDrawer::cDefaultPolygonDrawer(const cContour* contours, AnyPlotDevice& plotDevice,
                                             int32_t strokeWidth, uint16_t strokeLayer)
    : cPolygonDrawer(contours, 0), overlap(FillStrokeOverlap(plotDevice, strokeWidth)), device(plotDevice),
      width(strokeWidth), layer(strokeLayer)
{
  FitDrawerToDevice(*this, device, width);
}

void cDefaultPolygonDrawer::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // Only the line's bounding box is tested; what passes is drawn unclipped.
  if (std::max(x1, x2) < clipMinX || std::min(x1, x2) > clipMaxX || std::max(y1, y2) < clipMinY ||
      std::min(y1, y2) > clipMaxY)
    return;
  device.Line(x1, y1, x2, y2, width, layer);
}
