// Outlines into cells of the routing matrix: the scan conversions that hand every cell
// an object's outline covers to the job's painter.
//
// The conversions work in the frame where cell k of an axis has its centre at
// round(k x RoutingGrid) minus the grid origin; a cell belongs to a shape when its
// centre lies strictly inside it, a centre on an outline goes to the outer side, and a
// run too thin to hold a centre paints the nearest cell.
#pragma once

#include "geometry/scanfill.h"

#include <cstdint>

class cAutoMain;
class cContour;

// A scan line crossing the store this often paints nothing.
constexpr int kArMaxCuts = 60;
// What the only cut of such a line holds, so that no run forms on it.
constexpr int32_t kArTooManyCuts = 45054;

// The scan state of the job while one outline is converted.
struct tArFillState {
  cContour* store = nullptr;
  int32_t cuts[64] = {};
  int32_t cutCount = 0;
  int32_t contourCount = 0;
  int32_t rotationSign = 1;
};

// The copper (type 0) and, of a store with two nested contours, the ring around it
// (type 1) that vias keep clear of.
void FillContoursInGrid(cAutoMain& job, cContour* store);
void FillGridRow(cAutoMain& job, int32_t scanY, int row);
void FillThinColumnRuns(cAutoMain& job, int32_t scanX, int column);
// The cuts of every contour with the line y, sorted, in the job's fill state.
void CutContoursAtY(cAutoMain& job, int32_t y);
// The cuts (y values) of the first contour with the line x, sorted.
void CutFirstContourAtX(cAutoMain& job, int32_t x);
// Marks (type 10) the cells whose upper right corner lies inside the first contour,
// for the diagonal-block counts. The contour is turned in place and of no further use.
void MarkContourCorners(cAutoMain& job, cContour* store);
void MarkCornerRow(cAutoMain& job, int32_t line, int32_t index, bool secondPass);
void SortCuts(cAutoMain& job);
// Whether the board point lies in the first contour of the store, outline included.
bool PointInContour(cAutoMain& job, int32_t x, int32_t y, cContour* store);

// A polygon calculator that hands the cells inside a polygon to the job's painter.
class cPolygonAutoRouter : public cPolygonCalculator {
public:
  cPolygonAutoRouter(cAutoMain& job, const cContour* contour, int32_t capacity = 50);
  ~cPolygonAutoRouter() override;

  // Scans across the longer side of the box; each cell goes to PaintCostCell with the
  // cost flag, else to PaintCell with type 0. A given contour replaces the current one.
  void FillGrid(const cContour* contour, bool costFlag);

private:
  cAutoMain& m_job;
};
