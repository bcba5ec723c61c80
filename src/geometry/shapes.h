// Vertex counts of polygonised curves and the outline of an arc of a width. The
// remaining shape builders are members of cContour.
#pragma once

#include "geometry/contour.h"

#include <cstdint>

// Tolerance modes of the curve builders: a value of 0 or more is a quality number q
// (vertex count as for radius 2q with a deviation of one unit); -1 and values below -4
// allow 1 micrometre, -2 and -3 50 micrometres, -4 5 micrometres.
enum : int {
  tmFine = -1,
  tmCoarse = -2,
  tmMedium = -4,
};

// The tolerance mode the outline options of a polygon contribution ask for: fine,
// unless option bit 2 (0x4) clears its bit 0 (coarse), and bit 3 (0x8) then its bit 1
// as well (medium). The pours ask for the coarser outlines.
int GetOutlineToleranceMode(int options);

// Vertices of a full circle of the radius (8 ... 256).
int GetCircleVertexCount(double radius, int mode);
// Segments of an arc of the sweep: 1 + trunc(n * sweep / 2 pi).
int GetCircleVertexCount(double radius, int mode, double sweep);

// The scratch block the plot devices hand BuildArcContour, in records, and the most
// records an outline may take in it (the rest is the terminator and one spare).
constexpr int32_t ArcScratchRecords = 1822;
constexpr int32_t ArcRecordLimit = 1820;

// Outline of an arc of a width around (x, y) with centre-line radius `radius`, half
// width and grow distance, from `start` over `sweep` (radians, counter-clockwise).
// With separateSegments every segment (and each cap) is its own convex contour. The
// outline never takes more than capacity - 2 records: one that would is reported on
// standard error and built again with fewer segments. Returns the terminator.
cContour* BuildArcContour(cContour* out, int32_t capacity, double x, double y, double radius,
                          double halfWidth, double grow, double start, double sweep,
                          bool separateSegments, bool roundCaps, int arcMode, int capMode);
