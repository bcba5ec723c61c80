/*
 * Plane geometry on integer points: angles, distances, hit tests, intersections and corner
 * rounding, plus a few text checks. Intermediate values are widened to int64_t or double where
 * products need it, then rounded or truncated back to coordinates. Angles are in radians,
 * counterclockwise from the positive x axis, unless a name says degrees. The corner functions
 * build on cLine, ProjectPointOnLine and IntersectLines, so a change in how those round or
 * classify points also shifts the corner results.
 */
#include "geometry/geomutils.h"

#include "cstools.h"
#include "geometry/contour.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>

namespace geomutils_impl {

constexpr double RadiansPerDegree = 57.29577951308232;
constexpr double Tolerance = 1e-7;

inline int32_t TruncateLength(double value)
{
  // The negated comparison also catches NaN, so both NaN and lengths of 2^31 or more give INT_MAX
  // instead of an undefined conversion.
  if (!(value < double(INT_MAX) + 1.0))
    return INT_MAX;
  return int32_t(value);
}

// End-point distances are truncated.
inline int32_t PointDistance(int64_t dx, int64_t dy)
{
  return TruncateLength(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
}

// Distance from a point to a segment parallel to an axis, with the coordinates named
// across the segment (a) and along it (b): the segment lies at a = fixed from b1 to b2.
int32_t AxisSegmentDistance(int32_t fixed, int32_t b1, int32_t b2, int32_t pa, int32_t pb)
{
  const int32_t low = std::min(b1, b2);
  const int32_t high = std::max(b1, b2);
  // Beside the segment the distance is purely across it; past an end it is measured to that end.
  // For a segment at a = 0 from b = 0 to 10, the point (3, 14) gives sqrt(9 + 16) = 5.
  if (pb >= low && pb <= high)
    return TruncateLength(std::fabs(double(fixed) - pa));
  const int32_t end = pb < low ? low : high;
  return PointDistance(int64_t(pa) - fixed, int64_t(pb) - end);
}

inline double Distance(tPoint a, tPoint b)
{
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// a x b of the vectors (ax, ay) and (bx, by).
inline double CrossOf(double ax, double ay, double bx, double by)
{
  return ax * by - ay * bx;
}

inline double CrossOf(tPoint a, tPoint b)
{
  return CrossOf(a.x, a.y, b.x, b.y);
}

inline tPoint Minus(tPoint a, tPoint b)
{
  // Plain 32-bit arithmetic: the points must be close enough for their difference to fit.
  return tPoint(a.x - b.x, a.y - b.y);
}

inline tPoint Plus(tPoint a, tPoint b)
{
  return tPoint(a.x + b.x, a.y + b.y);
}

// (x, y) turned by +90 degrees is (-y, x).
inline tPoint TurnLeft(tPoint v)
{
  return tPoint(-v.y, v.x);
}

inline tPoint TurnRight(tPoint v)
{
  return tPoint(v.y, -v.x);
}

inline int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
  return value < low ? low : value > high ? high : value;
}

// Where p lies on the line a->b (p on that line).
int LinePosition(tPoint p, tPoint a, tPoint b)
{
  // The ends are matched exactly first; after that the signs of two dot products decide. With a =
  // (0,0) and b = (10,0), the point (12,0) gives (12 - 10) * 10 = 20 > 0 and so lies beyond b.
  if (p == a)
    return lpAtStart;
  if (p == b)
    return lpAtEnd;
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  if ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy < 0)
    return lpBefore;
  if ((double(p.x) - b.x) * dx + (double(p.y) - b.y) * dy > 0)
    return lpBeyond;
  return lpBetween;
}

// The point where the circle tangent to the leg line at `foot` has its centre on
// the line corner->centre, and its radius.
int32_t TangentCircleRadius(tPoint corner, tPoint legEnd, tPoint centre, tPoint cursor)
{
  tPoint foot;
  int position;
  // The circle touches the leg at the cursor's foot, so its centre is where the perpendicular
  // there meets the line from corner to centre. With the leg along x and the centre line at 45
  // degrees, a foot at (10,0) gives centre (10,10) and radius 10.
  ProjectPointOnLine(cursor, corner, legEnd, foot, position);
  const cLine perpendicular = cLine::Through(foot, cLine::FromPoints(corner, legEnd), true);
  tPoint second(foot.x + perpendicular.dx, foot.y + perpendicular.dy);
  tPoint circleCentre;
  int classA, classB;
  if (!IntersectLines(foot, second, corner, centre, circleCentre, classA, classB))
    return 0;
  return RoundToInt(Distance(circleCentre, foot));
}

} // namespace geomutils_impl

using namespace geomutils_impl;

// ---------------------------------------------------------------------------------
// Angles

double AngleOfVector(double dx, double dy)
{
  if (dx != 0) {
    // atan covers only -90 to 90 degrees, so the quadrant is restored by hand: (-1,-1) gives 45 +
    // 180 = 225 degrees and (1,-1) gives -45 + 360 = 315. The zero vector yields 0.
    double angle = std::atan(dy / dx);
    if (dx < 0)
      angle += M_PI;
    else if (dy < 0)
      angle += 2 * M_PI;
    return angle;
  }
  if (dy > 0)
    return M_PI / 2;
  if (dy < 0)
    return 3 * M_PI / 2;
  return 0;
}

