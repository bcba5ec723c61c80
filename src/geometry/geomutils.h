// Free functions on integer points, segments, lines, arcs and contours shared by the
// object models, commands, checks, routers and output devices. Their rounding and tie
// rules are part of what hit tests and rule distances depend on. Angles are radians
// unless a name ends in Deg. All functions are pure.
#pragma once

#include "geometry/primitiv.h"

#include <QString>
#include <cstdint>

class cContour;

// ---- angles

// Counter-clockwise from the positive x axis, in [0, 2 pi); 0 for the zero vector.
double AngleOfVector(double dx, double dy);
double AngleOfVectorDeg(double dx, double dy);
double AngleOfDirection(tPoint from, tPoint to);
// Counter-clockwise from apex->first to apex->second, in [0, 2 pi).
double AngleBetween(tPoint apex, tPoint first, tPoint second);
// Counter-clockwise from a->b to c->d; the second segment is taken reversed when it
// plainly continues from b's end the other way round. 0 for a zero-length segment.
double TurnAngle(tPoint a, tPoint b, tPoint c, tPoint d);
double AngleOfPoint(tPoint p);
double RadiansToDegrees360(double angle);
// Start and end angle of an arc running counter-clockwise from start to end.
void GetArcAngles(double x1, double y1, double x2, double y2, double cx, double cy,
                  bool counterClockwise, double& start, double& end, double* radius,
                  bool strict);
void GetArcAnglesDeg(double x1, double y1, double x2, double y2, double cx, double cy,
                     bool counterClockwise, double& start, double& end, double* radius);
void GetArcEndPoints(int32_t cx, int32_t cy, double rx, double ry, double start, double end,
                     tPoint& first, tPoint& second);

// ---- distances and tests

// Perpendicular distances round to nearest, end-point distances truncate.
int32_t DistancePointSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
int32_t SegmentDistance(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1,
                        int32_t by1, int32_t bx2, int32_t by2);
double VectorLength(tPoint p);
bool NearlyEqual(double a, double b);
// Scales both vectors to length 1; returns the second one's length before.
double NormalizeVectors(double& x1, double& y1, double& x2, double& y2);
bool PointInRect(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Whether the segment meets the box, its border included, by exact integer tests.
bool SegmentMeetsBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const cBox& box);
// Touching boxes overlap.
bool BoxesOverlap(int32_t left1, int32_t bottom1, int32_t right1, int32_t top1, int32_t left2,
                  int32_t bottom2, int32_t right2, int32_t top2);
// Inside or on the boundary of the first contour of the block (which must be closed).
bool PointInPolygon(int32_t px, int32_t py, const cContour* contour);
bool IsPointOnSegment(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void NearestPointOnSegment(int32_t& px, int32_t& py, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Side 0 bottom, 1 right, 2 top, 3 left, and the position along it from the centre.
void GetNearestBoxSide(int32_t px, int32_t py, int32_t left, int32_t bottom, int32_t right,
                       int32_t top, int& side, int32_t& position);

// ---- orientation and small vector operations

double Cross(tPoint a, tPoint b, tPoint c);
// 1 when c lies left of a->b, -1 right, 0 collinear, exactly. Differences of coordinates
// reach 2^32 and their products 2^64, past an int64_t.
inline int Orientation(tPoint a, tPoint b, tPoint c)
{
  const __int128 v =
      __int128(int64_t(b.x) - a.x) * (int64_t(c.y) - b.y) - __int128(int64_t(b.y) - a.y) * (int64_t(c.x) - b.x);
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}
// 0 when r lies left of p->q, 1 right, 2 collinear.
int GetTurn(tPoint p, tPoint q, tPoint r);
bool AreCollinear(tPoint a, tPoint b, tPoint c, tPoint d);
inline int Sign(int64_t value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}
inline int Sign(int32_t value)
{
  return Sign(int64_t(value));
}
inline bool PointsEqual(tPoint a, tPoint b)
{
  return a == b;
}
tPoint TranslatePoint(tPoint p, tPoint from, tPoint to);
tPoint RotatePoint90(tPoint centre, tPoint p, bool clockwise);
tPoint RotatePoint(tPoint p, tPoint centre, double angle);
// Replaces toward by the point at the distance from `from` in its direction.
void PointAtDistance(tPoint from, tPoint& toward, double distance);
void MovePointAlong(tPoint from, tPoint toward, double distance, tPoint& point);
double Lerp(double a, double b, double t);
void MakeEven(int32_t& value, bool up);

// ---- lines

// A line by direction and base point; the slope is dy/dx, 0 for a vertical line.
struct cLine {
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t x = 0;
  int32_t y = 0;
  double slope = 0;

  static cLine FromPoints(tPoint p1, tPoint p2);
  static cLine FromDirection(tPoint point, tPoint direction);
  static cLine Through(tPoint point, const cLine& line, bool perpendicular);

  bool IsVertical() const { return dx == 0; }
  double GetAngle() const;
  // The other line's angle minus this one's, in (-pi, pi].
  double AngleTo(const cLine& other) const;
  tPoint PointAtDistance(double distance) const;
  bool PointAtX(int32_t px, tPoint& point) const;
  bool PointAtX(double px, tPoint& point) const;
  bool PointAtY(int32_t py, tPoint& point) const;
  bool Intersect(const cLine& other, tPoint& point) const;
};

// Where the point lies on a line a->b: 1 before a, 2 at a, 3 between, 4 at b, 5 beyond b.
enum eLinePosition : int { lpNone = 0, lpBefore = 1, lpAtStart = 2, lpBetween = 3, lpAtEnd = 4, lpBeyond = 5 };

// Intersection of the infinite lines; false for parallel lines (classes 0).
bool IntersectLines(tPoint a1, tPoint a2, tPoint b1, tPoint b2, tPoint& point, int& classA,
                    int& classB);
void ProjectPointOnLine(tPoint point, tPoint a, tPoint b, tPoint& foot, int& position);
// 0, 1 or 2 intersections; with two, the first is the nearer to a.
int IntersectLineCircle(tPoint a, tPoint b, tPoint centre, double radius, tPoint& first,
                        tPoint& second);
bool IntersectRaySegment(tPoint direction, tPoint segmentStart, tPoint segmentEnd,
                         tPoint rayStart, tPoint& point);

// ---- corners

// Rounds the corner P between the legs toward A and B: 0 when the arc turns
// counter-clockwise from A to B, 1 clockwise, 2 when there is nothing to round.
int ComputeCornerArc(tPoint corner, tPoint legA, tPoint legB, int32_t radius,
                     tPoint& tangentA, tPoint& tangentB, tPoint& centre);
// The bend radius chosen by the cursor while a bend is dragged.
int32_t ComputeBendRadius(tPoint corner, tPoint legA, tPoint legB, tPoint cursor, bool variant);

// ---- texts

// Starts like a number (blanks, a sign, then a digit or a point and a digit).
bool IsNumericText(const QString& text);
bool IsIntegerText(const QString& text);

// ---- rectangle sides

// The side of the rectangle a point belongs to (0 bottom, 1 right, 2 top, 3 left), as
// the corner diagonals divide the plane, and the point's coordinate along that side
// measured from the rectangle's centre and clamped to the side. A point on a diagonal
// belongs to the bottom or top side.
void GetPortSideAndCoordinate(int32_t x, int32_t y, int32_t left, int32_t bottom, int32_t right, int32_t top,
                              int& side, int32_t& coordinate);
