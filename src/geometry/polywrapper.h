// The area a round pen covers when it draws a filled contour list (edges stroked, the
// inside filled with strokes), as Clipper outlines; and the recovery of arcs in such
// outlines where their points lie on known circles.
#pragma once

#include "geometry/contour.h"

#include <clipper.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class cPolygonCalculator;

class cPolygonWrapper {
public:
  explicit cPolygonWrapper(const cContour* contours);
  virtual ~cPolygonWrapper();
  cPolygonWrapper(const cPolygonWrapper&) = delete;
  cPolygonWrapper& operator=(const cPolygonWrapper&) = delete;

  // Pens of width 1 or less count as width 2.
  void SetPenWidth(double width);
  void SetOriginX(int origin) { originX = origin; }
  void SetOriginY(int origin) { originY = origin; }
  void SetArcTolerance(double tolerance) { arcTolerance = tolerance; }

  // Call one of these once: each adds the fill lines to the source paths again.
  void Generate();
  void GenerateTree();
  const ClipperLib::Paths& GetPaths() const { return resultPaths; }
  const ClipperLib::PolyTree& GetTree() const { return resultTree; }
  double GetHalfWidth() const { return halfWidth; }

private:
  void BuildEdgePaths();
  void AddSegmentPath(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
  int32_t FirstScanLine(int32_t minY) const;
  void AddFillLines();
  void PrepareOffset(ClipperLib::ClipperOffset& offsetter) const;
  void Offset();
  void OffsetToTree();

  const cContour* contours;
  std::unique_ptr<cPolygonCalculator> calculator;
  double arcTolerance = 320.0;
  int32_t originX = 0;
  int32_t originY = 0;
  double halfWidth = 1.0;
  ClipperLib::Paths sourcePaths;
  ClipperLib::Paths resultPaths;
  ClipperLib::PolyTree resultTree;
};

// The rings of a contour list as Clipper paths, without the repeated first point that
// stored rings end with.
ClipperLib::Paths FillRings(const cContour* list);

// The area a round pen of the width covers when it draws the filled contour list (its
// edges stroked, its inside filled): the contours grown by half the width with round
// corners, a half width of 1 for pens of width 1 or less, as the wrapper's. The same
// area as the wrapper's, reached in one offset instead of the strokes of every fill
// line; the inside is the even-odd inside of the rings, as the fill lines find it.
// Outer outlines come counter-clockwise, holes clockwise.
ClipperLib::Paths PenCoveredArea(const cContour* list, double penWidth, double arcTolerance);
// The same from the rings FillRings gives, for work on a copy away from the contours.
ClipperLib::Paths PenCoveredAreaOfRings(ClipperLib::Paths rings, double penWidth, double arcTolerance);

struct ArcCircle {
  int64_t x;
  int64_t y;
  int32_t diameter;
};

// The circles of a list on grids of square cells, each circle in every cell of its
// grid that its rim may pass within 25 micrometres of: a point's own cell then holds
// every circle of that grid it can lie on, in list order, so the first of them that
// takes the point is the first of that grid. The finest grid has cells of about twice
// the common circle's reach; a circle too large for a grid goes to the next, eight
// times coarser one, so that large pads among many small corners are not tried for
// every point. The list must outlive the index.
class cArcCircleIndex {
public:
  explicit cArcCircleIndex(const std::vector<ArcCircle>& circles);
  ~cArcCircleIndex();
  cArcCircleIndex(const cArcCircleIndex&) = delete;
  cArcCircleIndex& operator=(const cArcCircleIndex&) = delete;

  // The index of the first circle of the list whose rim lies within 25 micrometres of
  // the point, or -1.
  int Find(const ClipperLib::IntPoint& point) const;
  // The same by trying every circle in turn.
  int FindPlain(const ClipperLib::IntPoint& point) const;
  const std::vector<ArcCircle>& GetCircles() const { return circles; }

private:
  struct cGrid {
    int64_t cell = 1;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
  };

  static bool Takes(const ArcCircle& circle, const ClipperLib::IntPoint& point);
  // Beyond this distance from the centre no point lies close enough to the rim.
  static int64_t Reach(const ArcCircle& circle);
  static int64_t Cell(int64_t coordinate, int64_t cell);
  static uint64_t Key(int64_t i, int64_t j);

  const std::vector<ArcCircle>& circles;
  std::vector<cGrid> grids;
};

// The closed path as a polyline whose runs of points on one of the circles become arc
// segments: bulge[i] describes the segment from point i to point i + 1 (0 straight,
// else tan of a quarter of its turning angle).
void PathToArcPolyline(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
                       const ClipperLib::Path& path, const std::vector<ArcCircle>& circles);
// The same with an index made once for several paths over one list.
void PathToArcPolyline(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
                       const ClipperLib::Path& path, const cArcCircleIndex& index);
// Emits one run of points on the circle as arcs: each arc spans the points whose angle
// about the centre, from the arc's first point, keeps its sign, so no arc passes half
// a turn.
void FitArcs(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
             const std::vector<ClipperLib::IntPoint>& run, const ArcCircle& circle);
