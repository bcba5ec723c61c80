// Contour lists: the binary block in which outlines travel between the plot devices,
// the screen, polygons, checks, routers and CAM output.
//
// A block is a run of 8-byte records of two little-endian int32 values: a header
// (point count, flags), that many points (x, y), the next header, and so on up to a
// header whose count is 0. Polygon contours are stored closed (the last point repeats
// the first). Outer contours run clockwise with y up, holes counter-clockwise. Flags
// bit 0 marks the contour that begins a polygon; bit 1 belongs to the polygon engine.
// Two compact shapes may stand alone as the first contour: a circle (count 2: centre,
// then radius and 0) and a line with round ends (count 3: both ends, then the full
// width and 0).
//
// Blocks come from malloc and are released with free by their last holder. Every
// record is read and written as plain int32 values, so the same memory may serve as a
// header in one contour and as a point in the next.
#pragma once

#include "geometry/primitiv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class cContour {
public:
  enum : int32_t {
    PolygonStart = 1,  // flags bit 0: this contour begins a polygon
    EngineOuter = 2,   // flags bit 1: set by the polygon engine
  };

  int32_t count;
  int32_t flags;

  // ---- records
  int32_t* Records() { return reinterpret_cast<int32_t*>(this); }
  const int32_t* Records() const { return reinterpret_cast<const int32_t*>(this); }
  tPoint GetPoint(int32_t index) const
  {
    const int32_t* r = Records() + 2 * (index + 1);
    return tPoint(r[0], r[1]);
  }
  void SetPoint(int32_t index, int32_t x, int32_t y)
  {
    int32_t* r = Records() + 2 * (index + 1);
    r[0] = x;
    r[1] = y;
  }
  int32_t GetCount() const { return Records()[0]; }
  int32_t GetFlags() const { return Records()[1]; }
  bool IsTerminator() const { return GetCount() == 0; }
  // The header after this contour's points.
  cContour* Next() { return reinterpret_cast<cContour*>(Records() + 2 * (GetCount() + 1)); }
  const cContour* Next() const
  {
    return reinterpret_cast<const cContour*>(Records() + 2 * (GetCount() + 1));
  }

  // ---- building
  // Appends a point; straight horizontal and vertical runs are merged and a repeated
  // point is stored once.
  void AddPoint(int32_t x, int32_t y);
  void AddPoint(tPoint p) { AddPoint(p.x, p.y); }
  // Ends the contour being built and returns the next header, already a terminator.
  // n >= 0: the caller wrote n points directly. n < 0: the points came from AddPoint
  // and a degenerate contour is dropped (its own header, now a terminator, is
  // returned): -2 keeps 2 or more distinct points, other negative values 3 or more.
  cContour* Close(int32_t n);
  // Writes a terminator after the count points and returns it.
  cContour* Terminate();
  cContour* SetCircleShape(int32_t x, int32_t y, int32_t diameter);
  cContour* SetLineShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);
  // Closed clockwise rectangle from two corners in any order.
  cContour* SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // ---- reading
  // 'c' circle shape, 'l' line shape, 'p' anything else.
  char GetShapeKind() const;
  // Asked for each pair of shapes a check compares: kept where the caller can see them.
  bool IsCircleShape() const
  {
    const int32_t* r = Records();
    return r[0] == 2 && r[5] == 0;
  }
  bool IsLineShape() const
  {
    const int32_t* r = Records();
    return r[0] == 3 && r[7] == 0;
  }
  // Bounding box of the first contour, or of every contour with allContours; false
  // for an empty list.
  bool GetBounds(int32_t& minX, int32_t& minY, int32_t& maxX, int32_t& maxY,
                 bool allContours = false) const;
  cBox GetBoundingBox(bool allContours = false) const;
  void AppendToVector(std::vector<tPoint>& points) const;

  // ---- changing
  void Reverse();
  // Every point of every contour of the list, in place.
  void Transform(const cTransformation& transformation);

  // ---- queries
  // The polygon-grouping mode of the queries: 0 the first contour, 1 the first
  // polygon with its holes, 2 or more every contour.
  bool IsClockwise() const;
  bool ContainsPoint(int32_t x, int32_t y, int mode, bool onBoundary) const;
  bool ContainsContour(const cContour* inner, bool onBoundary) const;
  // With insideFlag: -1 inside the first polygon, else the distance to its edges.
  // Without: the distance to the first contour's edges that have the point on their
  // left, -1 when none has.
  int32_t DistanceToPoint(int32_t x, int32_t y, bool insideFlag) const;
  int32_t DistanceToContour(const cContour* other, bool allContours) const;
  bool Overlaps(const cContour* other, int mode) const;
  bool EdgeCrosses(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int mode) const;

  // ---- shape outlines (shapes.cpp); each writes into the caller's block and returns
  // the terminator after what it wrote. Curves are polygonised on the circumscribed
  // radius, so the polygon contains the true curve; outlines run clockwise.
  // mode: the tolerance mode of GetCircleVertexCount.
  cContour* SetCircle(int32_t x, int32_t y, int32_t diameter, int mode, double start = 0,
                      int multiple = 0);
  cContour* SetEllipse(int32_t x, int32_t y, int32_t radiusX, int32_t radiusY, int mode);
  cContour* SetRing(int32_t x, int32_t y, int32_t innerX, int32_t innerY, int32_t outerX,
                    int32_t outerY, bool separateQuads, int mode);
  cContour* SetRoundedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width,
                           int mode);
  cContour* SetPadShape(int32_t x, int32_t y, int32_t size, int32_t grow, cRotation rotation,
                        int mode, int32_t elongation = 0, bool offset = false);
  cContour* SetTransformedShape(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t grow, int roundness,
                                const cTransformation& transformation, int mode);
  // Appends clockwise arc points to the contour being built.
  void AddArcPoints(double x, double y, double radius, double start, int mode, double sweep);
  // An open counter-clockwise polyline, not closed.
  cContour* SetArcPolyline(double x, double y, double radiusX, double radiusY, double start,
                           double sweep, int mode);
  // The outline of a thick spline: one counter-clockwise contour with flags 3 when it
  // fits in `capacity` records (this contour left empty otherwise); returns this contour.
  cContour* SetSplineOutline(const tPoint controls[4], int32_t width, int mode, int32_t capacity);
};

static_assert(sizeof(cContour) == 8, "a contour header is one 8-byte record");
static_assert(sizeof(tPoint) == 8, "a contour point is one 8-byte record");

// A block for records plus spare records and the terminator, holding a terminator.
// Null when the allocation fails.
cContour* NewContour(int32_t records, int32_t spare = 0);
// Bytes from the list's start to the end of its terminator; 16 for an empty list.
size_t GetContourListSize(const cContour* list);
// A malloc'd copy; with firstPolygonOnly the copy ends where the second polygon
// begins. Null when the allocation fails.
cContour* CopyContourList(const cContour* list, bool firstPolygonOnly = false);
// One malloc'd list of the contours of the lists, one list after the other; null when
// the allocation fails. Compact shapes keep their form: readers that walk the list
// contour by contour see each of them.
cContour* JoinContourLists(const std::vector<const cContour*>& lists);
// The first contour after the list's first one that begins a polygon, or null.
cContour* FindNextPolygon(cContour* list);
const cContour* FindNextPolygon(const cContour* list);
// Area of the first contour, or the sum of the absolute areas of all contours.
double ContourListArea(const cContour* list, bool allContours);

struct cContourFree {
  void operator()(cContour* list) const { std::free(list); }
};
// Owns a block; for holders that release it themselves.
using tContourList = std::unique_ptr<cContour, cContourFree>;