double AngleOfVectorDeg(double dx, double dy)
{
  return AngleOfVector(dx, dy) * RadiansPerDegree;
}

double AngleOfDirection(tPoint from, tPoint to)
{
  const double dx = double(to.x) - from.x;
  const double dy = double(to.y) - from.y;
  if (dx == 0 && dy == 0)
    return 0;
  // The angle is taken in the first quadrant and mirrored into the right one, which gives a result
  // from 0 up to but not including 2 pi. Equal points give 0.
  const double a = std::atan2(std::fabs(dy), std::fabs(dx));
  if (dx >= 0)
    return dy >= 0 ? a : (a == 0 ? 0 : 2 * M_PI - a);
  return dy >= 0 ? M_PI - a : M_PI + a;
}

double AngleBetween(tPoint apex, tPoint first, tPoint second)
{
  // Counterclockwise sweep from first to second: directions of 350 and 10 degrees give -340 + 360
  // = 20.
  double angle = AngleOfDirection(apex, second) - AngleOfDirection(apex, first);
  if (angle < 0)
    angle += 2 * M_PI;
  return angle;
}

double TurnAngle(tPoint a, tPoint b, tPoint c, tPoint d)
{
  if (a == b || c == d)
    return 0;
  // When c lies nearer b and d nearer a, the second segment runs against the first and is turned
  // round. For (0,0)-(10,0) and (10,5)-(0,5) the result is therefore 0, not 180 degrees.
  if (Distance(a, d) < Distance(b, d) && Distance(b, c) < Distance(a, c))
    std::swap(c, d);
  double angle = AngleOfDirection(c, d) - AngleOfDirection(a, b);
  if (angle < 0)
    angle += 2 * M_PI;
  return angle;
}

double AngleOfPoint(tPoint p)
{
  return std::atan2(double(p.y), double(p.x));
}

double RadiansToDegrees360(double angle)
{
  // fmod keeps the sign: 450 degrees becomes 90, but -90 stays -90.
  return std::fmod(angle * RadiansPerDegree, 360.0);
}

void GetArcAngles(double x1, double y1, double x2, double y2, double cx, double cy,
                  bool counterClockwise, double& start, double& end, double* radius, bool strict)
{
  start = AngleOfVector(x1 - cx, y1 - cy);
  end = AngleOfVector(x2 - cx, y2 - cy);
  // A clockwise arc is described by its counterclockwise twin, so callers get one sweep direction
  // whatever the input.
  if (!counterClockwise)
    std::swap(start, end);
  // The end is lifted past the start: 270 to 90 degrees becomes 270 to 450. Coinciding ends mean a
  // full circle normally, but an empty arc when strict is set.
  if (strict ? end < start : end <= start)
    end += 2 * M_PI;
  if (radius)
    *radius = std::sqrt((x1 - cx) * (x1 - cx) + (y1 - cy) * (y1 - cy));
}

void GetArcAnglesDeg(double x1, double y1, double x2, double y2, double cx, double cy,
                     bool counterClockwise, double& start, double& end, double* radius)
{
  GetArcAngles(x1, y1, x2, y2, cx, cy, counterClockwise, start, end, radius, false);
  start *= RadiansPerDegree;
  end *= RadiansPerDegree;
}

void GetArcEndPoints(int32_t cx, int32_t cy, double rx, double ry, double start, double end,
                     tPoint& first, tPoint& second)
{
  // With different radii the angles are parameters of the ellipse, not the directions in which the
  // points are seen from the centre.
  first = tPoint(cx + RoundToInt(std::cos(start) * rx), cy + RoundToInt(std::sin(start) * ry));
  second = tPoint(cx + RoundToInt(std::cos(end) * rx), cy + RoundToInt(std::sin(end) * ry));
}

// ---------------------------------------------------------------------------------
// Distances and tests

int32_t DistancePointSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py)
{
  // A segment of zero length also ends here, which keeps the squared length used as a divisor
  // below from being zero.
  if (x1 == x2)
    return AxisSegmentDistance(x1, y1, y2, px, py);
  // Across and along swap roles for a horizontal segment, hence the changed argument order.
  if (y1 == y2)
    return AxisSegmentDistance(y1, x1, x2, py, px);
  const int64_t abx = int64_t(x2) - x1;
  const int64_t aby = int64_t(y2) - y1;
  const int64_t apx = int64_t(px) - x1;
  const int64_t apy = int64_t(py) - y1;
  // The dot product places the foot: negative is before the start, above the squared length is
  // past the end. For (0,0)-(4,3) and the point (0,5), m = 15 lies within 0 to 25, so the distance
  // is 20 / 5 = 4. This case is rounded, while distances to the ends are truncated.
  const int64_t m = apx * abx + apy * aby;
  const int64_t lengthSquared = abx * abx + aby * aby;
  if (m < 0)
    return PointDistance(apx, apy);
  if (m > lengthSquared)
    return PointDistance(int64_t(px) - x2, int64_t(py) - y2);
  const double cross = std::fabs(double(abx) * double(apy) - double(aby) * double(apx));
  return RoundToInt(cross / std::sqrt(double(lengthSquared)));
}

