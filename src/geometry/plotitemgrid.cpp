/*
 * Spreads items over grid cells and hands them out one at a time, by distance from a query point.
 * Init fixes the cell geometry that Add and FindNearest both use, so it comes before them. Items
 * handed out stay in their lists with drawn set, and a bucket with nothing left is skipped from
 * then on. Bucket entries live in chained blocks that Reset frees together.
 */
#include "geometry/plotitemgrid.h"

#include "output/plotitems.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

struct cPlotItemGrid::Block {
  Block* previous;
  size_t used;
  size_t size;
  alignas(std::max_align_t) unsigned char data[1];
};

namespace plot_item_grid {

int32_t ItemDistance(const cPlotItem* item, int32_t x, int32_t y)
{
  double d = std::hypot(double(item->x) - x, double(item->y) - y);
  if (item->IsLine())
    d = std::min(d, std::hypot(double(item->GetEndX()) - x, double(item->GetEndY()) - y));
  // Distances within one unit tie: 3.2 and 3.9 both become 3, and anything below 1 becomes 0,
  // which lets FindNearest skip the neighbouring cells.
  d = std::trunc(d);
  return d > double(INT_MAX) ? INT_MIN : int32_t(d);
}

} // namespace plot_item_grid

cPlotItemGrid::cPlotItemGrid() : buckets(size_t(GridSize) * GridSize) {}

cPlotItemGrid::~cPlotItemGrid()
{
  Reset();
}

void cPlotItemGrid::Init(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
  // A plot area narrower than the grid still gets cells of one unit.
  cellWidth = std::max<int32_t>(1, int32_t((int64_t(x2) - x1) / GridSize));
  cellHeight = std::max<int32_t>(1, int32_t((int64_t(y2) - y1) / GridSize));
  offsetX = -x1;
  offsetY = -y1;
  // Old entries were placed by the previous cell geometry and cannot stay.
  Reset();
}

void cPlotItemGrid::Reset()
{
  ring = 1;
  lastX = lastY = INT_MIN;
  count = 0;
  for (Bucket& bucket : buckets)
    bucket = Bucket();
  while (blocks) {
    Block* previous = blocks->previous;
    std::free(blocks);
    blocks = previous;
  }
}

void* cPlotItemGrid::Allocate(size_t size)
{
  const size_t align = alignof(std::max_align_t);
  // Rounding up keeps the next result aligned: with an alignment of 16, a size of 20 takes 32
  // bytes.
  size = (size + align - 1) / align * align;
  if (!blocks || blocks->used + size > blocks->size) {
    // A request above BlockBytes gets a block of its own size; the rest of the previous block
    // stays unused until Reset.
    const size_t capacity = std::max<size_t>(BlockBytes, size);
    auto* block = static_cast<Block*>(std::malloc(offsetof(Block, data) + capacity));
    if (!block)
      throw std::bad_alloc();
    block->previous = blocks;
    block->used = 0;
    block->size = capacity;
    blocks = block;
  }
  void* result = blocks->data + blocks->used;
  blocks->used += size;
  return result;
}

int cPlotItemGrid::CellColumn(int32_t x) const
{
  // Points outside the area land in the border cells. With offsetX -1000 and cellWidth 50, x 1120
  // gives column 2 and x 500 gives -10, clamped to 0.
  return int(std::clamp<int64_t>((int64_t(x) + offsetX) / cellWidth, 0, GridSize - 1));
}

int cPlotItemGrid::CellRow(int32_t y) const
{
  return int(std::clamp<int64_t>((int64_t(y) + offsetY) / cellHeight, 0, GridSize - 1));
}

void cPlotItemGrid::Add(cPlotItem* item)
{
  auto enter = [this, item](int column, int row) {
    auto* entry = static_cast<Entry*>(Allocate(sizeof(Entry)));
    Bucket& bucket = buckets[size_t(row) * GridSize + size_t(column)];
    entry->next = bucket.head;
    entry->item = item;
    bucket.head = entry;
    bucket.exhausted = false;
  };
  const int column = CellColumn(item->x);
  const int row = CellRow(item->y);
  enter(column, row);
  if (item->IsLine()) {
    const int endColumn = CellColumn(item->GetEndX());
    const int endRow = CellRow(item->GetEndY());
    // A line within one cell is entered once; otherwise its two entries share one item, so setting
    // drawn retires both.
    if (endColumn != column || endRow != row)
      enter(endColumn, endRow);
  }
  ++count;
}

void cPlotItemGrid::ScanBucket(Bucket& bucket, int32_t x, int32_t y, int32_t& best, cPlotItem*& found)
{
  if (bucket.exhausted)
    return;
  bool anyUnused = false;
  for (Entry* entry = bucket.head; entry; entry = entry->next) {
    cPlotItem* item = entry->item;
    if (item->drawn)
      continue;
    anyUnused = true;
    const int32_t d = plot_item_grid::ItemDistance(item, x, y);
    // At equal distance a point item displaces a line, never the reverse.
    if (d < best || (d == best && found && found->IsLine() && !item->IsLine())) {
      best = d;
      found = item;
    }
  }
  if (!anyUnused)
    bucket.exhausted = true;
}

cPlotItem* cPlotItemGrid::FindNearest(int32_t x, int32_t y)
{
  const int column = CellColumn(x);
  const int row = CellRow(y);
  int32_t best = INT_MAX;
  cPlotItem* found = nullptr;
  ScanBucket(buckets[size_t(row) * GridSize + size_t(column)], x, y, best, found);
  const bool ownCell = found != nullptr;
  // Repeating a query whose own cell is empty resumes at the ring that last answered, as the rings
  // inside it had nothing unused then.
  int current = ownCell || x != lastX || y != lastY ? 1 : ring;
  lastX = x;
  lastY = y;
  if (!ownCell || best != 0) {
    // An item in the own cell can still be beaten from just across its border, so one ring is
    // checked.
    const int last = ownCell ? 1 : GridSize - 1;
    for (; current <= last; ++current) {
      for (int r = row - current; r <= row + current; ++r) {
        if (r < 0 || r >= GridSize)
          continue;
        const bool edgeRow = r == row - current || r == row + current;
        for (int c = column - current; c <= column + current; ++c) {
          if (c < 0 || c >= GridSize)
            continue;
          if (!edgeRow && c != column - current && c != column + current)
            continue;
          ScanBucket(buckets[size_t(r) * GridSize + size_t(c)], x, y, best, found);
        }
      }
      if (found && (!ownCell || current == 1))
        break;
    }
    // A search that finds nothing leaves the loop at GridSize, one past the last ring.
    current = std::min(current, GridSize - 1);
  }
  ring = current;
  if (found)
    found->drawn = true;
  return found;
}
