// Fill lines and edges of a contour list drawn as strokes on a plot device.
#pragma once

#include "geometry/scanfill.h"

#include <cstdint>

class AnyPlotDevice;

// How much neighbouring fill strokes of a width overlap on a device: the device's minimum
// overlap in drawing units (at least one device unit), but a third of the width at most.
int32_t FillStrokeOverlap(AnyPlotDevice& device, int32_t width);
// Clips a drawer to the device's visible box grown by the width and puts its fill lines
// on the device's hatch grid.
void FitDrawerToDevice(cPolygonDrawer& drawer, const AnyPlotDevice& device, int32_t width);

class cDefaultPolygonDrawer : public cPolygonDrawer {
public:
  // Clips to the device's visible box grown by the width, fills on the device's grid.
  cDefaultPolygonDrawer(const cContour* contours, AnyPlotDevice& device, int32_t width, uint16_t layer);
  // How much neighbouring fill strokes overlap (FillStrokeOverlap).
  int32_t overlap;

  // The width of the strokes drawn from now on.
  void SetStrokeWidth(int32_t strokeWidth) { width = strokeWidth; }

  // Drops a stroke wholly outside the clip window, draws the others with the width.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

private:
  AnyPlotDevice& device;
  int32_t width;
  uint16_t layer;
};
