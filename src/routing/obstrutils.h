// The geometric toolbox of the interactive router's obstruction model: plane geometry
// in double precision with one fixed tolerance, octilinear operations on integer points,
// the builders of the rings that stand for a board object grown by a clearance, and the
// clearance lookup itself. Nothing here keeps state.
//
// The plane functions share names with the integer helpers of geometry/geomutils.h but
// differ in types, rounding and position codes, so the whole module lives in the
// namespace ObstrUtils.
#pragma once

#include "geometry/primitiv.h"

#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/ring.hpp>

#include <cmath>
#include <cstdint>

class cDesignRules;
class oAny;
class oSignal;

// A point of two doubles in internal units: the point type of the polygon library's
// Cartesian model.
using tDoublePoint = boost::geometry::model::d2::point_xy<double>;
// Clockwise (with the y axis up) and open: the last point does not repeat the first.
using tPolygon = boost::geometry::model::polygon<tDoublePoint, true, false>;
using tRing = tPolygon::ring_type;

// Where a point lies relative to a segment from its start to its end; the codes are
// shared by every caller.
enum SegmentPosition : int {
  psNone = 0,
  psBefore = 1,         // on the line, before the start
  psAtStart = 2,        // at the start point
  psInside = 3,         // strictly between the end points
  psAtEnd = 4,          // at the end point
  psBeyond = 5,         // on the line, beyond the end
  psOverlapAtStart = 6, // collinear overlap lying on this segment's start side
  psWithin = 7,         // this segment lies within the other one (or both are equal)
  psContains = 8,       // this segment contains the other one
  psOverlapAtEnd = 9,   // collinear overlap lying on this segment's end side
};

// The direction class of an integer segment S->E, by its slope compared with the
// tolerance.
enum SegmentDirection : int {
  sdNone = 0,         // S equals E
  sdVertical = 1,     // equal x, different y
  sdHorizontal = 2,   // slope 0
  sdDiagonalUp = 3,   // slope +1
  sdDiagonalDown = 4, // slope -1
  sdSteepUp = 5,      // slope above 1
  sdShallowUp = 6,    // slope between 0 and 1
  sdShallowDown = 7,  // slope between -1 and 0
  sdSteepDown = 8,    // slope below -1
};

