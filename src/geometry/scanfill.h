// Scan lines through contour lists: where a horizontal or vertical line crosses the
// contours, and the fill lines and edges built from that.
#pragma once

#include "editor/growarray.h"
#include "geometry/contour.h"

#include <cstdint>

class cPolygonCalculator {
public:
  // The list stays its owner's; the crossing buffer starts with `capacity` entries.
  cPolygonCalculator(const cContour* contours, int32_t capacity);
  virtual ~cPolygonCalculator();
  cPolygonCalculator(const cPolygonCalculator&) = delete;
  cPolygonCalculator& operator=(const cPolygonCalculator&) = delete;

  // The crossings of the line y (or x) with every contour, sorted ascending in the
  // buffer. A vertex on the line counts once where the outline passes through it,
  // twice at a local minimum and not at a local maximum, so crossings pair up.
  int32_t GetCrossingsX(int32_t y);
  int32_t GetCrossingsY(int32_t x);
  int32_t GetCrossing(int32_t index) const { return buffer.data[index]; }
  const cContour* GetContours() const { return contours; }

protected:
  int32_t Crossings(int32_t line, bool horizontal);

  const cContour* contours;
  cGrowIntArray buffer;
};

class cPolygonDrawer : public cPolygonCalculator {
public:
  cPolygonDrawer(const cContour* contours, int32_t capacity) : cPolygonCalculator(contours, capacity) {}

  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;

  // Fill lines on the grid of the fill origin, every `step` units, dropping stretches
  // of `minLength` or shorter; crossHatch 1 adds vertical lines (not with step <= 1).
  void FillLines(int crossHatch, int32_t step, int32_t minLength);
  // Every stored edge of every contour, or of the selected one (outer contours 1, 2, ...,
  // the others -1, -2, ...).
  void DrawEdges();

  int32_t clipMinX = -2147483647 - 1;
  int32_t clipMinY = -2147483647 - 1;
  int32_t clipMaxX = 2147483647;
  int32_t clipMaxY = 2147483647;
  int32_t fillOriginX = 0;
  int32_t fillOriginY = 0;
  int32_t selectedContour = 0;
};