int32_t SegmentDistance(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1,
                        int32_t by1, int32_t bx2, int32_t by2)
{
  const tPoint a1(ax1, ay1), a2(ax2, ay2), b1(bx1, by1), b2(bx2, by2);
  const int o1 = Orientation(a1, a2, b1);
  const int o2 = Orientation(a1, a2, b2);
  const int o3 = Orientation(b1, b2, a1);
  const int o4 = Orientation(b1, b2, a2);
  // A proper crossing needs the ends of each segment on opposite sides of the other. Touching or
  // collinear segments give a zero product and are settled by the end-point distances, which
  // suffice because the shortest gap between segments that do not cross always involves an end.
  if (o1 * o2 < 0 && o3 * o4 < 0)
    return 0;
  int32_t best = DistancePointSegment(ax1, ay1, ax2, ay2, bx1, by1);
  best = std::min(best, DistancePointSegment(ax1, ay1, ax2, ay2, bx2, by2));
  best = std::min(best, DistancePointSegment(bx1, by1, bx2, by2, ax1, ay1));
  best = std::min(best, DistancePointSegment(bx1, by1, bx2, by2, ax2, ay2));
  return best;
}

double VectorLength(tPoint p)
{
  return VectorLength(double(p.x), double(p.y));
}

bool NearlyEqual(double a, double b)
{
  // The tolerance is absolute, so it does not grow with the size of the values.
  return std::fabs(b - a) <= Tolerance;
}

double NormalizeVectors(double& x1, double& y1, double& x2, double& y2)
{
  const double first = std::sqrt(x1 * x1 + y1 * y1);
  const double second = std::sqrt(x2 * x2 + y2 * y2);
  // A zero vector is left as it is rather than divided by zero. The return value is the second
  // vector's original length; the first length is not reported.
  if (first > 0) {
    x1 /= first;
    y1 /= first;
  }
  if (second > 0) {
    x2 /= second;
    y2 /= second;
  }
  return second;
}

