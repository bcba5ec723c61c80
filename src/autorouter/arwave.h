// The classic router's searches over the routing matrix: the cost-ordered maze search
// from the connection's source to its targets with the path written back as wires and
// vias, and the rip-up probe that looks for the copper standing in the way.
//
// A cell's low nibble is read as 0 free, 1 to 3 occupied, 4 closed by the probe, 5 a
// target and 6 to 15 the direction code of the step that first reached it: 6 via down,
// 7 via up, 8 (0, -1), 9 (0, +1), 10 (-1, 0), 11 (+1, 0), 12 (-1, -1), 13 (+1, +1),
// 14 (+1, -1), 15 (-1, +1). A code with bit 0 cleared is the axis class, the same
// value as the preferred direction it runs along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class cArMatrix;
class cAutoMain;
struct tSegment;
struct tVia;
struct tWire;

// One element of the search queue: a cell reached by a path, with what the cost rules
// need to know of that path.
struct tArSearchElement {
  int32_t cost = 0;
  int16_t x = 0, y = 0;
  uint8_t layer = 0;
  uint8_t direction = 0; // the step that reached the cell; 0 for a seed
  int16_t lastViaX = 0, lastViaY = 0;
  uint16_t runLength = 0;    // planar: steps in the current direction
  uint8_t viaStartLayer = 0; // via: where the current via began
  uint8_t viaRefOffset = 0;  // via: layers back to the cheapest cost byte of the via
  uint8_t segments = 0;
  uint8_t vias = 0;
};

// The search queue: elements by ascending cost in buckets of equal cost, first in first
// out within a bucket. It belongs to one job and reads the job's layer flags, its
// matrix and its search budget.
//
// A search pushes costs close to the cheapest one waiting, so the buckets of a window of
// costs lie in an array found through bit masks; a cost outside the window has its
// bucket in an ordered map. The window moves only while none of its buckets is in use,
// so that each cost has exactly one bucket.
class tArSearchQueue {
public:
  explicit tArSearchQueue(cAutoMain& job);

  // True also for an element on a layer the router leaves out (it is not stored);
  // false when no room for it can be had.
  bool QueuePush(const tArSearchElement& element);
  // What QueuePush does for an element that is not stored after all: it is counted
  // against the search budget as a stored one would be, so that the queue compacts
  // when it would have.
  void CountPush(const tArSearchElement& element);
  // The first element of the cheapest bucket, with the bucket's cost; false when empty.
  bool QueuePop(tArSearchElement& element);
  // When only one bucket is left, its elements cost 0 from now on.
  void QueueZeroLastBucket();

  size_t Size() const { return m_size; }
  // The elements stored since the queue was made.
  size_t Stored() const { return m_stored; }
  size_t BucketCount() const { return m_bucketCount; }
  bool IsEmpty() const { return m_size == 0; }
  // The most elements the queue may hold at once, standing for the memory a job may
  // take; 0 is no limit.
  void SetCapacity(size_t elements) { m_capacity = elements; }
  size_t Capacity() const { return m_capacity; }

  // The costs of the window's buckets, from the lowest one on.
  static constexpr int kWindowSize = 1 << 12;
  // Where a moved window puts the cost it moved for: cheaper costs pushed later still
  // find room below it.
  static constexpr int kWindowMargin = kWindowSize / 8;

private:
  // A bucket's elements lie in a chain of blocks, so that pushing and popping walk
  // memory in order.
  static constexpr int kBlockElements = 8;
  struct tBlock {
    tArSearchElement elements[kBlockElements];
    int32_t next;
  };
  struct tBucket {
    int32_t head; // block of the first element, at index first
    int32_t tail; // block of the last element, before index end
    uint8_t first;
    uint8_t end;
  };
  using tOverflow = std::map<int32_t, tBucket>;
  static constexpr int kWindowWords = kWindowSize / 64;

  // Makes sure that a block can be had without allocating; false when memory ran out.
  // Counts the element against the budget and compacts when it runs over; false for an
  // element on a layer the router leaves out, which is not counted.
  bool Budget(const tArSearchElement& element);
  bool ReserveBlock();
  int32_t TakeBlock();
  void FreeBlock(int32_t index);
  // Drops the elements whose cells were taken meanwhile and the later copies of a cell.
  void Compact();
  // The bucket of the cost, made empty when it had none; throws when memory ran out.
  tBucket& BucketFor(int32_t cost);
  // Only while the window's buckets are all unused: the window starts at base and takes
  // over the map's buckets it covers.
  void MoveWindow(int64_t base);
  bool WindowEmpty() const { return m_usedWords == 0; }
  void UseSlot(int slot);
  void FreeSlot(int slot);
  // The cheapest bucket, in the window (slot >= 0) or in the map, with its cost; false
  // when the queue is empty.
  bool Cheapest(int& slot, tOverflow::iterator& it, int32_t& cost);
  // Takes the bucket out of the queue; its nodes stay.
  void DropBucket(int slot, tOverflow::iterator it);
  tBucket& BucketAt(int slot, tOverflow::iterator it) { return slot >= 0 ? m_window[size_t(slot)] : it->second; }

  cAutoMain& m_job;
  std::unique_ptr<tBucket[]> m_window;
  uint64_t m_usedSlots[kWindowWords] = {};
  uint64_t m_usedWords = 0; // bit w: word w of m_usedSlots is not 0
  int64_t m_base = 0;
  tOverflow m_overflow;
  size_t m_bucketCount = 0;
  std::vector<tBlock> m_blocks;
  int32_t m_freeBlocks = -1;
  size_t m_size = 0;
  size_t m_stored = 0;
  size_t m_capacity = 0;
};

