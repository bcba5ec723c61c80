// Area, orientation, containment, distance and overlap of contour lists. Everything
// is computed on the integer points, with 64-bit or double products; points on a
// boundary get the answer the caller chooses.
#include "geometry/contour.h"
#include "geometry/geomutils.h"

#include <climits>
#include <cmath>

namespace contour_queries {

struct tSegment {
  tPoint a, b;
};

// Calls f(contour, isFirst) for the contours a grouping mode examines: 0 the first,
// 1 the first polygon with its holes, 2 or more all. A compact shape stands alone.
template <class F>
void ForExaminedContours(const cContour* list, int mode, F f)
{
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next()) {
    const bool first = c == list;
    if (!first && (mode == 0 || (mode == 1 && (c->GetFlags() & cContour::PolygonStart))))
      break;
    f(c, first);
    if (first && c->GetShapeKind() != 'p')
      break;
  }
}

// A line shape is its centre segment; a circle shape has no edges here.
template <class F>
void ForEdges(const cContour* c, bool first, F f)
{
  if (first && c->IsLineShape()) {
    f(tSegment{c->GetPoint(0), c->GetPoint(1)});
    return;
  }
  if (first && c->IsCircleShape())
    return;
  for (int32_t i = 0; i + 1 < c->GetCount(); ++i)
    f(tSegment{c->GetPoint(i), c->GetPoint(i + 1)});
}

template <class F>
void ForVertices(const cContour* c, bool first, F f)
{
  if (first && c->IsLineShape()) {
    f(c->GetPoint(0));
    f(c->GetPoint(1));
    return;
  }
  if (first && c->IsCircleShape())
    return;
  for (int32_t i = 0; i + 1 < c->GetCount(); ++i)
    f(c->GetPoint(i));
}

inline int SignOf(int64_t v)
{
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Distance from p to the edge a->b; onSpan is set when p lies exactly on it.
double EdgeDistance(tPoint a, tPoint b, tPoint p, bool& onSpan)
{
  const int64_t abx = int64_t(b.x) - a.x;
  const int64_t aby = int64_t(b.y) - a.y;
  const int64_t apx = int64_t(p.x) - a.x;
  const int64_t apy = int64_t(p.y) - a.y;
  const int64_t m = abx * apx + aby * apy;
  const int64_t lengthSquared = abx * abx + aby * aby;
  onSpan = false;
  if (m < 0 || lengthSquared == 0)
    return std::sqrt(double(apx) * apx + double(apy) * apy);
  if (m > lengthSquared) {
    const double bpx = double(p.x) - b.x;
    const double bpy = double(p.y) - b.y;
    return std::sqrt(bpx * bpx + bpy * bpy);
  }
  const int64_t cross = abx * apy - aby * apx;
  if (cross == 0) {
    onSpan = true;
    return 0;
  }
  return std::fabs(double(cross)) / std::sqrt(double(lengthSquared));
}

inline int32_t TruncateDistance(double d)
{
  return d < double(INT_MAX) ? int32_t(d) : INT_MAX;
}

// Crossings of the ray from (px, py) straight down with one contour, or -1 when the
// point lies on its boundary.
int DownwardCrossings(const cContour* c, bool first, int32_t px, int32_t py)
{
  const tPoint point(px, py);
  if (first && c->IsLineShape())
    return IsPointOnSegment(px, py, c->GetPoint(0).x, c->GetPoint(0).y, c->GetPoint(1).x,
                            c->GetPoint(1).y)
               ? -1
               : 0;
  if (first && c->IsCircleShape())
    return 0;
  const int32_t n = c->GetCount() - 1;  // distinct points
  if (n < 1)
    return 0;
  if (n == 1)
    return c->GetPoint(0) == point ? -1 : 0;
  // Start from a point off the line x = px, so that a vertical run through the start
  // is classified like any other.
  int32_t start = 0;
  if (c->GetPoint(0).x == px) {
    start = -1;
    for (int32_t j = n - 1; j > 0; --j) {
      if (c->GetPoint(j).x != px) {
        start = j;
        break;
      }
    }
  }
  const bool allOnLine = start < 0;
  if (allOnLine)
    start = 0;
  tPoint previousOff = c->GetPoint(start);
  tPoint last = previousOff;
  int crossings = 0;
  for (int32_t k = 1; k <= n; ++k) {
    const tPoint q = c->GetPoint((start + k) % n);
    if (q == point || last == point)
      return -1;
    if (last.x == px && q.x == px && SignOf(int64_t(last.y) - py) * SignOf(int64_t(q.y) - py) < 0)
      return -1;
    if (last.y == py && q.y == py && SignOf(int64_t(last.x) - px) * SignOf(int64_t(q.x) - px) < 0)
      return -1;
    if (allOnLine || q.x == px) {
      last = q;
      continue;
    }
    if ((q.x < px) != (previousOff.x < px)) {
      if (last == previousOff) {
        if (previousOff.y < py && q.y < py) {
          ++crossings;
        } else if (!(previousOff.y > py && q.y > py)) {
          const double y = previousOff.y + (double(px) - previousOff.x) * (double(q.y) - previousOff.y) /
                                               (double(q.x) - previousOff.x);
          const int64_t cut = int64_t(y);
          if (cut == py)
            return -1;
          if (cut < py)
            ++crossings;
        }
      } else if (last.y < py) {
        // Crossed through vertices on the line, all on one side of the point.
        ++crossings;
      }
    }
    previousOff = q;
    last = q;
  }
  return crossings;
}

} // namespace contour_queries

