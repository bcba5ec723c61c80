/*
 * Supplies the geometry that obstruction shapes are built from and the distances by which they are
 * grown. Lines are compared by slope and intercept within a common tolerance, and the crossing and
 * projection functions also tell where along a segment a point falls. The ring builders produce
 * clockwise rings, mostly from an octagon laid round an end and moved, turned or split to form a
 * band. Clearances come from the design rules by object kind and net class, and a small table can
 * remember them for one route signal.
 */
#include "routing/obstrutils.h"

#include "checks/designrules.h"
#include "kelvoassert.h"
#include "model/layerset.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace ObstrUtils {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2 * Pi;
const double Tan22_5 = std::tan(Pi / 8);
const double Cos22_5 = std::cos(Pi / 8);
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Strictly less, beyond the tolerance.
bool IsLess(double a, double b)
{
  return a < b && !IsSameValue(a, b);
}

bool IsVerticalSlope(double slope)
{
  return std::isinf(slope);
}

bool IsSameSlope(double m1, double m2)
{
  // Infinity minus infinity is not a number and would fail the tolerance test, so vertical lines
  // are matched separately.
  if (IsVerticalSlope(m1) || IsVerticalSlope(m2))
    return IsVerticalSlope(m1) && IsVerticalSlope(m2);
  return IsSameValue(m1, m2);
}

// The crossing of two lines of different slopes. An axis-parallel line fixes its own
// coordinate first, so that a vertical line crossing a horizontal one meets it at the
// vertical line's x rather than dividing by an infinite slope.
tDoublePoint CrossLines(double m1, double b1, double m2, double b2)
{
  if (IsVerticalSlope(m1))
    return tDoublePoint(b1, m2 * b1 + b2);
  if (IsVerticalSlope(m2))
    return tDoublePoint(b2, m1 * b2 + b1);
  if (m1 == 0)
    return tDoublePoint((b1 - b2) / m2, b1);
  if (m2 == 0)
    return tDoublePoint((b2 - b1) / m1, b2);
  const double x = (b1 - b2) / (m2 - m1);
  return tDoublePoint(x, m2 * x + b2);
}

// Expects a point on the line p-q. The ends are tested first, so a point that matches one counts
// as that end. The perpendiculars through p and q then divide the line: with p (0, 0) and q (10,
// 0), x = -3 is before, 4 inside and 12 beyond.
SegmentPosition PositionOnSegment(const tDoublePoint& p, const tDoublePoint& q, const tDoublePoint& point)
{
  if (IsSamePoint(point, p))
    return psAtStart;
  if (IsSamePoint(point, q))
    return psAtEnd;
  if (Cross(p, PerpendicularPoint(p, q), point) > 0)
    return psBefore;
  if (Cross(q, PerpendicularPoint(q, p), point) > 0)
    return psBeyond;
  return psInside;
}

int64_t Odd(int64_t value)
{
  // A negative odd value leaves -1, so the remainder is compared with 0 and not with 1. The result
  // is 0 or 1, which MakeBoxBand adds as a step.
  return value % 2 != 0;
}

tDoublePoint ToDouble(tPoint p)
{
  return tDoublePoint(p.x, p.y);
}

