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
#include <functional>
#include <vector>

class cAutoMain;
class cContour;

// A scan line crossing the store this often paints nothing.
constexpr int kArMaxCuts = 60;
// What the only cut of such a line holds, so that no run forms on it.
constexpr int32_t kArTooManyCuts = 45054;

// One edge of the store that scan lines cross, in the frame of the lines: across is
// the coordinate a line fixes, along the one its cuts give.
struct tArCutEdge {
  int64_t low, high;  // the span of lines the edge meets
  int64_t along0, across0, along1, across1;
  // The step across of the last edge before it that is no point, 0 after a level edge:
  // whether a line through its first end cuts there.
  int64_t before;
};

// The crossing edges of a store sorted by their low end, so that a line meets only the
// edges around it instead of walking every contour; built for one conversion.
struct tArCutTable {
  bool ready = false;
  bool vertical = false;
  bool allContours = true;
  int64_t longest = 0;
  std::vector<tArCutEdge> edges;
};

// The scan state of the job while one outline is converted.
struct tArFillState {
  cContour* store = nullptr;
  int32_t cuts[64] = {};
  int32_t cutCount = 0;
  int32_t contourCount = 0;
  int32_t rotationSign = 1;
  tArCutTable table;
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
// The cut table of the store as it is now, for the lines of one direction; the cuts
// are the same with or without it. Dropped when the store changes.
void PrepareCutTable(cAutoMain& job, bool vertical, bool allContours);
void DropCutTable(cAutoMain& job);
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
  // FillGrid with type 0 for the cells inside whose centre lies within band of a hatch
  // line, on a multiple of spacing across or along.
  void FillHatchGrid(const cContour* contour, int32_t spacing, int32_t band);
  // Every cell whose centre lies inside, in the order FillGrid takes them, whatever the
  // matrix's clip.
  void ForEachCell(const std::function<void(int column, int row)>& cell);

private:
  // Defined and used in the painter's own source only.
  template <class Cell> void ScanCells(bool clipped, Cell cell);

  cAutoMain& m_job;
};
