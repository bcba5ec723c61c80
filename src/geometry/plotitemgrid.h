// The 100 x 100 bucket index of recorded plot items over the plot area, with the
// block allocator the items and bucket entries come from. The replay asks it for the
// unused item nearest to where the pen stopped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cPlotItem;

class cPlotItemGrid {
public:
  enum : int { GridSize = 100, BlockBytes = 8192 };

  cPlotItemGrid();
  ~cPlotItemGrid();
  cPlotItemGrid(const cPlotItemGrid&) = delete;
  cPlotItemGrid& operator=(const cPlotItemGrid&) = delete;

  void Init(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Empties every bucket and releases all blocks, and the items with them.
  void Reset();
  // Enters the item at its start point, a line also at its end point's cell.
  void Add(cPlotItem* item);
  // The nearest unused item, marked used; null when every item is used.
  cPlotItem* FindNearest(int32_t x, int32_t y);
  void* Allocate(size_t size);
  int32_t GetCount() const { return count; }

private:
  struct Entry {
    Entry* next;
    cPlotItem* item;
  };
  struct Bucket {
    Entry* head = nullptr;
    bool exhausted = false;
  };
  struct Block;

  int CellColumn(int32_t x) const;
  int CellRow(int32_t y) const;
  void ScanBucket(Bucket& bucket, int32_t x, int32_t y, int32_t& best, cPlotItem*& found);

  int32_t count = 0;
  int32_t cellWidth = 1;
  int32_t cellHeight = 1;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t lastX = -2147483647 - 1;
  int32_t lastY = -2147483647 - 1;
  int32_t ring = 1;
  std::vector<Bucket> buckets;
  Block* blocks = nullptr;
};
