// The contour maker's geometry: the obstacle polygons that a routed wire's centre line
// must not enter (a board object's copper grown by a distance, the swell), and the line
// strings of wire paths with their crossings of such rings. All of it computes in double
// precision on the polygon library's Cartesian models and keeps no state.
#pragma once

#include "routing/obstrutils.h"

#include <boost/geometry/geometries/linestring.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class cObstructionPolygon;
class oAny;
class oBoard;
class oCircle;
class oWire;

// The centre line of a wire path.
using tLineString = boost::geometry::model::linestring<tDoublePoint>;

// One crossing of a line string with a ring. For an entry, atLineEnd tells that the part
// to replace starts at the line string's first point; for an exit, that it ends at its
// last point.
struct tIntersection {
  tDoublePoint point{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  bool atLineEnd = false;
  // The ring edge from ring[k] to ring[(k + 1) mod n] that holds the point.
  uint32_t segmentPosn = 0;
  // The line-string segment from ls[i] to ls[i + 1] that holds the point.
  uint32_t lineStringPosn = 0;
};

// ---------------------------------------------------------------------------------
// Obstacle polygons

// The object's copper on the layer grown by the swell: true when the object is of a
// known kind and the ring is not empty. Pads, SMDs and vias give a ring only on the
// layers they lie on.
bool MakeObstaclePolygon(const oAny* object, int layer, int32_t swell, tRing& ring);
// The object's extent box grown by the swell, without rounding or cut corners.
bool MakeObstacleExtentBox(const oAny* object, int32_t swell, tRing& ring);
// The polygon's outer ring from one of the two builders; inner rings stay empty.
bool MakeObstacleRing(const oAny* object, int32_t swell, int layer, bool useExtentBox, tPolygon& polygon);
// One polygon per object, grown by its swell less the reduction; with the orthogonal
// bend style the axis-aligned objects take their extent boxes. True only when every
// object gave a polygon; lists of different lengths give none.
bool MakeObstaclePolygons(bool orthogonalBend, const std::vector<oAny*>& ObjList,
                          const std::vector<int32_t>& SwellList, int32_t reduction, int layer,
                          std::vector<tPolygon>& polygons);
// Whether the object's orientation lies within about 5.7 degrees of an axis.
bool IsAxisAligned(const oAny* object);
// MakeObstaclePolygon with every vertex rounded to whole units, appended to the list.
bool MakeObstacleOutline(const oAny* object, int layer, int32_t swell, std::vector<tPoint>& points);
// The region inside the board outline that keeps round(width / 2) plus the copper to
// dimension distance, less 4, from it; clockwise.
bool MakeBoardKeepInContour(const oBoard* board, int32_t routeWidth, tRing& ring);
// Two new half-circle arcs (counter-clockwise, +180 degrees) with the circle's width and
// layer, owned by the board of its drawing but in no list: the caller deletes them.
bool SplitCircleIntoArcs(const oCircle* circle, std::unique_ptr<oWire>& first,
                         std::unique_ptr<oWire>& second);
// Whether the line string enters the obstacle's outline grown by its distance less 4
// (its extent box when its outline kind is 0).
bool ViolatesObstacle(const tLineString& lineString, const cObstructionPolygon& obstacle);
// MakeBoxBand of the object's bounding box.
bool MakeBoundingBoxBand(const oAny* object, int32_t swell, tRing& ring);

// ---------------------------------------------------------------------------------
// Line strings and intersection records. Points of line strings compare exactly.

bool IsSamePointExact(const tDoublePoint& p, const tDoublePoint& q);
// 1 strictly inside, 0 on the boundary, -1 outside; a ring of fewer than three points
// has no inside.
int PointInRing(const tDoublePoint& point, const tRing& ring);

// The centre line of wires in path order; arcs give their end points only.
tLineString MakeLineString(const std::vector<oWire*>& wires);
// The points up to the intersection's segment, then its point.
bool CutLineStringAt(const tLineString& lineString, const tIntersection& intersection, tLineString& out);
// The part from A on segment a to B on segment b.
bool GetSubLineString(const tLineString& lineString, int a, const tDoublePoint& A, int b,
                      const tDoublePoint& B, tLineString& out);
// The length along the line string from A on segment i to B on segment j.
double GetPathLength(const tLineString& lineString, int i, const tDoublePoint& A, int j,
                     const tDoublePoint& B);
// False as soon as the running length exceeds the limit, with the partial sum.
bool IsLengthWithin(const tLineString& lineString, double limit, double& length);
// A probe point half a unit past p along segment a (or the next vertex when nearer).
bool StepAlongLineString(const tLineString& lineString, int a, const tDoublePoint& p, tDoublePoint& q);
// The first crossing of the line string with the ring's edges that enters the polygon.
bool FirstIntersectionWithPolygon(const tLineString& WireLineString, const tRing& ring, tDoublePoint& point);
bool IntersectsInterior(const tLineString& lineString, const tRing& ring);
// Whether the segment enters the ring's polygon rather than only touching it.
bool CrossesPolygon(const tDoublePoint& start, const tDoublePoint& end, const tRing& ring);
// From q along q-r to the polygon: 0 inside, +infinity when it never enters.
double DistanceToPolygon(const tDoublePoint& q, const tDoublePoint& r, const tRing& ring);
bool IsPointOnClosedSegment(const tDoublePoint& b, const tDoublePoint& a, const tDoublePoint& c);
// Removes the points lying on the segment between their neighbours; first and last
// receive the indexes (before cleaning) of the first and the last point removed.
bool RemoveCollinearPoints(tLineString& lineString, int& first, int& last);
// Cuts out the first loop, joining at the crossing; first and last receive the indexes
// of the first and the last point removed.
bool RemoveFirstLoop(tLineString& lineString, int& first, int& last, tDoublePoint& crossing);
// False for an empty ring.
bool GetNearestRingPoint(const tDoublePoint& point, const tRing& ring, tDoublePoint& nearest, int& edge,
                         double& distance);
// +1 on the outer side of a clockwise ring, -1 on the inner side, 0 on it.
void GetRingSide(const tRing& ring, const tDoublePoint& point, int& side, tDoublePoint& nearest, int& edge,
                 double& distance);
bool IsOnRingBoundary(const tDoublePoint& point, const tRing& ring);
// A point strictly inside moved just beyond the nearest boundary point.
bool PushOutOfRing(const tDoublePoint& point, const tRing& ring, tDoublePoint& out);
// The corner that joins A and B by one orthogonal and one 45-degree leg; false when the
// pair is already orthogonal or diagonal.
bool GetOctilinearJoint(const tDoublePoint& A, const tDoublePoint& B, tDoublePoint& corner);
bool GetOctilinearJointInt(tPoint A, tPoint B, tPoint& corner);
bool IsInsideRingAndBox(const tDoublePoint& point, const cBox& box, const tRing& ring);
void ResetIntersection(tIntersection& intersection);
bool IsValidIntersection(const tIntersection& intersection);
// Whether a lies on the line string at or after b.
bool IsAtOrAfter(const tLineString& lineString, const tIntersection& a, const tIntersection& b);
// Keeps in best the candidate that lies latest along the line string.
void KeepLatestIntersection(bool alwaysReplace, const tLineString& lineString, const tIntersection& candidate,
                            tIntersection& best);