using namespace contour_queries;

double ContourListArea(const cContour* list, bool allContours)
{
  double total = 0;
  for (const cContour* c = list; !c->IsTerminator(); c = c->Next()) {
    const int32_t n = c->GetCount() - 1;
    double sum = 0;
    for (int32_t k = 0; k < n; ++k) {
      const tPoint next = c->GetPoint((k + 1) % n);
      const tPoint previous = c->GetPoint((k + n - 1) % n);
      sum += double(c->GetPoint(k).x) * (double(next.y) - previous.y);
    }
    total += std::fabs(sum) / 2;
    if (!allContours)
      break;
  }
  return total;
}

bool cContour::IsClockwise() const
{
  const int32_t n = GetCount() - 1;
  if (n < 1)
    return false;
  int32_t v = 0;
  for (int32_t i = 1; i < n; ++i) {
    if (GetPoint(i).x < GetPoint(v).x)
      v = i;
  }
  const tPoint vertex = GetPoint(v);
  const tPoint previous = GetPoint((v + n - 1) % n);
  const tPoint next = GetPoint((v + 1) % n);
  const int turn = Orientation(previous, vertex, next);
  if (turn != 0)
    return turn < 0;
  // Degenerate corner: add up the turns along the whole contour.
  double sum = 0;
  double last = 0;
  for (int32_t i = 0; i + 1 < GetCount(); ++i) {
    const tPoint a = GetPoint(i);
    const tPoint b = GetPoint(i + 1);
    const double angle = std::atan2(double(b.y) - a.y, double(b.x) - a.x);
    double d = angle - last - M_PI;
    while (d < 0)
      d += 2 * M_PI;
    if (d != 0) {
      sum += d - M_PI;
      last = angle;
    }
  }
  return sum < 0;
}

bool cContour::ContainsPoint(int32_t x, int32_t y, int mode, bool onBoundary) const
{
  int crossings = 0;
  bool boundary = false;
  ForExaminedContours(this, mode, [&](const cContour* c, bool first) {
    if (boundary)
      return;
    const int n = DownwardCrossings(c, first, x, y);
    if (n < 0)
      boundary = true;
    else
      crossings += n;
  });
  if (boundary)
    return onBoundary;
  return (crossings & 1) != 0;
}

bool cContour::ContainsContour(const cContour* inner, bool onBoundary) const
{
  for (int32_t i = 0; i < inner->GetCount(); ++i) {
    const tPoint p = inner->GetPoint(i);
    if (!ContainsPoint(p.x, p.y, 0, onBoundary))
      return false;
  }
  return true;
}

int32_t cContour::DistanceToPoint(int32_t x, int32_t y, bool insideFlag) const
{
  const tPoint p(x, y);
  double best = -1;
  bool onSpan = false;
  if (insideFlag) {
    if (ContainsPoint(x, y, 1, true))
      return -1;
    ForExaminedContours(this, 1, [&](const cContour* c, bool first) {
      ForEdges(c, first, [&](const tSegment& e) {
        if (onSpan)
          return;
        const double d = EdgeDistance(e.a, e.b, p, onSpan);
        if (best < 0 || d < best)
          best = d;
      });
    });
  } else {
    ForEdges(this, true, [&](const tSegment& e) {
      if (onSpan)
        return;
      if (Orientation(e.a, e.b, p) < 0)
        return;
      const double d = EdgeDistance(e.a, e.b, p, onSpan);
      if (best < 0 || d < best)
        best = d;
    });
  }
  if (onSpan)
    return 0;
  return best < 0 ? -1 : TruncateDistance(best);
}

