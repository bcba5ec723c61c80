/*
 * Cuts a list of closed contours with horizontal or vertical lines and turns the sorted crossings
 * into fill strokes. FillLines asks for the crossings of one line at a time, reads them from the
 * shared buffer in pairs as entry and exit, and hands the stretches to DrawLine. A new query
 * overwrites that buffer, so a DrawLine override must not start one while a line is being drawn.
 * DrawEdges does without crossings and walks the stored points.
 */
#include "geometry/scanfill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace scan_fill {

// The first grid line origin + k * step at or above `limit`.
int64_t FirstGridLine(int64_t limit, int64_t origin, int64_t step)
{
  const int64_t offset = limit - origin;
  int64_t k = offset / step;
  // Division truncates toward zero, so a negative quotient is already rounded up. With origin 0
  // and step 5, limit 7 goes from 5 up to 10, while limit -7 stays at -5.
  if (k * step < offset)
    ++k;
  return origin + k * step;
}

} // namespace scan_fill

cPolygonCalculator::cPolygonCalculator(const cContour* list, int32_t capacity) : contours(list)
{
  buffer.zeroFill = false;
  if (capacity > 0) {
    buffer.data = static_cast<int32_t*>(std::malloc(size_t(capacity) * sizeof(int32_t)));
    buffer.capacity = buffer.data ? capacity : 0;
  }
}

cPolygonCalculator::~cPolygonCalculator()
{
  std::free(buffer.data);
}

int32_t cPolygonCalculator::GetCrossingsX(int32_t y)
{
  return Crossings(y, true);
}

int32_t cPolygonCalculator::GetCrossingsY(int32_t x)
{
  return Crossings(x, false);
}

int32_t cPolygonCalculator::Crossings(int32_t line, bool horizontal)
{
  int32_t found = 0;
  auto store = [&](int64_t value) {
    if (int32_t* slot = GrowIntArray(buffer, found)) {
      *slot = int32_t(value);
      ++found;
    }
  };
  for (const cContour* c = contours; c && !c->IsTerminator(); c = c->Next()) {
    const int32_t count = c->GetCount();
    if (count < 2)
      continue;
    // Along the line: a; across it: b.
    auto get = [&](int32_t i, int64_t& a, int64_t& b) {
      const tPoint p = c->GetPoint(i);
      a = horizontal ? p.x : p.y;
      b = horizontal ? p.y : p.x;
    };
    // The last point repeats the first, so the vertex before point 0 is count - 2, and the loop
    // ends there as well.
    int64_t ra, rb;
    get(count - 2, ra, rb);
    for (int32_t i = 0; i <= count - 2; ++i) {
      int64_t qa, qb;
      get(i, qa, qb);
      const bool rOn = rb == line;
      const bool qOn = qb == line;
      if (!rOn && !qOn) {
        // Truncation pulls the crossing toward the previous vertex: the edge from (0, 0) to (10,
        // 4) meets y = 1 at 2.5 and stores 2.
        if ((rb < line) != (qb < line))
          store(ra == qa ? ra : ra + int64_t(std::trunc(double(qa - ra) * double(line - rb) / double(qb - rb))));
      } else if (qOn && !rOn) {
        // A vertex on the line counts for an edge that lies above it, and an edge along the line
        // adds nothing. A square from 0 to 10 gives two crossings at 0 and none at 10.
        if (rb > line)
          store(qa);
      } else if (rOn && !qOn) {
        if (qb > line)
          store(ra);
      }
      ra = qa;
      rb = qb;
    }
  }
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int32_t i = 0; i + 1 < found; ++i)
      if (buffer.data[i] > buffer.data[i + 1]) {
        std::swap(buffer.data[i], buffer.data[i + 1]);
        swapped = true;
      }
  }
  return found;
}

void cPolygonDrawer::FillLines(int crossHatch, int32_t step, int32_t minLength)
{
  int32_t minX, minY, maxX, maxY;
  if (!contours || !contours->GetBounds(minX, minY, maxX, maxY, true))
    return;
  const bool grid = step > 1;
  const int64_t s = grid ? step : 1;
  const int64_t lowY = std::max(minY, clipMinY);
  const int64_t highY = std::min(maxY, clipMaxY);
  // The 64-bit counter can step past a highY of INT32_MAX and so end the loop.
  for (int64_t y = grid ? scan_fill::FirstGridLine(lowY, fillOriginY, s) : lowY; y <= highY; y += s) {
    const int32_t n = GetCrossingsX(int32_t(y));
    for (int32_t k = 0; k + 1 < n; k += 2) {
      const int32_t x1 = buffer.data[k], x2 = buffer.data[k + 1];
      if (int64_t(x2) - x1 > minLength)
        DrawLine(x1, int32_t(y), x2, int32_t(y));
    }
  }
  if (crossHatch != 1 || !grid)
    return;
  const int64_t lowX = std::max(minX, clipMinX);
  const int64_t highX = std::min(maxX, clipMaxX);
  for (int64_t x = scan_fill::FirstGridLine(lowX, fillOriginX, s); x <= highX; x += s) {
    const int32_t n = GetCrossingsY(int32_t(x));
    for (int32_t k = 0; k + 1 < n; k += 2) {
      const int32_t y1 = buffer.data[k], y2 = buffer.data[k + 1];
      if (int64_t(y2) - y1 > minLength)
        DrawLine(int32_t(x), y1, int32_t(x), y2);
    }
  }
}

void cPolygonDrawer::DrawEdges()
{
  int32_t outer = 0;
  int32_t other = 0;
  for (const cContour* c = contours; c && !c->IsTerminator(); c = c->Next()) {
    // Numbers advance before the selection test, so skipped contours count too: outer, other,
    // other, outer become 1, -1, -2, 2.
    const int32_t number = (c->GetFlags() & cContour::PolygonStart) ? ++outer : -++other;
    if (selectedContour != 0 && selectedContour != number)
      continue;
    for (int32_t i = 0; i + 1 < c->GetCount(); ++i) {
      const tPoint a = c->GetPoint(i), b = c->GetPoint(i + 1);
      DrawLine(a.x, a.y, b.x, b.y);
    }
  }
}