// The cheapest cost at which the running maze search has queued each cell, so that a
// push that cannot come first at its cell is left out: the queue hands out equal costs
// first in first out, so an element costing no less than one queued earlier for the
// same cell is popped after it and finds the cell taken. Four bytes a cell keep the
// table near the size of the matrix; the cells noted are reset one by one.
class cArQueuedCosts {
public:
  // A new search over a matrix of that many columns, rows and layers.
  void Begin(int columns, int rows, int layers);
  // The queue lost elements it held (its compaction): no entry speaks for them now.
  void Forget();
  // Whether an element of the cell costing cost would be popped after one still queued.
  bool Covers(int x, int y, int layer, int32_t cost) const
  {
    const size_t i = Index(x, y, layer);
    return i < m_costs.size() && m_costs[i] <= cost;
  }
  // Asks for the entries of the cell's neighbours on its layer before they are read.
  void Prefetch(int x, int y, int layer) const
  {
    if (x < 1 || y < 1 || x + 1 >= m_columns || y + 1 >= m_rows || layer >= m_layers)
      return;
    const int32_t* row = m_costs.data() + Index(x - 1, y, layer);
    const ptrdiff_t stride = ptrdiff_t(m_columns) * m_layers;
    __builtin_prefetch(row - stride);
    __builtin_prefetch(row);
    __builtin_prefetch(row + stride);
  }
  void Note(int x, int y, int layer, int32_t cost)
  {
    const size_t i = Index(x, y, layer);
    if (i >= m_costs.size())
      return;
    if (m_costs[i] == kNone && !Noted(i))
      return;
    m_costs[i] = cost;
  }

private:
  // No search pushes this cost: it stands for a cell not queued.
  static constexpr int32_t kNone = INT32_MAX;
  // Out of the matrix gives an index past the end.
  size_t Index(int x, int y, int layer) const
  {
    if (x < 0 || y < 0 || layer < 0 || x >= m_columns || y >= m_rows || layer >= m_layers)
      return SIZE_MAX;
    return (size_t(y) * size_t(m_columns) + size_t(x)) * size_t(m_layers) + size_t(layer);
  }

  // Keeps the index for the reset; false (and the cell not noted) when memory ran out.
  bool Noted(size_t index);

  std::vector<int32_t> m_costs;
  std::vector<uint32_t> m_noted;
  int m_columns = 0, m_rows = 0, m_layers = 0;
};

// The cells a compaction of the queue has kept an element of: a bit a cell of the
// matrix, whose marks are taken back one by one when the compaction ends. A hash set of
// every element's cell made and freed a node for each element, and a long search
// compacts its queue many times; a cell outside the matrix (or a matrix too large for
// the bits) is kept in such a set still.
class cArCellMarks {
public:
  // Whether the cell had no mark yet; it has one afterwards.
  bool Mark(const cArMatrix& matrix, int x, int y, int layer);
  void Clear();

private:
  std::vector<uint64_t> m_bits;
  std::vector<size_t> m_marked;
  std::unordered_set<uint64_t> m_outside;
  int m_columns = 0, m_rows = 0, m_layers = 0;
};

// What the searches keep between the steps of one search, in the job.
struct tArSearchState {
  tArSearchElement current;
  uint8_t popState = 0;
  int8_t costByte = 0; // changed by the via rules; holds for the following neighbours
  uint8_t viaExtends = 0;
  int32_t hitFlag = 0;
  // The follow-me router lets a via stand here even when no via is allowed.
  int32_t followMeX = 0;
  int32_t followMeY = 0;
  uint8_t followMeSet = 0;
};

// The first and the last wire or via that a path wrote.
struct tArPathItem {
  tWire* wire = nullptr;
  tVia* via = nullptr;
  bool IsSet() const { return wire || via; }
};

// The element cost of a seed standing on layer.
int32_t SeedCost(const cAutoMain& job, int layer);
// Queues a seed of the source at the cell; false when the queue refused it.
bool QueueSeed(cAutoMain& job, int x, int y, int layer);

// 1 a target was reached (its cell, layer and arrival direction in the outs), 0 the
// queue ran empty, -1 the queue could not take an element. The window is inclusive.
int MazeSearch(cAutoMain& job, int x1, int y1, int x2, int y2, int& x, int& y, int& layer, int& direction);
bool ExpandCell(cAutoMain& job);
bool PushNeighbour(cAutoMain& job, int x, int y, int layer, int code, uint8_t state, int8_t cost);
bool ViaPossible(cAutoMain& job, int fromLayer, int toLayer);
// Writes the path ending at the cell into the segment; false for a via the via span
// table has no span for (what was written stays).
bool TraceBackPath(cAutoMain& job, int& x, int& y, int& layer, int direction, tSegment& segment,
                   tArPathItem& first, tArPathItem& last);

// The probe: 1 an element met a target (its cell and direction in the outs), 0 the
// queue ran empty, -1 the queue could not take an element. The window is exclusive.
// Phase 1 goes on through copper.
int RipupProbeSearch(cAutoMain& job, int x1, int y1, int x2, int y2, int& x, int& y, int& layer,
                     int& direction, int phase);
bool ExpandFlood(cAutoMain& job);
bool PushFlood(cAutoMain& job, int x, int y, int layer, int code, uint8_t state);
bool ExpandThrough(cAutoMain& job);
bool PushThrough(cAutoMain& job, int x, int y, int layer, int code, uint8_t state);

// The codes that may not follow a direction: a turn by 135 degrees, a via straight back.
bool IsForbiddenSuccessor(int current, int next);
