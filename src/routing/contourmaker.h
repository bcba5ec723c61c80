// The contour maker: walk-arounds that replace the part of a wire path coming too close
// to obstacles on one layer by a path along the obstacles' contour at the clearance,
// and its geometry: the obstacle polygons that a routed wire's centre line must not
// enter (a board object's copper grown by a distance, the swell), and the line strings
// of wire paths with their crossings of such rings. All of it computes in double
// precision on the polygon library's Cartesian models and keeps no state; the drawing
// is never changed: the wires to remove and to add go back to the caller.
#pragma once

#include "routing/obstrutils.h"

#include <boost/geometry/geometries/linestring.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class cObstructionPolygon;
class oAny;
class oBoard;
class oCircle;
class oSignal;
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
// The same with the obstacle's outline at its distance less 4 made already.
bool ViolatesObstacle(const tLineString& lineString, const tPolygon& outline);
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
// The same for one wire, without a list to hold it: the violation tests ask for one
// for every pair of a wire and a neighbour.
tLineString MakeLineString(const oWire* wire);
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
// With firstSegmentMeets the caller knows that the interiors of the first segment and of
// the ring's polygon meet, and that is not tested again.
bool FirstIntersectionWithPolygon(const tLineString& WireLineString, const tRing& ring, tDoublePoint& point,
                                  bool firstSegmentMeets = false);
bool IntersectsInterior(const tLineString& lineString, const tRing& ring);
// interiorsMeet tells whether the answer came from the interiors of the whole line
// string and the polygon meeting, rather than from a point of it lying inside.
bool IntersectsInterior(const tLineString& lineString, const tRing& ring, bool& interiorsMeet);
// A quick test that answers only when sure: true when the line string (or its one
// point) lies outside the ring and keeps more than a unit from its boundary.
bool IsClearlyOutside(const tLineString& lineString, const tRing& ring);
// The cheapest part of that test: the line of one edge of either has the other more than
// a unit beyond it.
bool IsKeptApartByAnEdgeLine(const tLineString& lineString, const tRing& ring);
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

// ---------------------------------------------------------------------------------
// The engine's clock: monotonic time in nanoseconds, which the time budgets of the walk
// directions and the pusher compare in whole milliseconds. A test may put a clock of
// its own in its place; an empty function brings back the system's.

using tEngineClock = std::function<int64_t()>;
int64_t ReadEngineClock();
void SetEngineClock(tEngineClock clock);

// ---------------------------------------------------------------------------------
// Walk-arounds

enum eContourDirection : int {
  // Increasing vertex order: clockwise, as rings run clockwise.
  cdCW = 1,
  cdCCW = 2,
  // Chosen from the barrier edges of the obstacles; WalkAround alone takes it.
  cdObstacleDirection = 3,
};

// The crossings of a line string with one contour ring, in order along the line string.
using tIntersectionList = std::vector<tIntersection>;
using tWireList = std::vector<oWire*>;

// Around the union of all obstacles in the direction. ToRemove and ToAdd are cleared
// first and are meaningful only when the result is true; the new wires of ToAdd belong
// to the caller.
bool WalkAround(const std::vector<oAny*>& Obstacles, int BoardLayer, const oSignal* RouteSignal, int32_t width,
                const tWireList& WirePath, tWireList& ToRemove, tWireList& ToAdd, eContourDirection direction);
// Around each obstacle separately, once in each direction; the shorter walk is kept and
// a tie goes to the counter-clockwise one.
bool WalkAroundAuto(const std::vector<oAny*>& Obstacles, int32_t width, const tWireList& WirePath,
                    tWireList& ToRemove, tWireList& ToAdd);
// The line string replaced around the union ring; every failure leaves it empty.
bool WalkAroundUnion(tLineString& lineString, int layer, bool endExtended, const std::vector<oAny*>& Obstacles,
                     const tRing& unionRing, eContourDirection& direction);