bool IsLexicographicallyBefore(tPoint a, tPoint b)
{
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

void OrderEnds(tPoint& left, tPoint& right)
{
  if (IsLexicographicallyBefore(right, left))
    std::swap(left, right);
}

int Sign(int64_t value)
{
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------
// Basic geometry

double Distance(const tDoublePoint& p, const tDoublePoint& q)
{
  return std::sqrt((q.x() - p.x()) * (q.x() - p.x()) + (q.y() - p.y()) * (q.y() - p.y()));
}

bool IsSameValue(double a, double b)
{
  return std::fabs(a - b) <= Tolerance;
}

// Positive when c lies to the left of the direction from a to b, negative to the right: a (0, 0),
// b (1, 0) and c (0, 1) give 1.
double Cross(const tDoublePoint& a, const tDoublePoint& b, const tDoublePoint& c)
{
  return (c.y() - a.y()) * (b.x() - a.x()) - (c.x() - a.x()) * (b.y() - a.y());
}

double NormalizeAngle(double x)
{
  // An infinite angle would keep the loops below running for ever.
  if (!std::isfinite(x))
    return x;
  // Exactly two pi stays as it is, so the result lies between 0 and two pi with both included.
  while (x > TwoPi)
    x -= TwoPi;
  while (x < 0)
    x += TwoPi;
  return x;
}

// Mirrors a direction at the vertical axis: 45 degrees become 135. The two pi that NormalizeAngle
// lets through is folded to 0 here.
double MirrorAngle(double x)
{
  const double mirrored = NormalizeAngle(Pi - x);
  return mirrored >= TwoPi ? mirrored - TwoPi : mirrored;
}

double MirrorCoordinate(double a, double b)
{
  return 2 * a - b;
}

// The angle runs counter-clockwise from the positive x axis. A component within tolerance counts
// as 0, y being tested first, so a null vector gives 0 and the division below never meets a zero
// x.
double VectorAngle(const tDoublePoint& v)
{
  const double x = v.x(), y = v.y();
  if (std::fabs(y) <= Tolerance)
    return x < 0 ? Pi : 0;
  if (std::fabs(x) <= Tolerance)
    return y < 0 ? 1.5 * Pi : 0.5 * Pi;
  const double a = std::atan(std::fabs(y) / std::fabs(x));
  if (x > 0)
    return y > 0 ? a : TwoPi - a;
  return y > 0 ? Pi - a : Pi + a;
}

// Turns counter-clockwise about a, from b to c: with b at 270 degrees and c at 90 the sweep passes
// through 0 and is 180.
double SweepAngle(const tDoublePoint& a, const tDoublePoint& b, const tDoublePoint& c)
{
  const double e = VectorAngle(tDoublePoint(b.x() - a.x(), b.y() - a.y()));
  const double f = VectorAngle(tDoublePoint(c.x() - a.x(), c.y() - a.y()));
  return e <= f ? f - e : TwoPi - e + f;
}

tDoublePoint RotatePoint(const tDoublePoint& p, const tDoublePoint& centre, double angle)
{
  if (angle == 0)
    return p;
  const double c = std::cos(angle), s = std::sin(angle);
  const double dx = p.x() - centre.x(), dy = p.y() - centre.y();
  return tDoublePoint(c * dx - s * dy + centre.x(), c * dy + s * dx + centre.y());
}

void RotatePoints(const tDoublePoint& centre, double angle, tRing& points)
{
  if (angle == 0)
    return;
  for (tDoublePoint& point : points)
    point = RotatePoint(point, centre, angle);
}

// The result stands off p at right angles, as far away as q: p (0, 0) and q (10, 0) give (0, -10)
// clockwise and (0, 10) otherwise.
tDoublePoint PerpendicularPoint(const tDoublePoint& p, const tDoublePoint& q, bool clockwise)
{
  const double dx = q.x() - p.x(), dy = q.y() - p.y();
  return clockwise ? tDoublePoint(p.x() + dy, p.y() - dx) : tDoublePoint(p.x() - dy, p.y() + dx);
}

// Each coordinate goes to the whole number on the side the direction points to, and up for a
// direction of 0: (2.3, 2.3) with (1, -1) gives (3, 2).
tDoublePoint RoundTowards(const tDoublePoint& point, const tDoublePoint& direction)
{
  return tDoublePoint(direction.x() >= 0 ? std::ceil(point.x()) : std::floor(point.x()),
                      direction.y() >= 0 ? std::ceil(point.y()) : std::floor(point.y()));
}

// ---------------------------------------------------------------------------------
// Lines and segments

bool GetLineParameters(const tDoublePoint& p, const tDoublePoint& q, double& slope, double& intercept)
{
  if (IsSamePoint(p, q))
    return false;
  // A vertical line has no y intercept, so its x takes that place; CrossLines and the tests for a
  // common line rely on this.
  if (IsSameValue(p.x(), q.x())) {
    slope = Infinity;
    intercept = (p.x() + q.x()) / 2;
  } else if (IsSameValue(p.y(), q.y())) {
    slope = 0;
    intercept = (p.y() + q.y()) / 2;
  } else {
    slope = (q.y() - p.y()) / (q.x() - p.x());
    intercept = p.y() - slope * p.x();
  }
  return true;
}

bool IntersectLines(const tDoublePoint& p, const tDoublePoint& q, const tDoublePoint& r,
                    const tDoublePoint& s, tDoublePoint& point, SegmentPosition& onPQ, SegmentPosition& onRS)
{
  double m1, b1, m2, b2;
  if (!GetLineParameters(p, q, m1, b1) || !GetLineParameters(r, s, m2, b2))
    return false;
  if (IsSameSlope(m1, m2)) {
    if (!IsSameValue(b1, b2))
      return false;
    return ClassifyCollinearOverlap(p, q, r, s, point, onPQ, onRS);
  }
  point = CrossLines(m1, b1, m2, b2);
  onPQ = PositionOnSegment(p, q, point);
  onRS = PositionOnSegment(r, s, point);
  // True also when the lines cross outside both segments: the caller has to look at the positions.
  return true;
}

bool ClassifyCollinearOverlap(const tDoublePoint& p, const tDoublePoint& q, const tDoublePoint& r,
                              const tDoublePoint& s, tDoublePoint& point, SegmentPosition& onPQ,
                              SegmentPosition& onRS)
{
  // Both segments lie on one line, so a single coordinate is enough to compare them.
  const bool alongY = IsSameValue(p.x(), q.x());
  const auto axis = [alongY](const tDoublePoint& point) { return alongY ? point.y() : point.x(); };
  const double pc = axis(p), qc = axis(q), rc = axis(r), sc = axis(s);
  // p-q covers d to c and r-s covers b to a, lower value first, whichever way the segments run.
  const double d = std::min(pc, qc), c = std::max(pc, qc);
  const double b = std::min(rc, sc), a = std::max(rc, sc);
  // The end of p-q, or of r-s, at a coordinate, and the position that names it.
  const auto firstEnd = [&](double value) { return IsSameValue(pc, value) ? p : q; };
  const auto secondEnd = [&](double value) { return IsSameValue(rc, value) ? r : s; };
  if (IsLess(c, b) || IsLess(a, d))
    return false;
  if (IsSameValue(d, b) && IsSameValue(c, a)) {
    point = p;
    onPQ = onRS = psWithin;
    return true;
  }
  // The ranges touch at one end: p-q from 0 to 10 and r-s from 10 to 25 meet at q, giving psAtEnd
  // for p-q and psAtStart for r-s.
  if (IsSameValue(c, b) || IsSameValue(d, a)) {
    const double first = IsSameValue(c, b) ? c : d;
    const double second = IsSameValue(c, b) ? b : a;
    point = firstEnd(first);
    onPQ = IsSameValue(pc, first) ? psAtStart : psAtEnd;
    onRS = IsSameValue(rc, second) ? psAtStart : psAtEnd;
    return true;
  }
  const bool ascending = pc <= qc;
  if (IsLess(b, d) && !IsLess(a, c)) {
    point = firstEnd(d);
    onPQ = psWithin;
    onRS = psContains;
    return true;
  }
  // r-s lies inside p-q; the point is the end of r-s that is met first on the way from p.
  if (!IsLess(b, d) && !IsLess(c, a)) {
    point = secondEnd(ascending ? b : a);
    onPQ = psContains;
    onRS = psWithin;
    return true;
  }
  // The shared stretch runs from low to high. For p-q from 0 to 10 and r-s from 6 to 20 it is 6 to
  // 10: the point is r, p-q overlaps at its end and r-s at its start.
  const double low = std::max(d, b), high = std::min(c, a);
  const double met = ascending ? low : high;
  point = (IsSameValue(met, d) || IsSameValue(met, c)) ? firstEnd(met) : secondEnd(met);
  const auto inCommon = [&](double value) { return !IsLess(value, low) && !IsLess(high, value); };
  onPQ = inCommon(pc) ? psOverlapAtStart : psOverlapAtEnd;
  onRS = inCommon(rc) ? psOverlapAtStart : psOverlapAtEnd;
  return true;
}

// Drops the perpendicular from p onto the line a-b and tells where its foot falls, which may be
// outside the segment. When a and b coincide the foot is a, however far away p is.
void ProjectPointOnLine(const tDoublePoint& a, const tDoublePoint& b, const tDoublePoint& p,
                        tDoublePoint& foot, SegmentPosition& position)
{
  if (IsSamePoint(a, b) || IsSamePoint(p, a)) {
    foot = a;
    position = psAtStart;
    return;
  }
  if (IsSamePoint(p, b)) {
    foot = b;
    position = psAtEnd;
    return;
  }
  const tDoublePoint perpendicular = PerpendicularPoint(a, b);
  const tDoublePoint through(p.x() + perpendicular.x() - a.x(), p.y() + perpendicular.y() - a.y());
  SegmentPosition other = psNone;
  if (!IntersectLines(a, b, p, through, foot, position, other)) {
    foot = a;
    position = psAtStart;
  }
}

bool IsOnSegment(SegmentPosition position)
{
  return position == psAtStart || position == psInside || position == psAtEnd;
}

bool IntersectSegments(const tDoublePoint& A, const tDoublePoint& B, const tDoublePoint& C,
                       const tDoublePoint& D, tDoublePoint& point)
{
  // A result of false leaves the point at infinity.
  point = tDoublePoint(Infinity, Infinity);
  if (IsSamePoint(A, C) || IsSamePoint(A, D)) {
    point = A;
    return true;
  }
  const bool pointAB = IsSamePoint(A, B), pointCD = IsSamePoint(C, D);
  if (pointAB || pointCD) {
    if (pointAB && pointCD)
      return false;
    const tDoublePoint& single = pointAB ? A : C;
    tDoublePoint foot;
    SegmentPosition position = psNone;
    if (pointAB)
      ProjectPointOnLine(C, D, single, foot, position);
    else
      ProjectPointOnLine(A, B, single, foot, position);
    // The foot has to match the point itself: a projection that falls on the segment doesn't yet
    // mean that the point lies there.
    if (!IsSamePoint(foot, single) || !IsOnSegment(position))
      return false;
    point = single;
    return true;
  }
  double m1, b1, m2, b2;
  if (!GetLineParameters(A, B, m1, b1) || !GetLineParameters(C, D, m2, b2))
    return false;
  tDoublePoint foot;
  SegmentPosition position = psNone;
  // Tests only the place along the line, which is enough because the points passed in already lie
  // on that line.
  const auto liesOn = [&](const tDoublePoint& a, const tDoublePoint& b, const tDoublePoint& p) {
    ProjectPointOnLine(a, b, p, foot, position);
    return IsOnSegment(position);
  };
  if (!IsSameSlope(m1, m2)) {
    // An end point exactly on an axis-parallel line is the crossing itself: no
    // arithmetic that could move it off.
    const auto endOnAxisLine = [](double slope, double intercept, const tDoublePoint& e1,
                                  const tDoublePoint& e2, tDoublePoint& found) {
      const bool vertical = IsVerticalSlope(slope);
      if (!vertical && slope != 0)
        return false;
      for (const tDoublePoint* e : {&e1, &e2})
        if ((vertical ? e->x() : e->y()) == intercept) {
          found = *e;
          return true;
        }
      return false;
    };
    tDoublePoint crossing;
    if (!endOnAxisLine(m1, b1, C, D, crossing) && !endOnAxisLine(m2, b2, A, B, crossing))
      crossing = CrossLines(m1, b1, m2, b2);
    if (!liesOn(A, B, crossing) || !liesOn(C, D, crossing))
      return false;
    point = crossing;
    return true;
  }
  if (!IsSameValue(b1, b2))
    return false;
  // On a common line the shared point nearest to A is the answer: A itself if C-D holds it, else
  // the nearer of C and D. With A at 0, B at 10, C at 8 and D at 4 it is D.
  if (liesOn(C, D, A)) {
    point = A;
    return true;
  }
  const bool onC = liesOn(A, B, C), onD = liesOn(A, B, D);
  if (!onC && !onD)
    return false;
  if (onC && onD)
    point = Distance(A, D) < Distance(A, C) ? D : C;
  else
    point = onC ? C : D;
  return true;
}

void NearestPointOnSegment(const tDoublePoint& A, const tDoublePoint& B, const tDoublePoint& p,
                           tDoublePoint& point, double& distance)
{
  tDoublePoint foot;
  SegmentPosition position = psNone;
  ProjectPointOnLine(A, B, p, foot, position);
  if (IsOnSegment(position)) {
    point = foot;
    distance = Distance(p, foot);
    return;
  }
  // The foot lies past an end, so the nearer end is the nearest point; A wins a tie.
  const double toA = Distance(p, A), toB = Distance(p, B);
  point = toB < toA ? B : A;
  distance = std::min(toA, toB);
}

// ---------------------------------------------------------------------------------
// Octilinear operations

SegmentDirection GetSegmentDirection(tPoint S, tPoint E)
{
  if (S == E)
    return sdNone;
  if (S.x == E.x)
    return sdVertical;
  // Swapping S and E gives the same slope and so the same direction. Widening to double before
  // subtracting keeps points far apart from overflowing.
  const double slope = (double(E.y) - S.y) / (double(E.x) - S.x);
  if (IsSameValue(slope, 0))
    return sdHorizontal;
  if (IsSameValue(slope, 1))
    return sdDiagonalUp;
  if (IsSameValue(slope, -1))
    return sdDiagonalDown;
  if (slope > 1)
    return sdSteepUp;
  if (slope > 0)
    return sdShallowUp;
  if (slope > -1)
    return sdShallowDown;
  return sdSteepDown;
}

// With S left of E, finds the corner above the line S-E that joins them by one straight and one
// diagonal piece: (0, 0) to (30, 10) bends at (10, 10), and (0, 0) to (10, 30) at (0, 20). A
// segment that needs no corner gives false and leaves the corner untouched.
bool GetOctilinearCorner(tPoint S, tPoint E, tPoint& corner, SegmentDirection direction)
{
  if (direction == sdNone)
    direction = GetSegmentDirection(S, E);
  const int32_t x1 = S.x, y1 = S.y, x2 = E.x, y2 = E.y;
  switch (direction) {
  case sdSteepUp:
    corner = tPoint(x1, y2 - (x2 - x1));
    return true;
  case sdShallowUp:
    corner = tPoint(x1 + (y2 - y1), y2);
    return true;
  case sdShallowDown:
    corner = tPoint(x2 + (y2 - y1), y1);
    return true;
  case sdSteepDown:
    corner = tPoint(x2, y1 - (x2 - x1));
    return true;
  default:
    return false;
  }
}

// The corner on the other side, below the line when S is left of E: (0, 0) to (30, 10) bends at
// (20, 0), and (0, 0) to (10, 30) at (10, 10).
bool GetOtherOctilinearCorner(tPoint S, tPoint E, tPoint& corner, SegmentDirection direction)
{
  if (direction == sdNone)
    direction = GetSegmentDirection(S, E);
  const int32_t x1 = S.x, y1 = S.y, x2 = E.x, y2 = E.y;
  switch (direction) {
  case sdSteepUp:
    corner = tPoint(x2, y1 + (x2 - x1));
    return true;
  case sdShallowUp:
    corner = tPoint(x2 - (y2 - y1), y1);
    return true;
  case sdShallowDown:
    corner = tPoint(x1 - (y2 - y1), y2);
    return true;
  case sdSteepDown:
    corner = tPoint(x1, y2 + (x2 - x1));
    return true;
  default:
    return false;
  }
}

// Turns a segment that misses the vertical, the horizontal or a diagonal by one unit into an exact
// one. The end whose coordinate is odd moves, so the even one keeps its place. PtLeft must not lie
// to the right of PtRight, because the diagonal steps in x assume that order.
void SnapNearlyAligned(tPoint& PtLeft, tPoint& PtRight)
{
  const int64_t dx = std::llabs(int64_t(PtRight.x) - PtLeft.x);
  const int64_t dy = std::llabs(int64_t(PtRight.y) - PtLeft.y);
  // A difference of 1 means that one x is odd and the other even: (3, 0) and (4, 50) become (4, 0)
  // and (4, 50).
  if (dx == 1) {
    if (Odd(PtLeft.x)) {
      PtLeft.x = PtRight.x;
    } else {
      KELVO_ASSERT(PtRight.x % 2 != 0);
      PtRight.x = PtLeft.x;
    }
    KELVO_ASSERT(std::abs(PtLeft.x - PtRight.x) == 0);
    return;
  }
  if (dy == 1) {
    if (Odd(PtLeft.y)) {
      PtLeft.y = PtRight.y;
    } else {
      KELVO_ASSERT(PtRight.y % 2 != 0);
      PtRight.y = PtLeft.y;
    }
    KELVO_ASSERT(std::abs(PtLeft.y - PtRight.y) == 0);
    return;
  }
  // Here one of dx and dy is odd, and that one changes by a unit: (0, 0) to (11, 10) ends at (10,
  // 10), and so does (0, 0) to (10, 11).
  if (std::llabs(dx - dy) != 1)
    return;
  if (Odd(dx)) {
    // |dx| shrinks when it is the larger one, else it grows; PtLeft lies left.
    const int shrink = dx > dy ? 1 : -1;
    if (Odd(PtLeft.x))
      PtLeft.x += shrink;
    else
      PtRight.x -= shrink;
  } else {
    const int64_t DeltaY = dy;
    KELVO_ASSERT(DeltaY % 2 != 0);
    const bool grow = dy < dx;
    // One unit in y, away from the other end to grow, towards it to shrink.
    const auto step = [grow](int32_t& moving, int32_t other) {
      const int away = Sign(int64_t(moving) - other);
      moving += grow ? away : -away;
    };
    if (Odd(PtLeft.y)) {
      step(PtLeft.y, PtRight.y);
    } else {
      KELVO_ASSERT(PtRight.y % 2 != 0);
      step(PtRight.y, PtLeft.y);
    }
  }
  KELVO_ASSERT(std::abs(PtLeft.x - PtRight.x) == std::abs(PtLeft.y - PtRight.y));
}

// Moves the ends onto even coordinates without changing the direction. The ends must be ordered as
// by OrderEnds, and a diagonal must have exactly equal spans in x and y. Steep and shallow
// segments stay as they are.
void MakeEndsEven(SegmentDirection direction, tPoint& PtLeft, tPoint& PtRight)
{
  switch (direction) {
  case sdVertical:
    // Both ends must shift together in x to stay vertical. In y they move towards each other,
    // which relies on PtLeft being the lower end.
    if (Odd(PtLeft.x)) {
      ++PtLeft.x;
      ++PtRight.x;
    }
    if (Odd(PtLeft.y))
      ++PtLeft.y;
    if (Odd(PtRight.y))
      --PtRight.y;
    return;
  case sdHorizontal:
    if (Odd(PtLeft.y)) {
      ++PtLeft.y;
      ++PtRight.y;
    }
    if (Odd(PtLeft.x))
      ++PtLeft.x;
    if (Odd(PtRight.x))
      --PtRight.x;
    return;
  case sdDiagonalUp:
  case sdDiagonalDown: {
    const int up = direction == sdDiagonalUp ? 1 : -1;
    // An end with two odd coordinates slides one unit along the diagonal, towards the other end,
    // and becomes even in both.
    if (Odd(PtLeft.x) && Odd(PtLeft.y)) {
      ++PtLeft.x;
      PtLeft.y += up;
    }
    if (Odd(PtRight.x) && Odd(PtRight.y)) {
      --PtRight.x;
      PtRight.y -= up;
    }
    const auto towards = [](int32_t from, int32_t to) { return Sign(int64_t(to) - from); };
    // Equal spans give both ends the same parity of x + y, so by now either both have one odd
    // coordinate or neither has. (1, 0) and (10, 9) become (2, 0) and (10, 8).
    if (Odd(PtLeft.x)) {
      ++PtLeft.x;
      if (Odd(PtRight.x))
        ++PtRight.x;
      else
        PtRight.y += towards(PtRight.y, PtLeft.y);
    } else if (Odd(PtLeft.y)) {
      // (0, 1) and (9, 10) become (0, 2) and (8, 10): both spans shrink by one and stay equal.
      if (Odd(PtRight.x)) {
        --PtRight.x;
        PtLeft.y += towards(PtLeft.y, PtRight.y);
      } else {
        KELVO_ASSERT(PtRight.y % 2 != 0);
        ++PtLeft.y;
        ++PtRight.y;
      }
    }
    return;
  }
  default:
    return;
  }
}

// ---------------------------------------------------------------------------------
// Ring builders

void GetOctagonRadii(double diameter, bool inscribed, double clearance, double& R, double& T)
{
  // R reaches from the centre to an edge and T is half an edge's length. Inscribed puts the
  // vertices on the circle before the clearance is added; otherwise the edges touch it. Diameter
  // 100 and clearance 10 give R = 60 and T = 24.85 when not inscribed.
  R = clearance + (inscribed ? diameter / 2 * Cos22_5 : diameter / 2);
  T = Tan22_5 * R;
}

void RoundUpToEven(double& R, double& T)
{
  // Rounding up never lets the octagon shrink: 24.85 goes to 25 and then to 26, while 60 stays.
  const auto even = [](double value) {
    const double up = std::ceil(value);
    return std::fmod(up, 2) != 0 ? up + 1 : up;
  };
  R = even(R);
  T = even(T);
}

namespace {

// The eight vertices, clockwise from the lower edge's left end.
void AppendOctagon(double cx, double cy, double R, double T, tRing& ring)
{
  // MakeSegmentBand and MakeArcBand pick these vertices by index, so their order must not change.
  // Whatever the ring held before is dropped.
  ring.clear();
  ring.reserve(8);
  ring.push_back(tDoublePoint(cx - T, cy - R));
  ring.push_back(tDoublePoint(cx - R, cy - T));
  ring.push_back(tDoublePoint(cx - R, cy + T));
  ring.push_back(tDoublePoint(cx - T, cy + R));
  ring.push_back(tDoublePoint(cx + T, cy + R));
  ring.push_back(tDoublePoint(cx + R, cy + T));
  ring.push_back(tDoublePoint(cx + R, cy - T));
  ring.push_back(tDoublePoint(cx + T, cy - R));
}

int64_t EvenUp(int64_t value)
{
  return Odd(value) ? value + 1 : value;
}

} // namespace

void MakeOctagon(tPoint centre, int32_t diameter, bool inscribed, int32_t clearance, tRing& ring)
{
  double R, T;
  GetOctagonRadii(diameter, inscribed, clearance, R, T);
  RoundUpToEven(R, T);
  // An even centre and even radii put all eight vertices on even whole coordinates.
  AppendOctagon(double(EvenUp(centre.x)), double(EvenUp(centre.y)), R, T, ring);
}

void MakeExactOctagon(const tDoublePoint& centre, double diameter, bool inscribed, double clearance,
                      tRing& ring)
{
  double R, T;
  GetOctagonRadii(diameter, inscribed, clearance, R, T);
  AppendOctagon(centre.x(), centre.y(), R, T, ring);
}

// Sweeps an octagon along the segment: it is built round the left end, and the four vertices
// facing the right end move there. Ends that coincide leave the ring empty.
void MakeSegmentBand(tPoint start, tPoint end, int32_t width, tRing& ring)
{
  ring.clear();
  tPoint PtLeft = start, PtRight = end;
  OrderEnds(PtLeft, PtRight);
  SnapNearlyAligned(PtLeft, PtRight);
  // Snapping can upset the order: (3, 50) and (4, 0) become (4, 50) and (4, 0), of which the
  // second must now come first.
  OrderEnds(PtLeft, PtRight);
  const SegmentDirection direction = GetSegmentDirection(PtLeft, PtRight);
  if (direction == sdNone)
    return;
  MakeEndsEven(direction, PtLeft, PtRight);
  MakeOctagon(PtLeft, width, false, 0, ring);
  const double dx = double(PtRight.x) - PtLeft.x, dy = double(PtRight.y) - PtLeft.y;
  const auto moveFour = [&ring](size_t first, double mx, double my) {
    for (size_t i = 0; i < 4; ++i) {
      tDoublePoint& vertex = ring[(first + i) % 8];
      vertex = tDoublePoint(vertex.x() + mx, vertex.y() + my);
    }
  };
  // Indexes 2 to 5 are the octagon's top, 4 to 7 its right side, 3 to 6 the upper right and 5, 6,
  // 7 and 0 the lower right.
  switch (direction) {
  case sdVertical:
    moveFour(2, dx, dy);
    break;
  case sdHorizontal:
    moveFour(4, dx, dy);
    break;
  case sdDiagonalUp:
    moveFour(3, dx, dy);
    break;
  case sdDiagonalDown:
    moveFour(5, dx, dy);
    break;
  default: {
    const tDoublePoint left = ToDouble(PtLeft), right = ToDouble(PtRight);
    // No octagon edge runs along such a segment, so the band is laid out horizontally at the
    // segment's length and then turned about the left end.
    moveFour(4, Distance(left, right), 0);
    RotatePoints(left, VectorAngle(tDoublePoint(dx, dy)), ring);
    break;
  }
  }
}

void MakeBoxBand(tPoint corner1, tPoint corner2, int32_t clearance, tRing& ring)
{
  ring.clear();
  // Held in 64 bits, so that growing a box near the limits of 32 bits can't overflow.
  const int64_t s = clearance;
  int64_t left = std::min(corner1.x, corner2.x) - s, bottom = std::min(corner1.y, corner2.y) - s;
  int64_t right = int64_t(std::max(corner1.x, corner2.x)) + s,
          top = int64_t(std::max(corner1.y, corner2.y)) + s;
  // Box edges move inwards onto even values.
  left += Odd(left);
  bottom += Odd(bottom);
  right -= Odd(right);
  top -= Odd(top);
  const auto add = [&ring](int64_t x, int64_t y) { ring.push_back(tDoublePoint(double(x), double(y))); };
  if (s == 0) {
    add(left, bottom);
    add(left, top);
    add(right, top);
    add(right, bottom);
    return;
  }
  // The cut lines touch the circle of radius s around each corner of the box before
  // growing.
  const int64_t m = int64_t(std::ceil(double(s) * Tan22_5));
  // The extra unit keeps the cut even, and with it the vertices: s = 10 gives m = 5, and the cut
  // of 5 becomes 6.
  const int64_t o = s - m + (Odd(s) != Odd(m) ? 1 : 0);
  ring.reserve(8);
  add(left + o, bottom);
  add(left, bottom + o);
  add(left, top - o);
  add(left + o, top);
  add(right - o, top);
  add(right, top - o);
  add(right, bottom + o);
  add(right - o, bottom);
}

bool MakeArcBand(const tDoublePoint& centre, double radius, double bandWidth, double startAngle,
                 double endAngle, tRing& ring)
{
  ring.clear();
  // The arc runs counter-clockwise from start to end: 350 to 20 degrees sweeps 30.
  const double sweep = startAngle > endAngle ? TwoPi - startAngle + endAngle : endAngle - startAngle;
  const double tenDegrees = Pi / 18;
  // Steps are at most ten degrees, up to the tolerance, which keeps a sweep of exactly 90 from
  // rounding up to ten steps instead of nine.
  const int n = std::max(3, int(std::ceil(sweep / tenDegrees - Tolerance)));
  const double m = sweep / n;
  const double half = bandWidth / 2;
  // Refuses a band whose inner radius is under a twentieth of its width, leaving the ring empty:
  // radius 10 and width 20 have an inner radius of 0, less than 1.
  if (0.05 * bandWidth > radius - half)
    return false;
  const auto atRadius = [&centre](double r, double angle) {
    return tDoublePoint(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
  };
  // Rounding moves the inner arc towards the centre and the outer arc away from it, so
  // that the band never falls short of its width on either side.
  const auto towardsCentre = [&centre](const tDoublePoint& point) {
    return RoundTowards(point, tDoublePoint(centre.x() - point.x(), centre.y() - point.y()));
  };
  const auto awayFromCentre = [&centre](const tDoublePoint& point) {
    return RoundTowards(point, tDoublePoint(point.x() - centre.x(), point.y() - centre.y()));
  };
  tRing cap;
  // One octagon at angle 0 serves both ends, turned about the arc's centre. Its vertices 2 to 5
  // lead in the counter-clockwise direction and close the end; 6, 7, 0 and 1 trail and close the
  // start.
  MakeExactOctagon(tDoublePoint(centre.x() + radius, centre.y()), bandWidth, false, 0, cap);
  // A cap's points are rounded away from its own centre, the point at the radius on its
  // end angle.
  const auto appendCap = [&](double angle, std::initializer_list<size_t> indexes) {
    const tDoublePoint capCentre = atRadius(radius, angle);
    for (size_t index : indexes) {
      const tDoublePoint point = RotatePoint(cap[index], centre, angle);
      ring.push_back(RoundTowards(point, tDoublePoint(point.x() - capCentre.x(), point.y() - capCentre.y())));
    }
  };
  // n + 1 inner points, n outer ones and four for each cap.
  ring.reserve(size_t(2 * n + 9));
  // Points on the inner circle are enough, since the chords between them pass nearer to the
  // centre. The ring then goes round the end cap, back along the outer side and round the start
  // cap, clockwise as a whole.
  for (int i = 0; i <= n; ++i)
    ring.push_back(towardsCentre(atRadius(radius - half, startAngle + i * m)));
  appendCap(endAngle, {2, 3, 4, 5});
  // Each outer edge touches the circle of the outer radius.
  const double outer = (radius + half) / std::cos(m / 2);
  for (int i = 0; i < n; ++i)
    ring.push_back(awayFromCentre(atRadius(outer, endAngle - (2 * i + 1) * m / 2)));
  appendCap(startAngle, {6, 7, 0, 1});
  return true;
}

// ---------------------------------------------------------------------------------
// Clearances

namespace {

const cDesignRules& RulesOf(const oSignal* RouteSignal, const oAny* object)
{
  // The route signal's drawing decides, the object's stands in when there is none, and default
  // rules apply when neither yields any.
  const oDrawing* drawing = RouteSignal ? RouteSignal->GetOwnerDrawing() : nullptr;
  if (!drawing && object)
    drawing = object->GetOwnerDrawing();
  static const cDesignRules defaultRules;
  return drawing && drawing->GetDesignRules() ? *drawing->GetDesignRules() : defaultRules;
}

// Which of the class clearances stands between the route and the object, or -1 for
// one that no class changes.
enum eClassKind { ckPad, ckVia, ckTrack };
int ClassKindOf(const oAny* object, int& layer)
{
  if (object->ToContactRef() || object->ToContact())
    return ckPad;
  if (object->ToVia())
    return ckVia;
  // The layer is filled in only here, so for a pad or a via the caller's value stays.
  layer = object->GetLayer();
  return SignalLayers.Contains(layer) ? ckTrack : -1;
}

int ClassBase(const cDesignRules& rules, int kind, bool forVia)
{
  switch (kind) {
  case ckPad:
    return forVia ? rules.mdPadVia : rules.mdWirePad;
  case ckVia:
    return forVia ? rules.mdViaVia : rules.mdWireVia;
  default:
    return forVia ? rules.mdWireVia : rules.mdWireWire;
  }
}

int32_t ClearanceOffClasses(const cDesignRules& rules, const oAny* object, int layer, bool forVia)
{
  if (layer == 20 || object->ToHole())
    return rules.mdCopperDimension;
  // Layer 43 holds back vias alone; a wire gets 0 there.
  if (layer == 41 || layer == 42 || (forVia && layer == 43))
    return rules.mdRestrict;
  return 0;
}

int32_t ObjectClearance(const oSignal* RouteSignal, const oAny* object, bool forVia)
{
  KELVO_ASSERT(RouteSignal);
  const cDesignRules& rules = RulesOf(RouteSignal, object);
  if (!object)
    return 0;
  const oSignal* objectSignal = object->Signal();
  // A missing signal on either side counts as net class 0.
  const int routeClass = RouteSignal ? RouteSignal->netClass : 0;
  const int objectClass = objectSignal ? objectSignal->netClass : 0;
  int layer = 0;
  const int kind = ClassKindOf(object, layer);
  if (kind < 0)
    return ClearanceOffClasses(rules, object, layer, forVia);
  return rules.GetNetClassClearance(ClassBase(rules, kind, forVia), routeClass, objectClass);
}

} // namespace

int32_t GetWireClearance(const oSignal* RouteSignal, const oAny* object)
{
  return ObjectClearance(RouteSignal, object, false);
}

int32_t GetViaClearance(const oSignal* RouteSignal, const oAny* object)
{
  return ObjectClearance(RouteSignal, object, true);
}

cWireClearances::cWireClearances(const oSignal* RouteSignal) : m_signal(RouteSignal)
{
  // -1 marks a clearance not yet asked for.
  for (auto& row : m_known)
    std::fill(std::begin(row), std::end(row), -1);
  // Without a drawing of the route's own the rules follow each object's: asked in full.
  if (RouteSignal && RouteSignal->GetOwnerDrawing()) {
    // The rules and the class are taken once, so the object must not outlive the rules or a change
    // to the signal's class.
    m_rules = &RulesOf(RouteSignal, nullptr);
    m_routeClass = RouteSignal->netClass;
  }
}

int32_t cWireClearances::Of(const oAny* object)
{
  if (!m_rules || !object)
    return GetWireClearance(m_signal, object);
  int layer = 0;
  const int kind = ClassKindOf(object, layer);
  if (kind < 0)
    return ClearanceOffClasses(*m_rules, object, layer, false);
  const oSignal* objectSignal = object->Signal();
  const int objectClass = objectSignal ? objectSignal->netClass : 0;
  const auto clearance = [&] {
    return m_rules->GetNetClassClearance(ClassBase(*m_rules, kind, false), m_routeClass, objectClass);
  };
  // A class outside the table is asked for afresh each time rather than indexing past the row.
  if (objectClass < 0 || objectClass >= KnownClasses)
    return clearance();
  // Kind and object class suffice as the key, because the rules, the route's class and the choice
  // of wire over via are fixed for this object.
  int32_t& known = m_known[kind][objectClass];
  if (known < 0)
    known = clearance();
  return known;
}

} // namespace ObstrUtils
