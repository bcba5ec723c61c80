#include "checks/sch2brd.h"

#include "texttools.h"

#include <algorithm>
#include <cmath>
#include <limits>

cGridSnap PendingBoardGrid;
bool PendingBoardGridValid = false;

cGridSnap TakeArrangementGrid()
{
  cGridSnap grid;
  if (PendingBoardGridValid)
    grid = PendingBoardGrid;
  PendingBoardGridValid = false;
  return grid;
}

namespace {

int32_t ClampToInt32(int64_t value)
{
  return int32_t(std::max<int64_t>(std::numeric_limits<int32_t>::min(),
                                   std::min<int64_t>(std::numeric_limits<int32_t>::max(), value)));
}

// Rounded to the nearest grid line, then one step on when that lies on the wrong side.
int32_t SnapUp(const cGridSnap& grid, int64_t value) { return grid.SnapTowards(ClampToInt32(value), 1); }
int32_t SnapDown(const cGridSnap& grid, int64_t value) { return grid.SnapTowards(ClampToInt32(value), -1); }

} // namespace

// ---- cPlacementRect ----

bool cPlacementRect::IsBefore(const cPlacementRect& a, const cPlacementRect& b)
{
  const int64_t heightA = int64_t(a.top) - a.bottom;
  const int64_t heightB = int64_t(b.top) - b.bottom;
  if (heightA != heightB)
    return heightA > heightB;
  const int64_t widthA = int64_t(a.right) - a.left;
  const int64_t widthB = int64_t(b.right) - b.left;
  if (widthA != widthB)
    return widthA > widthB;
  return MakeNaturalSortKey(a.name) < MakeNaturalSortKey(b.name);
}

// ---- cPlacementList ----

void cPlacementList::Add(const QString& name, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  rects.push_back(new cPlacementRect(name, left, bottom, right, top));
}

void cPlacementList::Clear()
{
  for (cPlacementRect* rect : rects)
    delete rect;
  rects.clear();
  cursor = 0;
}

void cPlacementList::Arrange(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth)
{
  Sort();
  Pack(x0, y0, direction, grid, rowWidth);
}

void cPlacementList::Sort()
{
  std::stable_sort(rects.begin(), rects.end(),
                   [](const cPlacementRect* a, const cPlacementRect* b) { return cPlacementRect::IsBefore(*a, *b); });
}

int32_t cPlacementList::SquareRowWidth(const std::vector<const cPlacementRect*>& rects, const cGridSnap& grid)
{
  double area = 0;
  for (const cPlacementRect* rect : rects)
    area += (double(SnapUp(grid, rect->right)) - rect->left) * (double(SnapUp(grid, rect->top)) - rect->bottom);
  const double width = std::trunc(std::sqrt(std::max(area, 0.0)));
  return width >= PlacementLimit ? PlacementLimit : int32_t(width);
}

void cPlacementList::Pack(int32_t x0, int32_t y0, int direction, const cGridSnap& grid, int32_t rowWidth)
{
  if (direction < 1 || direction > 4)
    direction = 1;
  if (rowWidth == 0)
    rowWidth = SquareRowWidth(std::vector<const cPlacementRect*>(rects.begin(), rects.end()), grid);
  int64_t originX = x0;
  int64_t originY = y0;
  int64_t x = originX;
  int64_t base = originY;
  int64_t far = originY;
  for (cursor = 0; cursor < Count(); ++cursor) {
    cPlacementRect* rect = rects[size_t(cursor)];
    for (;;) {
      const bool toTheRight = direction == 1 || direction == 4;
      const bool upwards = direction == 1 || direction == 2;
      const int32_t offsetX = toTheRight ? SnapUp(grid, x - rect->left) : SnapDown(grid, x - rect->right);
      const int32_t offsetY = upwards ? SnapUp(grid, base - rect->bottom) : SnapDown(grid, base - rect->top);
      const int64_t end = toTheRight ? int64_t(offsetX) + rect->right : int64_t(offsetX) + rect->left;
      const bool fits = toTheRight ? end <= originX + rowWidth && end <= PlacementLimit
                                   : end >= originX - rowWidth && end >= -int64_t(PlacementLimit);
      if (x != originX && !fits) {
        x = originX;
        base = far;
        continue;
      }
      rect->offsetX = offsetX;
      rect->offsetY = offsetY;
      far = upwards ? std::max<int64_t>(far, int64_t(offsetY) + rect->top)
                    : std::min<int64_t>(far, int64_t(offsetY) + rect->bottom);
      x = end;
      if (base == originY)
        break;
      // A block that runs past the limit goes on in the next quadrant, starting again
      // with the rectangle that ran over.
      if (direction == 2 && far > PlacementLimit) {
        originY = -originY;
        direction = 3;
      } else if (direction == 3 && far < -int64_t(PlacementLimit)) {
        originX = -originX;
        direction = 4;
      } else if (direction == 4 && far < -int64_t(PlacementLimit)) {
        originX = -originX;
        originY = -originY;
        direction = 2;
      } else {
        break;
      }
      x = originX;
      base = far = originY;
    }
  }
}

bool cPlacementList::FindPlacement(const QString& name, int32_t& offsetX, int32_t& offsetY) const
{
  for (const cPlacementRect* rect : rects) {
    if (rect->name != name)
      continue;
    const bool inside = std::abs(int64_t(rect->offsetX)) <= PlacementLimit && std::abs(int64_t(rect->offsetY)) <= PlacementLimit;
    offsetX = inside ? rect->offsetX : 0;
    offsetY = inside ? rect->offsetY : 0;
    return true;
  }
  return false;
}