int32_t cContour::DistanceToContour(const cContour* other, bool allContours) const
{
  if (Overlaps(other, 0))
    return 0;
  const int mode = allContours ? 2 : 0;
  double best = -1;
  auto measure = [&](const cContour* from, const cContour* to) {
    ForExaminedContours(from, mode, [&](const cContour* fc, bool ff) {
      ForVertices(fc, ff, [&](tPoint v) {
        ForExaminedContours(to, mode, [&](const cContour* tc, bool tf) {
          ForEdges(tc, tf, [&](const tSegment& e) {
            bool onSpan;
            const double d = EdgeDistance(e.a, e.b, v, onSpan);
            if (best < 0 || d < best)
              best = d;
          });
        });
      });
    });
  };
  measure(other, this);
  measure(this, other);
  return best < 0 ? -1 : TruncateDistance(best);
}

bool cContour::Overlaps(const cContour* other, int mode) const
{
  if (IsTerminator() || other->IsTerminator())
    return false;
  int32_t l1, b1, r1, t1, l2, b2, r2, t2;
  GetBounds(l1, b1, r1, t1, false);
  other->GetBounds(l2, b2, r2, t2, false);
  if (!BoxesOverlap(l1, b1, r1, t1, l2, b2, r2, t2))
    return false;
  bool crosses = false;
  ForExaminedContours(other, mode, [&](const cContour* c, bool first) {
    ForEdges(c, first, [&](const tSegment& e) {
      if (!crosses && EdgeCrosses(e.a.x, e.a.y, e.b.x, e.b.y, mode))
        crosses = true;
    });
  });
  if (crosses)
    return true;
  if (other->IsLineShape())
    return false;
  bool inside = false;
  ForExaminedContours(this, mode, [&](const cContour* c, bool first) {
    ForVertices(c, first, [&](tPoint v) {
      if (!inside && other->ContainsPoint(v.x, v.y, mode, true))
        inside = true;
    });
  });
  return inside;
}

bool cContour::EdgeCrosses(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int mode) const
{
  const tPoint s0(x0, y0), s1(x1, y1);
  bool crosses = false;
  ForExaminedContours(this, mode, [&](const cContour* c, bool first) {
    ForEdges(c, first, [&](const tSegment& e) {
      if (crosses)
        return;
      const int o1 = Orientation(s0, s1, e.a);
      const int o2 = Orientation(s0, s1, e.b);
      const int o3 = Orientation(e.a, e.b, s0);
      const int o4 = Orientation(e.a, e.b, s1);
      if (s0 == s1 || e.a == e.b || (o1 == 0 && o2 == 0)) {
        // Collinear or degenerate: the spans along the main axis must meet. A
        // segment that is a point takes the edge's axis.
        const tPoint axisFrom = s0 == s1 ? e.a : s0;
        const tPoint axisTo = s0 == s1 ? e.b : s1;
        if (s0 == s1 && o3 != 0)
          return;
        if (e.a == e.b && o1 != 0)
          return;
        const bool alongX = std::llabs(int64_t(axisTo.x) - axisFrom.x) >= std::llabs(int64_t(axisTo.y) - axisFrom.y);
        const int32_t sLow = alongX ? std::min(s0.x, s1.x) : std::min(s0.y, s1.y);
        const int32_t sHigh = alongX ? std::max(s0.x, s1.x) : std::max(s0.y, s1.y);
        const int32_t eLow = alongX ? std::min(e.a.x, e.b.x) : std::min(e.a.y, e.b.y);
        const int32_t eHigh = alongX ? std::max(e.a.x, e.b.x) : std::max(e.a.y, e.b.y);
        if (sLow <= eHigh && eLow <= sHigh)
          crosses = true;
        return;
      }
      if (o1 * o2 <= 0 && o3 * o4 <= 0)
        crosses = true;
    });
  });
  if (crosses)
    return true;
  return ContainsPoint(x0, y0, mode, true);
}