bool SegmentMeetsBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const cBox& box)
{
  const int64_t left = box.left, bottom = box.bottom, right = box.right, top = box.top;
  if (std::max(x1, x2) < left || std::min(x1, x2) > right || std::max(y1, y2) < bottom || std::min(y1, y2) > top)
    return false;
  // Each half-plane test is exact: the segment misses the box only when it lies wholly
  // on one side of an edge line, or the box wholly on one side of the segment's line;
  // box corners on both sides of that line, or on it, mean a hit.
  const int64_t dx = x2 - x1, dy = y2 - y1;
  // For the segment (0,0)-(10,10) and the box (6,0)-(10,4) the ranges overlap, yet the corners
  // give -60, -100, -60 and -20, all on one side, so it is a miss. A zero-length segment gives 0
  // at the first corner, the range test having already placed it in the box.
  bool below = false, above = false;
  const int64_t corners[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
  for (const auto& corner : corners) {
    const int64_t side = dx * (corner[1] - y1) - dy * (corner[0] - x1);
    if (side == 0)
      return true;
    (side < 0 ? below : above) = true;
  }
  return below && above;
}

bool PointInRect(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // Edges are included and the bounds must be in order; a rectangle with x1 > x2 contains nothing.
  return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

bool BoxesOverlap(int32_t left1, int32_t bottom1, int32_t right1, int32_t top1, int32_t left2,
                  int32_t bottom2, int32_t right2, int32_t top2)
{
  // Boxes that merely touch along an edge or at a corner count as overlapping.
  return !(left2 > right1 || right2 < left1 || bottom2 > top1 || top2 < bottom1);
}

bool PointInPolygon(int32_t px, int32_t py, const cContour* contour)
{
  const int32_t count = contour->GetCount();
  if (count < 2)
    return count == 1 && contour->GetPoint(0) == tPoint(px, py);
  // Counts how often the contour crosses the horizontal line to the left of the point; an odd
  // count means inside, and the boundary itself counts as inside. Only consecutive points form
  // edges, so the contour must repeat its first point at the end. In a square from 0 to 10, the
  // point (5,5) has just the left edge on its left: one crossing, inside.
  int crossings = 0;
  // Side (+1 above, -1 below) from which the contour arrived on the line y = py,
  // 0 while it is off the line. A contour that starts on the line settles that run
  // at the end, with its first departure.
  int arrival = 0;
  int firstDeparture = 0;
  bool firstRunLeft = false;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const tPoint a = contour->GetPoint(i);
    const tPoint b = contour->GetPoint(i + 1);
    if ((a.x == px && a.y == py) || (b.x == px && b.y == py))
      return true;
    const int sa = Sign(int64_t(a.y) - py);
    const int sb = Sign(int64_t(b.y) - py);
    if (sa == 0 && sb == 0) {
      // A horizontal edge on the line holds the point when its ends lie on both
      // sides of px; otherwise the whole run lies on one side.
      if (std::min(a.x, b.x) <= px && px <= std::max(a.x, b.x))
        return true;
      continue;
    }
    if (sa != 0 && sb != 0) {
      // Edges wholly to one side of px are settled without dividing; the crossing has to be
      // computed only when an edge spans px.
      if (sa == sb || (a.x > px && b.x > px))
        continue;
      if (a.x < px && b.x < px) {
        ++crossings;
        continue;
      }
      const double x = b.x + (double(py) - b.y) / (double(a.y) - b.y) * (double(a.x) - b.x);
      if (x == px)
        return true;
      if (x < px)
        ++crossings;
      continue;
    }
    if (sb == 0) {
      // The side is kept through following horizontal edges and used when the contour leaves the
      // line again.
      arrival = sa;
      continue;
    }
    // Leaving the line from a: a run left of the point is crossed when the contour
    // leaves to the other side than it came from, touched otherwise.
    if (arrival == 0) {
      // The contour began on the line, so the side it came from is known only after the last edge.
      firstDeparture = sb;
      firstRunLeft = a.x < px;
      continue;
    }
    if (a.x < px && arrival != sb)
      ++crossings;
    arrival = 0;
  }
  // Joins the last arrival to the first departure. For the diamond (0,0), (5,-5), (10,0), (5,5),
  // (0,0) and the point (5,0), the contour first leaves downwards and finally returns from above
  // at x = 0, which adds the one crossing that makes the point inside.
  if (firstDeparture != 0 && arrival != 0 && firstRunLeft && arrival != firstDeparture)
    ++crossings;
  return (crossings & 1) != 0;
}

bool IsPointOnSegment(int32_t px, int32_t py, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (x1 == x2)
    return px == x1 && py >= std::min(y1, y2) && py <= std::max(y1, y2);
  if (y1 == y2)
    return py == y1 && px >= std::min(x1, x2) && px <= std::max(x1, x2);
  // The start needs its own test: in the 45-degree case Sign(0) would not match the sign of dx.
  if (px == x1 && py == y1)
    return true;
  const int64_t dx = int64_t(x2) - x1;
  const int64_t dy = int64_t(y2) - y1;
  const int64_t ox = int64_t(px) - x1;
  const int64_t oy = int64_t(py) - y1;
  // Diagonals at 45 degrees are decided exactly with integers, without the rounding allowed to
  // other slopes.
  if (std::llabs(dx) == std::llabs(dy)) {
    return std::llabs(ox) == std::llabs(oy) && Sign(ox) == Sign(dx) && Sign(oy) == Sign(dy) &&
           std::llabs(ox) <= std::llabs(dx);
  }
  const int64_t m = ox * dx + oy * dy;
  const int64_t lengthSquared = dx * dx + dy * dy;
  if (m < 0 || m > lengthSquared)
    return false;
  const double cross = std::fabs(double(dx) * double(oy) - double(dy) * double(ox));
  // Other slopes pass through few grid points, so a distance that rounds to zero counts as on the
  // segment. For (0,0)-(10,1), the point (5,0) is 5 / sqrt(101), about 0.498, away and is
  // accepted.
  return RoundToInt(cross / std::sqrt(double(lengthSquared))) == 0;
}

void NearestPointOnSegment(int32_t& px, int32_t& py, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  if (x1 == x2) {
    px = x1;
    py = Clamp(py, std::min(y1, y2), std::max(y1, y2));
    return;
  }
  // With the ends ordered by x, comparing x alone is enough to clamp the result. The vertical case
  // has already returned, so the slope below is finite.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  int32_t x = px;
  int32_t y = y1;
  if (y1 != y2) {
    const double s = (double(y2) - y1) / (double(x2) - x1);
    // This is the foot of the perpendicular on the line through the ends. For (0,0)-(10,10) and
    // the point (0,10), s = 1 gives x = 10 / 2 = 5, and y follows from the rounded x as 5.
    x = RoundToInt((x1 * s * s - y1 * s + px + py * s) / (s * s + 1));
    y = RoundToInt((double(x) - x1) * s + y1);
  }
  if (x > x2) {
    x = x2;
    y = y2;
  } else if (x < x1) {
    x = x1;
    y = y1;
  }
  px = x;
  py = y;
}

void GetNearestBoxSide(int32_t px, int32_t py, int32_t left, int32_t bottom, int32_t right,
                       int32_t top, int& side, int32_t& position)
{
  const int64_t cx = (int64_t(left) + right) / 2;
  const int64_t cy = (int64_t(bottom) + top) / 2;
  const int64_t dx = px - cx;
  const int64_t dy = py - cy;
  // Half the width minus half the height. It makes the side regions meet along 45-degree lines
  // from the corners. For a box 20 wide and 10 high from the origin, l = 5; the point (19,3) has
  // dx = 9 and dy = -2, and 9 >= 2 + 5 selects side 1 with position -2, measured from the centre.
  const int64_t l = (right - cx) - (top - cy);
  const int64_t adx = std::llabs(dx);
  const int64_t ady = std::llabs(dy);
  if (dy <= 0 && ady + l >= adx) {
    side = 0;
    position = int32_t(Clamp(px, left, right) - cx);
  } else if (dx >= 0 && dx >= ady + l) {
    side = 1;
    position = int32_t(Clamp(py, bottom, top) - cy);
  } else if (dy > 0 && dy + l >= adx) {
    side = 2;
    position = int32_t(Clamp(px, left, right) - cx);
  } else {
    side = 3;
    position = int32_t(Clamp(py, bottom, top) - cy);
  }
}

// ---------------------------------------------------------------------------------
// Orientation and small vector operations

double Cross(tPoint a, tPoint b, tPoint c)
{
  // Twice the signed area of the triangle: positive when c lies to the left of a->b, zero when the
  // three are collinear.
  return (double(c.y) - a.y) * (double(b.x) - a.x) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

int GetTurn(tPoint p, tPoint q, tPoint r)
{
  const double v = (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
  // These are codes, not signs: 0 is a left turn, 1 a right turn and 2 collinear.
  return v > 0 ? 0 : v < 0 ? 1 : 2;
}

bool AreCollinear(tPoint a, tPoint b, tPoint c, tPoint d)
{
  // If a equals b, both turns come out collinear and the answer is true for whatever c and d are.
  return GetTurn(a, b, c) == 2 && GetTurn(a, b, d) == 2;
}

tPoint TranslatePoint(tPoint p, tPoint from, tPoint to)
{
  return tPoint(p.x + (to.x - from.x), p.y + (to.y - from.y));
}

tPoint RotatePoint90(tPoint centre, tPoint p, bool clockwise)
{
  const tPoint v = Minus(p, centre);
  // Swapping and negating coordinates is exact, so repeated quarter turns do not drift as rounded
  // rotations can.
  return Plus(centre, clockwise ? TurnRight(v) : TurnLeft(v));
}

tPoint RotatePoint(tPoint p, tPoint centre, double angle)
{
  const double dx = double(p.x) - centre.x;
  const double dy = double(p.y) - centre.y;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // A positive angle turns counterclockwise. Only the offset is rounded, then added to the integer
  // centre.
  return tPoint(centre.x + RoundToInt(dx * c - dy * s), centre.y + RoundToInt(dx * s + dy * c));
}

void PointAtDistance(tPoint from, tPoint& toward, double distance)
{
  // `toward` is both the direction and the result. Equal points give no direction, so the point is
  // left alone; a negative distance would place it on the far side of `from`.
  if (from == toward)
    return;
  const double length = Distance(from, toward);
  const double dx = double(toward.x) - from.x;
  const double dy = double(toward.y) - from.y;
  toward = tPoint(from.x + RoundToInt(dx * distance / length), from.y + RoundToInt(dy * distance / length));
}

void MovePointAlong(tPoint from, tPoint toward, double distance, tPoint& point)
{
  if (distance == 0 || from == toward)
    return;
  const double length = Distance(from, toward);
  const double dx = double(toward.x) - from.x;
  const double dy = double(toward.y) - from.y;
  // Here from and toward supply only the direction; the point moved can lie anywhere.
  point.x += RoundToInt(dx * distance / length);
  point.y += RoundToInt(dy * distance / length);
}

double Lerp(double a, double b, double t)
{
  return a + (b - a) * t;
}

void MakeEven(int32_t& value, bool up)
{
  // Testing against 0 rather than 1 also catches negative odd values, whose remainder is -1: -3
  // becomes -2 upwards and -4 downwards.
  if (value % 2 != 0)
    value += up ? 1 : -1;
}

// ---------------------------------------------------------------------------------
// Lines

cLine cLine::FromPoints(tPoint p1, tPoint p2)
{
  return FromDirection(p1, Minus(p2, p1));
}

cLine cLine::FromDirection(tPoint point, tPoint direction)
{
  cLine line;
  line.dx = direction.x;
  line.dy = direction.y;
  line.x = point.x;
  line.y = point.y;
  // A vertical line stores slope 0 like a horizontal one, so dx must be checked before the slope
  // is used.
  line.slope = direction.x != 0 ? double(direction.y) / direction.x : 0.0;
  return line;
}

cLine cLine::Through(tPoint point, const cLine& line, bool perpendicular)
{
  const tPoint direction(line.dx, line.dy);
  return FromDirection(point, perpendicular ? TurnLeft(direction) : direction);
}

double cLine::GetAngle() const
{
  return std::atan2(double(dy), double(dx));
}

double cLine::AngleTo(const cLine& other) const
{
  // The difference is folded into the range above -pi up to pi; a positive value means the other
  // line lies counterclockwise. ComputeCornerArc relies on this sign.
  double angle = other.GetAngle() - GetAngle();
  if (angle > M_PI)
    angle -= 2 * M_PI;
  else if (angle <= -M_PI)
    angle += 2 * M_PI;
  return angle;
}

tPoint cLine::PointAtDistance(double distance) const
{
  if (dx != 0) {
    // The slope loses which way the line points, so the sign of dx restores it. For direction
    // (3,4) and distance 10, ox = 10 / (5/3) = 6 and oy = 8. A line without any direction is
    // treated as pointing up.
    const int32_t ox = RoundToInt((dx > 0 ? distance : -distance) / std::sqrt(slope * slope + 1));
    const int32_t oy = RoundToInt(ox * slope);
    return tPoint(x + ox, y + oy);
  }
  return tPoint(x, y + RoundToInt(dy >= 0 ? distance : -distance));
}

bool cLine::PointAtX(int32_t px, tPoint& point) const
{
  return PointAtX(double(px), point);
}

bool cLine::PointAtX(double px, tPoint& point) const
{
  if (dx == 0 || std::fabs(px) > DrawingAreaLimit)
    return false;
  const double py = y + (px - x) * slope;
  // Written as a negation so that NaN is rejected too. On failure the caller's point is left
  // untouched.
  if (!(std::fabs(py) <= DrawingAreaLimit))
    return false;
  point = tPoint(RoundToInt(px), RoundToInt(py));
  return true;
}

bool cLine::PointAtY(int32_t py, tPoint& point) const
{
  if (dy == 0 || std::abs(py) > DrawingAreaLimit)
    return false;
  // The slope of a vertical line is only a placeholder, so x is taken directly. Otherwise dx and
  // dy are both nonzero here and the division is valid.
  const double px = dx == 0 ? double(x) : x + (double(py) - y) / slope;
  if (!(std::fabs(px) <= DrawingAreaLimit))
    return false;
  point = tPoint(RoundToInt(px), py);
  return true;
}

bool cLine::Intersect(const cLine& other, tPoint& point) const
{
  // If both lines are vertical, the other one's PointAtX refuses, so this also covers that
  // parallel case.
  if (dx == 0)
    return other.PointAtX(x, point);
  if (other.dx == 0)
    return PointAtX(other.x, point);
  if (slope == other.slope)
    return false;
  // Comes from equating both line equations at px. Slope 1 through (0,0) and slope -1 through
  // (10,0) give -10 / -2 = 5. The x is rounded before y is computed from it.
  const double px = (other.x * other.slope - x * slope + y - other.y) / (other.slope - slope);
  return PointAtX(RoundToInt(px), point);
}

bool IntersectLines(tPoint a1, tPoint a2, tPoint b1, tPoint b2, tPoint& point, int& classA,
                    int& classB)
{
  const bool verticalA = a1.x == a2.x;
  const bool verticalB = b1.x == b2.x;
  const double slopeA = verticalA ? 0 : (double(a2.y) - a1.y) / (double(a2.x) - a1.x);
  const double slopeB = verticalB ? 0 : (double(b2.y) - b1.y) / (double(b2.x) - b1.x);
  // Slopes within the tolerance count as parallel, and so do identical lines. The point is then
  // left unset and both classes are lpNone, so callers must check the result first.
  if ((verticalA && verticalB) || (!verticalA && !verticalB && std::fabs(slopeA - slopeB) <= Tolerance)) {
    classA = classB = lpNone;
    return false;
  }
  const double interceptA = a1.y - slopeA * a1.x;
  const double interceptB = b1.y - slopeB * b1.x;
  double x, y;
  if (verticalA) {
    x = a1.x;
    y = slopeB * x + interceptB;
  } else if (verticalB) {
    x = b1.x;
    y = slopeA * x + interceptA;
  } else {
    x = (interceptB - interceptA) / (slopeA - slopeB);
    y = slopeA * x + interceptA;
  }
  point = tPoint(RoundToInt(x), RoundToInt(y));
  // The lines are treated as endless; the classes tell where the point falls relative to each
  // pair. They are judged on the rounded point, so a near hit on an end can be reported as exactly
  // at it.
  classA = LinePosition(point, a1, a2);
  classB = LinePosition(point, b1, b2);
  return true;
}

void ProjectPointOnLine(tPoint point, tPoint a, tPoint b, tPoint& foot, int& position)
{
  if (a == b) {
    foot = a;
    position = lpAtStart;
    return;
  }
  const double dx = double(b.x) - a.x;
  const double dy = double(b.y) - a.y;
  // t is the fraction of the way from a to b and is not clamped. For a = (0,0), b = (10,0) and the
  // point (12,5), t = 120 / 100 = 1.2, so the foot is (12,0), beyond b.
  const double t = ((double(point.x) - a.x) * dx + (double(point.y) - a.y) * dy) / (dx * dx + dy * dy);
  foot = tPoint(RoundToInt(a.x + t * dx), RoundToInt(a.y + t * dy));
  position = LinePosition(foot, a, b);
}

int IntersectLineCircle(tPoint a, tPoint b, tPoint centre, double radius, tPoint& first,
                        tPoint& second)
{
  tPoint foot;
  int position;
  ProjectPointOnLine(centre, a, b, foot, position);
  const double d = Distance(foot, centre);
  if (d > radius)
    return 0;
  // A touching line has one common point, and `second` is not written in that case.
  if (std::fabs(radius - d) <= Tolerance) {
    first = foot;
    return 1;
  }
  double ux = double(b.x) - a.x;
  double uy = double(b.y) - a.y;
  const double length = std::sqrt(ux * ux + uy * uy);
  if (length == 0)
    return 0;
  ux /= length;
  uy /= length;
  double bx, by, h;
  // The foot coincides with the centre, so half the chord is the full radius.
  if (d <= Tolerance) {
    bx = centre.x;
    by = centre.y;
    h = radius;
  } else {
    bx = foot.x;
    by = foot.y;
    // Half the chord by Pythagoras: radius 5 at distance 3 gives 4.
    h = std::sqrt(radius * radius - d * d);
  }
  first = tPoint(RoundToInt(bx - h * ux), RoundToInt(by - h * uy));
  second = tPoint(RoundToInt(bx + h * ux), RoundToInt(by + h * uy));
  // The hit nearer to a always comes first; ComputeBendRadius depends on this order.
  if (Distance(second, a) < Distance(first, a))
    std::swap(first, second);
  return 2;
}

bool IntersectRaySegment(tPoint direction, tPoint segmentStart, tPoint segmentEnd,
                         tPoint rayStart, tPoint& point)
{
  const double qx = double(segmentEnd.x) - segmentStart.x;
  const double qy = double(segmentEnd.y) - segmentStart.y;
  const double rx = double(rayStart.x) - segmentStart.x;
  const double ry = double(rayStart.y) - segmentStart.y;
  // Zero means parallel, which is reported as no hit even if the ray runs along the segment.
  const double e = CrossOf(direction.x, direction.y, qx, qy);
  if (e == 0)
    return false;
  // t runs along the ray and g along the segment. For direction (1,0) from (0,5) and the segment
  // (10,0)-(10,10), e = 10, t = 10 and g = 0.5, so the hit is (10,5). A negative t lies behind the
  // ray's start.
  const double t = CrossOf(qx, qy, rx, ry) / e;
  if (t < 0)
    return false;
  const double g = CrossOf(direction.x, direction.y, rx, ry) / e;
  if (g < 0 || g > 1)
    return false;
  point = tPoint(RoundToInt(segmentStart.x + qx * g), RoundToInt(segmentStart.y + qy * g));
  return true;
}

// ---------------------------------------------------------------------------------
// Corners

int ComputeCornerArc(tPoint corner, tPoint legA, tPoint legB, int32_t radius,
                     tPoint& tangentA, tPoint& tangentB, tPoint& centre)
{
  const cLine lineA = cLine::FromPoints(corner, legA);
  const cLine lineB = cLine::FromPoints(corner, legB);
  const double b = lineA.AngleTo(lineB);
  const double half = std::fabs(b / 2);
  // Set beforehand so that each return of 2 (no arc) leaves all three points at the corner. Legs
  // that coincide or form a straight line have no arc.
  tangentA = tangentB = centre = corner;
  if (radius == 0 || !(half > 0 && half < M_PI / 2))
    return 2;
  const double lengthA = Distance(corner, legA);
  const double lengthB = Distance(corner, legB);
  // The tangent length is radius / tan(half), cut down to the shorter leg, which shrinks the arc
  // as well. At a right angle with legs of 100 and radius 20, m = 20, the tangent points are 20
  // along each leg and the centre is 20 from both.
  const double m = std::min(radius / std::tan(half), std::min(lengthA, lengthB));
  if (m == 0)
    return 2;
  tangentA = lengthA <= m ? legA : lineA.PointAtDistance(m);
  tangentB = lengthB <= m ? legB : lineB.PointAtDistance(m);
  // The sign of b carries into tan(b / 2) and puts the centre on the side where leg B lies.
  centre = cLine::Through(tangentA, lineA, true).PointAtDistance(std::tan(b / 2) * m);
  return b > 0 ? 0 : 1;
}

int32_t ComputeBendRadius(tPoint p, tPoint a, tPoint b, tPoint q, bool variant)
{
  // Orders the legs so that b is counterclockwise from a; the zone tests below depend on it.
  if (CrossOf(Minus(a, p), Minus(b, p)) < 0)
    std::swap(a, b);
  const double opening = AngleBetween(p, a, b);
  if (std::fabs(opening) <= Tolerance || std::fabs(opening - M_PI) <= Tolerance)
    return 0;

  // Tangent points at equal distance from the corner.
  const int32_t lengthA = TruncateLength(Distance(p, a));
  const int32_t lengthB = TruncateLength(Distance(p, b));
  if (lengthA > lengthB)
    PointAtDistance(p, a, lengthB);
  else if (lengthB > lengthA)
    PointAtDistance(p, b, lengthA);

  tPoint c;
  int classA, classB;
  // The perpendiculars at the ends of the equalised legs meet in the centre of the circle touching
  // both legs there. With p = (0,0), a = (100,0) and b = (0,100), c is (100,100) and the default
  // radius 100.
  if (!IntersectLines(a, Plus(a, TurnLeft(Minus(a, p))), b, Plus(b, TurnLeft(Minus(b, p))), c,
                      classA, classB))
    return 0;
  const int32_t defaultRadius = RoundToInt(Distance(c, a));

  // These four points mark the normals at p and at the leg ends that point out of the corner. In
  // the same example they are (0,-100), (-100,0), (100,-100) and (-100,100).
  const tPoint n1 = Plus(p, TurnRight(Minus(a, p)));
  const tPoint n2 = Plus(p, TurnLeft(Minus(b, p)));
  const tPoint m1 = Plus(a, TurnLeft(Minus(p, a)));
  const tPoint m2 = Plus(b, TurnRight(Minus(p, b)));
  const tPoint qp = Minus(q, p);

  // The cursor is behind the corner, between both outward normals, so the corner stays sharp.
  if (CrossOf(Minus(n2, p), qp) >= 0 && CrossOf(qp, Minus(n1, p)) >= 0)
    return 0;
  // The cursor is outside leg a, so its foot on that leg sets the tangent point: (30,-10) in the
  // example gives radius 30. The next test does the same for leg b.
  if (CrossOf(Minus(p, a), Minus(q, a)) >= 0 && CrossOf(Minus(q, a), Minus(m1, a)) >= 0)
    return TangentCircleRadius(p, a, c, q);
  if (CrossOf(Minus(m2, b), Minus(q, b)) >= 0 && CrossOf(Minus(q, b), Minus(p, b)) >= 0)
    return TangentCircleRadius(p, b, c, q);
  if (CrossOf(Minus(a, p), qp) > 0 && CrossOf(qp, Minus(b, p)) > 0) {
    if (variant) {
      const tPoint o((a.x + b.x) / 2, (a.y + b.y) / 2);
      // Past the chord from a to b, on the side of c, the radius stays at the default.
      if (CrossOf(Minus(a, o), Minus(q, o)) >= 0 && CrossOf(Minus(q, o), Minus(b, o)) >= 0)
        return defaultRadius;
      // The tangent chord through the cursor.
      const cLine bisector = cLine::FromPoints(p, c);
      // The chord crosses the bisector at right angles and meets leg b in the tangent point x; the
      // perpendicular there meets the bisector in the centre y. A cursor at (20,20) gives x =
      // (0,40) and y = (40,40), so the radius is 40.
      const cLine chord = cLine::Through(q, bisector, true);
      tPoint x, y;
      if (!IntersectLines(q, tPoint(q.x + chord.dx, q.y + chord.dy), p, b, x, classA, classB))
        return defaultRadius;
      const cLine leg = cLine::FromPoints(p, b);
      const cLine across = cLine::Through(x, leg, true);
      if (!IntersectLines(x, tPoint(x.x + across.dx, x.y + across.dy), p, c, y, classA, classB))
        return defaultRadius;
      return RoundToInt(Distance(y, x));
    }
    if (Distance(q, p) >= Distance(a, p) && Distance(q, c) < defaultRadius)
      return defaultRadius;
    // The arc through the cursor: scale the circle tangent to both legs whose centre
    // is the cursor's foot on the bisector.
    tPoint foot, footOnLeg;
    int position;
    ProjectPointOnLine(q, p, c, foot, position);
    ProjectPointOnLine(foot, p, a, footOnLeg, position);
    const double f = Distance(foot, footOnLeg);
    tPoint first, second;
    if (f <= 0 || IntersectLineCircle(p, q, foot, f, first, second) == 0)
      return defaultRadius;
    const double m = Distance(first, p);
    if (m <= 0)
      return defaultRadius;
    // Scaling about the corner keeps a circle tangent to both legs. The trial circle of radius f
    // crosses the line p-q at distance m, so the factor |pq| / m brings its near arc to the
    // cursor. For q = (20,20), f = 20 and the rounded hit (6,6) give 20 * 28.28 / 8.49, about 67.
    return RoundToInt(f * Distance(q, p) / m);
  }
  return defaultRadius;
}

// ---------------------------------------------------------------------------------
// Texts

bool IsNumericText(const QString& text)
{
  int i = 0;
  const int length = text.size();
  while (i < length && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
    ++i;
  if (i < length && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
    ++i;
  if (i >= length)
    return false;
  // Only the beginning is examined: "12abc" and "+.5" pass, while a lone sign or point does not.
  if (text[i].isDigit())
    return true;
  const QChar point = QLocale().decimalPoint();
  return (text[i] == QLatin1Char('.') || text[i] == point) && i + 1 < length && text[i + 1].isDigit();
}

bool IsIntegerText(const QString& text)
{
  // Compiled once and reused. Unlike the numeric test it admits no leading blanks and only the
  // digits 0 to 9.
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  return integer.match(text).hasMatch();
}

void GetPortSideAndCoordinate(int32_t x, int32_t y, int32_t left, int32_t bottom, int32_t right, int32_t top,
                              int& side, int32_t& coordinate)
{
  const int64_t cx = (int64_t(left) + right) / 2, cy = (int64_t(bottom) + top) / 2;
  const int64_t halfWidth = (int64_t(right) - left) / 2, halfHeight = (int64_t(top) - bottom) / 2;
  const int64_t u = int64_t(x) - cx, v = int64_t(y) - cy;
  // |v| / halfHeight against |u| / halfWidth, without dividing.
  const double across = double(std::llabs(v)) * double(halfWidth);
  const double along = double(std::llabs(u)) * double(halfHeight);
  // The regions are split by the box's diagonals, unlike the 45-degree lines in GetNearestBoxSide.
  // For a box 20 wide and 10 high from the origin, the point (17,2) has 3 * 10 = 30 against 7 * 5
  // = 35 and goes to side 1, where the other function picks side 0. Ties go to bottom or top, as
  // does every point when the half height is 0.
  if (across >= along) {
    side = v < 0 ? 0 : 2;
    coordinate = int32_t(std::clamp<int64_t>(u, -halfWidth, halfWidth));
  } else {
    side = u > 0 ? 1 : 3;
    coordinate = int32_t(std::clamp<int64_t>(v, -halfHeight, halfHeight));
  }
}