// Every entered polygon walked around within 10 ms and no longer than best, which a
// first successful walk sets to its length.
bool WalkAroundInDirection(tLineString& lineString, eContourDirection ContourDir,
                           const std::vector<tPolygon>& CntrPolyList, const std::vector<tPolygon>& ViolPolyList,
                           double& bestLength, bool allowStartInside);
// The polygon not yet visited that the first segment entering any violation ring
// reaches first.
bool SelectNextPolygon(const tLineString& lineString, const std::vector<tPolygon>& CntrPolyList,
                       const std::vector<tPolygon>& ViolPolyList, const std::vector<bool>& PolysVisited, int& index);
bool WalkAroundPolygon(tLineString& lineString, const tRing& contour, const tRing& violation,
                       eContourDirection ContourDir);
// The crossings of the line string, from the start on, with the contour ring; nothing
// when it does not meet the violation ring's interior. With entersViolation the caller
// knows that it does, from a segment of it found crossing that ring.
void FindPolygonIntersections(const tLineString& WireLineString, const tIntersection& start, const tRing& violation,
                              const tRing& contour, tIntersectionList& PntSegHits, bool entersViolation = false);
// Where the line string enters the contour, first is inside, leaves and exits: indexes
// into the hits, all four found or false.
bool FindEntryExit(const tLineString& WireLineString, const tRing& contour, const tIntersectionList& PntSegHits,
                   int& entry, int& inside, int& leave, int& exit);
// From the entry along the ring in the direction to the exit.
bool MakeContourPath(const tRing& ring, const tIntersection& Entry, const tIntersection& Exit,
                     eContourDirection ContourDir, tLineString& path);
// The stretch from the entry to the exit replaced by the path.
void SpliceContourPath(tLineString& lineString, const tLineString& path, const tIntersection& Entry,
                       const tIntersection& Exit);
// The single outer outline of the union; empty, and false, when there is none or more
// than one.
bool UnionRings(const std::vector<tPolygon>& polygons, tRing& ring);
// When the point lies strictly inside one of the polygons: the nearest point of the
// outline that the polygons overlapping it form.
bool GetExitPointFromInside(const tDoublePoint& point, const std::vector<tPolygon>& polygons, tDoublePoint& out);
// The start polygon united with every available polygon that overlaps it, directly or
// through others.
bool MergeOverlappingPolygons(const std::vector<tPolygon>& polygons, const std::vector<bool>& available, int start,
                              tPolygon& merged);
// The ring edges that the wires attached at the ends of the obstacle chain would cross
// if they went on: -1 where there is none.
void GetBarrierEdges(const std::vector<oAny*>& Obstacles, int layer, const tRing& ring, int& first, int& second);
// The edge the wire would cross if it went on beyond its first end.
int GetBarrierEdge(const oWire* wire, const tRing& ring);
// The ring edge that the ray from the origin meets first, -1 when none; the origin is
// truncated to whole units and the direction rounded up.
int FindRayHitOnRing(const tDoublePoint& origin, const tDoublePoint& direction, const tRing& ring, tDoublePoint& hit);
bool ChooseDirectionFromBarriers(const tIntersection& Entry, const tIntersection& Exit, int FirstBarriorPos,
                                 int SecondBarriorPos, const tRing& ring, eContourDirection& direction);
// Entry and exit on one barrier edge.
eContourDirection ChooseDirectionOnBarrierEdge(const tIntersection& Entry, const tIntersection& Exit,
                                               const tRing& ring);
// The way from the entry's edge to the exit's edge that meets no barrier.
bool ChooseDirectionAroundBarriers(const tIntersection& Entry, const tIntersection& Exit, int FirstBarriorPos,
                                   int SecondBarriorPos, const tRing& ring, eContourDirection& direction);
// ToRemove is the whole path less the wires that the line string keeps at its start
// and end; ToAdd, in order, the new wires that replace that run.
void MakeWiresFromLineString(const tWireList& WirePath, int32_t width, const tLineString& lineString,
                             tWireList& ToRemove, tWireList& ToAdd);
