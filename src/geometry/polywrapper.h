// The area a round pen covers when it draws a filled contour list (edges stroked, the
// inside filled with strokes), as Clipper outlines; and the recovery of arcs in such
// outlines where their points lie on known circles.
#pragma once

#include "geometry/contour.h"

#include <clipper.hpp>

#include <cstdint>
#include <memory>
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

struct ArcCircle {
  int64_t x;
  int64_t y;
  int32_t diameter;
};

// The closed path as a polyline whose runs of points on one of the circles become arc
// segments: bulge[i] describes the segment from point i to point i + 1 (0 straight,
// else tan of a quarter of its turning angle).
void PathToArcPolyline(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
                       const ClipperLib::Path& path, const std::vector<ArcCircle>& circles);
// Emits one run of points on the circle as arcs: each arc spans the points whose angle
// about the centre, from the arc's first point, keeps its sign, so no arc passes half
// a turn.
void FitArcs(std::vector<ClipperLib::IntPoint>& points, std::vector<double>& bulges,
             const std::vector<ClipperLib::IntPoint>& run, const ArcCircle& circle);