namespace ObstrUtils {

// Two values are equal when they differ by at most this, two points when their distance
// is at most this.
constexpr double Tolerance = 1e-7;

// ---- basic geometry

double Distance(const tDoublePoint& p, const tDoublePoint& q);
bool IsSameValue(double a, double b);
// Asked of nearly every point a walk makes, and most lie far apart: a difference of
// more than twice the tolerance tells that without the root, which no rounding of the
// root could bring down to the tolerance.
inline bool IsSamePoint(const tDoublePoint& p, const tDoublePoint& q)
{
  const double dx = q.x() - p.x(), dy = q.y() - p.y();
  if (std::fabs(dx) > 2 * Tolerance || std::fabs(dy) > 2 * Tolerance)
    return false;
  return Distance(p, q) <= Tolerance;
}
// Positive when c lies left of a->b.
double Cross(const tDoublePoint& a, const tDoublePoint& b, const tDoublePoint& c);
double NormalizeAngle(double x);
// The angle of a direction mirrored about the vertical axis, in [0, 2 pi).
double MirrorAngle(double x);
// The coordinate b mirrored about a.
double MirrorCoordinate(double a, double b);
// The direction of v in [0, 2 pi); a component within the tolerance of 0 gives an exact
// multiple of pi / 2.
double VectorAngle(const tDoublePoint& v);
// Counter-clockwise from the direction a->b to a->c, in [0, 2 pi).
double SweepAngle(const tDoublePoint& a, const tDoublePoint& b, const tDoublePoint& c);
// p turned counter-clockwise about the centre; an angle of exactly 0 returns p.
tDoublePoint RotatePoint(const tDoublePoint& p, const tDoublePoint& centre, double angle);
void RotatePoints(const tDoublePoint& centre, double angle, tRing& points);
// p plus (q - p) turned by 90 degrees.
tDoublePoint PerpendicularPoint(const tDoublePoint& p, const tDoublePoint& q, bool clockwise = false);
// Each coordinate rounded up where the direction's coordinate is >= 0, else down.
tDoublePoint RoundTowards(const tDoublePoint& point, const tDoublePoint& direction);

// ---- lines and segments

// False for coincident points. A vertical line has slope +infinity and the mean x as
// intercept, a horizontal one slope 0 and the mean y.
bool GetLineParameters(const tDoublePoint& p, const tDoublePoint& q, double& slope, double& intercept);
// The crossing of the lines through p-q and r-s with its position on each segment;
// collinear segments are classified by ClassifyCollinearOverlap. False for a degenerate
// segment and for parallel distinct lines.
bool IntersectLines(const tDoublePoint& p, const tDoublePoint& q, const tDoublePoint& r,
                    const tDoublePoint& s, tDoublePoint& point, SegmentPosition& onPQ, SegmentPosition& onRS);
// Segments p-q and r-s on one line: where and how they overlap; false without a common
// part.
bool ClassifyCollinearOverlap(const tDoublePoint& p, const tDoublePoint& q, const tDoublePoint& r,
                              const tDoublePoint& s, tDoublePoint& point, SegmentPosition& onPQ,
                              SegmentPosition& onRS);
// The foot of the perpendicular from p onto the line a-b with its position on a-b.
void ProjectPointOnLine(const tDoublePoint& a, const tDoublePoint& b, const tDoublePoint& p,
                        tDoublePoint& foot, SegmentPosition& position);
// At the start, inside or at the end.
bool IsOnSegment(SegmentPosition position);
// The intersection point of the segments A-B and C-D; for collinear overlapping
// segments the overlap's point nearest to A.
bool IntersectSegments(const tDoublePoint& A, const tDoublePoint& B, const tDoublePoint& C,
                       const tDoublePoint& D, tDoublePoint& point);
// The foot of p when it lies on A-B, else the nearer end (A on a tie), with its distance.
void NearestPointOnSegment(const tDoublePoint& A, const tDoublePoint& B, const tDoublePoint& p,
                           tDoublePoint& point, double& distance);

// ---- octilinear operations

SegmentDirection GetSegmentDirection(tPoint S, tPoint E);
// For the classes 5 to 8 the corner C such that S-C-E is one orthogonal and one 45-degree
// leg; false for the classes 0 to 4. A class of sdNone is computed.
bool GetOctilinearCorner(tPoint S, tPoint E, tPoint& corner, SegmentDirection direction = sdNone);
// The other such corner.
bool GetOtherOctilinearCorner(tPoint S, tPoint E, tPoint& corner, SegmentDirection direction = sdNone);
// Moves one coordinate by one unit so that an almost orthogonal or almost 45-degree
// segment becomes exact. PtLeft is the lexicographically smaller end (by x, then y).
void SnapNearlyAligned(tPoint& PtLeft, tPoint& PtRight);
// Moves the ends of a vertical, horizontal or 45-degree segment onto even coordinates,
// keeping its direction; other classes are left alone. Ends ordered as above.
void MakeEndsEven(SegmentDirection direction, tPoint& PtLeft, tPoint& PtRight);

// ---- ring builders; each clears the ring first and builds it clockwise

// R: the radius of the circle the octagon circumscribes; T: half the side.
void GetOctagonRadii(double diameter, bool inscribed, double clearance, double& R, double& T);
// Each rounded up to an integer, then up to the next even one.
void RoundUpToEven(double& R, double& T);
// On even coordinates around the centre moved up to even values.
void MakeOctagon(tPoint centre, int32_t diameter, bool inscribed, int32_t clearance, tRing& ring);
void MakeExactOctagon(const tDoublePoint& centre, double diameter, bool inscribed, double clearance,
                      tRing& ring);
// The elongated octagon around the segment drawn with the total width; empty when both
// ends coincide after snapping.
void MakeSegmentBand(tPoint start, tPoint end, int32_t width, tRing& ring);
// The box of the two corners grown by the clearance with its corners cut at 45 degrees;
// a plain box for clearance 0.
void MakeBoxBand(tPoint corner1, tPoint corner2, int32_t clearance, tRing& ring);
// The band around the arc counter-clockwise from the start to the end angle; false,
// with an empty ring, when the band is too thick for the radius.
bool MakeArcBand(const tDoublePoint& centre, double radius, double bandWidth, double startAngle,
                 double endAngle, tRing& ring);

// ---- clearances, in internal units, from the design rules of RouteSignal's drawing

// The least distance between a wire of RouteSignal and the object.
int32_t GetWireClearance(const oSignal* RouteSignal, const oAny* object);
// The least distance between a via of RouteSignal and the object.
int32_t GetViaClearance(const oSignal* RouteSignal, const oAny* object);

// GetWireClearance for many objects against one route signal, as long as no rule and
// no net class changes: the route's side, its rules and class, is found once, and each
// pairing of a class with a kind of object is worked out once.
class cWireClearances
{
public:
  explicit cWireClearances(const oSignal* RouteSignal);
  cWireClearances(const cWireClearances&) = delete;
  cWireClearances& operator=(const cWireClearances&) = delete;
  int32_t Of(const oAny* object);

private:
  const oSignal* m_signal;
  const cDesignRules* m_rules = nullptr;
  int m_routeClass = 0;
  // By the object's class, for the pads, the vias and the tracks; -1 not yet known.
  static constexpr int KnownClasses = 16;
  int32_t m_known[3][KnownClasses];
};

} // namespace ObstrUtils
