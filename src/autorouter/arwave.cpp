/*
 * Finds paths through the cell matrix by expanding queued cells in order of cost, and turns a
 * found path into wires and vias. Seeds go in through QueueSeed; MazeSearch pops the cheapest
 * element into job.search.current, and ExpandCell offers its neighbours to PushNeighbour, which
 * prices and queues them. When a terminal is popped, TraceBackPath follows the direction codes in
 * the matrix back to the seed. RipupProbeSearch uses the same queue with simpler costs to look for
 * a way through occupied cells. The queue keeps one bucket per cost, in a window of slots near the
 * current costs and in an ordered map for the rest.
 */
#include "autorouter/arwave.h"

#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"

#include <QMutexLocker>

#include <climits>
#include <cmath>
#include <new>
#include <unordered_set>

// ---- the search queue

tArSearchQueue::tArSearchQueue(cAutoMain& job) : m_job(job), m_window(new tBucket[kWindowSize]) {}

// Makes sure the free list has a block before a push touches a bucket, so that TakeBlock cannot
// run dry halfway. Blocks are linked by int32_t index with -1 as the end, hence the upper bound on
// their number.
bool tArSearchQueue::ReserveBlock()
{
  if (m_freeBlocks >= 0)
    return true;
  if (m_blocks.size() >= size_t(INT32_MAX))
    return false;
  try {
    m_blocks.push_back(tBlock{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  FreeBlock(int32_t(m_blocks.size() - 1));
  return true;
}

int32_t tArSearchQueue::TakeBlock()
{
  const int32_t index = m_freeBlocks;
  m_freeBlocks = m_blocks[size_t(index)].next;
  m_blocks[size_t(index)].next = -1;
  return index;
}

// Overwrites the block's next link, so a caller that still needs the following block has to read
// the link first.
void tArSearchQueue::FreeBlock(int32_t index)
{
  m_blocks[size_t(index)].next = m_freeBlocks;
  m_freeBlocks = index;
}

// Marks the slot in two levels: slot 130 sets bit 2 of word 2, and bit 2 of m_usedWords says that
// word 2 has a used slot.
void tArSearchQueue::UseSlot(int slot)
{
  m_usedSlots[slot >> 6] |= uint64_t(1) << (slot & 63);
  m_usedWords |= uint64_t(1) << (slot >> 6);
}

void tArSearchQueue::FreeSlot(int slot)
{
  uint64_t& word = m_usedSlots[slot >> 6];
  word &= ~(uint64_t(1) << (slot & 63));
  // Cheapest counts trailing zeros in the word that the summary points to, and that is undefined
  // for zero; so the summary bit goes with the word's last slot.
  if (word == 0)
    m_usedWords &= ~(uint64_t(1) << (slot >> 6));
}

// Needs an empty window, as slots are overwritten. Buckets of the map that fall into the new range
// move over, which leaves the map with costs outside the window and the bucket count unchanged.
// The base is 64 bits wide because it may lie below the smallest int32_t cost.
void tArSearchQueue::MoveWindow(int64_t base)
{
  m_base = base;
  const int64_t end = base + kWindowSize;
  auto it = m_overflow.lower_bound(int32_t(std::max<int64_t>(base, INT32_MIN)));
  while (it != m_overflow.end() && int64_t(it->first) < end) {
    const int slot = int(int64_t(it->first) - base);
    m_window[size_t(slot)] = it->second;
    UseSlot(slot);
    it = m_overflow.erase(it);
  }
}

// Finds or opens the bucket of a cost. An empty window is first moved to start kWindowMargin below
// the cost, so that slightly cheaper costs arriving later fit in as well. With a base of 1000,
// cost 1010 is slot 10. A slot's old contents count for nothing until its bit is set, so a new
// bucket is reset here.
tArSearchQueue::tBucket& tArSearchQueue::BucketFor(int32_t cost)
{
  if (WindowEmpty())
    MoveWindow(int64_t(cost) - kWindowMargin);
  const int64_t offset = int64_t(cost) - m_base;
  if (offset >= 0 && offset < kWindowSize) {
    const int slot = int(offset);
    tBucket& bucket = m_window[size_t(slot)];
    if (!((m_usedSlots[slot >> 6] >> (slot & 63)) & 1u)) {
      bucket = tBucket{-1, -1, 0, 0};
      UseSlot(slot);
      ++m_bucketCount;
    }
    return bucket;
  }
  const auto placed = m_overflow.try_emplace(cost, tBucket{-1, -1, 0, 0});
  if (placed.second)
    ++m_bucketCount;
  return placed.first->second;
}

// Reports the bucket with the lowest cost, by slot or, when slot is -1, by map iterator. Map costs
// below the window beat the ones in it; those above it have their turn when the window is empty
// and moves to them. Otherwise the lowest set bits in the two levels give the slot.
bool tArSearchQueue::Cheapest(int& slot, tOverflow::iterator& it, int32_t& cost)
{
  if (m_bucketCount == 0)
    return false;
  if (WindowEmpty())
    MoveWindow(int64_t(m_overflow.begin()->first) - kWindowMargin);
  it = m_overflow.begin();
  if (it != m_overflow.end() && int64_t(it->first) < m_base) {
    slot = -1;
    cost = it->first;
    return true;
  }
  const int word = __builtin_ctzll(m_usedWords);
  slot = word * 64 + __builtin_ctzll(m_usedSlots[word]);
  cost = int32_t(m_base + slot);
  return true;
}

// Forgets the bucket but not its blocks, which the caller has freed or taken over by then.
void tArSearchQueue::DropBucket(int slot, tOverflow::iterator it)
{
  if (slot >= 0)
    FreeSlot(slot);
  else
    m_overflow.erase(it);
  --m_bucketCount;
}

// False means that the element's layer is not in use and the element is to be dropped. Since this
// may compact the queue, which moves elements and removes buckets, it has to run before a bucket
// is looked up.
bool tArSearchQueue::Budget(const tArSearchElement& element)
{
  if (element.layer >= 16 || !m_job.matrix.LayerFlag(element.layer))
    return false;
  tArSearchBudget& budget = m_job.searchBudget;
  ++budget.count;
  if (budget.enabled && budget.count > budget.limit)
    Compact();
  return true;
}

// A push skipped as covered still counts towards the next compaction, just like a stored one.
void tArSearchQueue::CountPush(const tArSearchElement& element)
{
  Budget(element);
}

bool tArSearchQueue::QueuePush(const tArSearchElement& element)
{
  if (!Budget(element))
    return true;
  // The block is reserved before BucketFor opens a bucket: a bucket left without a block would
  // have head -1, and QueuePop would index with it. False means a full queue or no memory, whereas
  // an element dropped by Budget returns true.
  if ((m_capacity != 0 && m_size >= m_capacity) || !ReserveBlock())
    return false;
  tBucket* bucket;
  try {
    bucket = &BucketFor(element.cost);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (bucket->tail < 0 || bucket->end == kBlockElements) {
    const int32_t block = TakeBlock();
    if (bucket->tail >= 0)
      m_blocks[size_t(bucket->tail)].next = block;
    else
      bucket->head = block;
    bucket->tail = block;
    bucket->end = 0;
  }
  m_blocks[size_t(bucket->tail)].elements[bucket->end++] = element;
  ++m_size;
  ++m_stored;
  return true;
}

bool tArSearchQueue::QueuePop(tArSearchElement& element)
{
  int slot;
  tOverflow::iterator it;
  int32_t cost;
  if (!Cheapest(slot, it, cost))
    return false;
  tBucket& bucket = BucketAt(slot, it);
  const int32_t head = bucket.head;
  element = m_blocks[size_t(head)].elements[bucket.first++];
  // The bucket's cost counts, not the stored one, because QueueZeroLastBucket gives a bucket a new
  // cost without touching its elements. Within a bucket the oldest element leaves first.
  element.cost = cost;
  if (head == bucket.tail && bucket.first == bucket.end) {
    FreeBlock(head);
    DropBucket(slot, it);
  } else if (bucket.first == kBlockElements) {
    bucket.head = m_blocks[size_t(head)].next;
    bucket.first = 0;
    FreeBlock(head);
  }
  --m_size;
  return true;
}

// Gives the one remaining bucket the cost 0, whatever it was; with more buckets, none, or a cost
// of 0 already, nothing happens. RipupProbeSearch uses it to start its second phase from low
// costs.
void tArSearchQueue::QueueZeroLastBucket()
{
  int slot;
  tOverflow::iterator it;
  int32_t cost;
  if (m_bucketCount != 1 || !Cheapest(slot, it, cost) || cost == 0)
    return;
  // Copied first, as dropping the bucket may erase the map entry that holds it.
  const tBucket bucket = BucketAt(slot, it);
  DropBucket(slot, it);
  // The queue is empty now: the window moves to 0 and needs no memory.
  BucketFor(0) = bucket;
}

// Shrinks the queue by removing elements whose cell has been taken and repeated copies of a cell.
// Buckets are visited by rising cost and read from their oldest element, so the copy that stays is
// the one that would be popped first.
void tArSearchQueue::Compact()
{
  const cArMatrix& matrix = m_job.matrix;
  // One copy per cell is enough: the cheapest, as the walk goes by rising cost.
  cArCellMarks& seen = m_job.compactedCells;
  // Keeps the bucket's open first copies, moved up in place; false when none is left.
  auto filter = [&](tBucket& bucket) {
    // The write position starts where reading starts and cannot overtake it, so elements move up
    // within the bucket's own blocks and no memory is needed.
    int32_t write = bucket.head;
    int end = bucket.first;
    int32_t read = bucket.head;
    int index = bucket.first;
    size_t kept = 0;
    for (;;) {
      const bool last = read == bucket.tail;
      const int stop = last ? bucket.end : kBlockElements;
      for (; index < stop; ++index) {
        const tArSearchElement e = m_blocks[size_t(read)].elements[index];
        const uint8_t state = matrix.GetCellChecked(e.x, e.y, e.layer) & 0x0F;
        // A seed stands on its own copper until it is popped.
        const bool open = state == 0 || state == kArTerminal || (state == 1 && e.direction == 0);
        if (!open || !seen.Mark(matrix, e.x, e.y, e.layer)) {
          --m_size;
          continue;
        }
        if (end == kBlockElements) {
          write = m_blocks[size_t(write)].next;
          end = 0;
        }
        m_blocks[size_t(write)].elements[end++] = e;
        ++kept;
      }
      if (last)
        break;
      read = m_blocks[size_t(read)].next;
      index = 0;
    }
    // The blocks behind the last one written go back.
    const int32_t tail = bucket.tail;
    // With something kept, the blocks after the last one written are spare; with nothing kept, the
    // whole chain is. The link is read before FreeBlock overwrites it.
    int32_t spare = kept ? (write == tail ? -1 : m_blocks[size_t(write)].next) : bucket.head;
    if (kept)
      m_blocks[size_t(write)].next = -1;
    while (spare >= 0) {
      const int32_t next = m_blocks[size_t(spare)].next;
      FreeBlock(spare);
      if (spare == tail)
        break;
      spare = next;
    }
    bucket.tail = write;
    bucket.end = uint8_t(end);
    return kept != 0;
  };
  // By rising cost: the map's buckets below the window, the window's, the map's above.
  auto filterMap = [&](tOverflow::iterator from, tOverflow::iterator to) {
    while (from != to) {
      if (filter(from->second)) {
        ++from;
      } else {
        from = m_overflow.erase(from);
        --m_bucketCount;
      }
    }
  };
  const auto above = m_overflow.lower_bound(int32_t(std::max<int64_t>(m_base, INT32_MIN)));
  filterMap(m_overflow.begin(), above);
  for (int word = 0; word < kWindowWords; ++word)
    for (uint64_t bits = m_usedSlots[word]; bits != 0; bits &= bits - 1) {
      const int slot = word * 64 + __builtin_ctzll(bits);
      if (!filter(m_window[size_t(slot)]))
        DropBucket(slot, m_overflow.end());
    }
  filterMap(m_overflow.lower_bound(int32_t(std::max<int64_t>(m_base, INT32_MIN))), m_overflow.end());
  seen.Clear();
  // Copies noted in the table may just have been dropped, so the notes go too and later pushes are
  // stored again.
  m_job.queuedCosts.Forget();
  tArSearchBudget& budget = m_job.searchBudget;
  // The limit can rise but not fall. If 30000 elements remain and the limit was below 60000, it
  // becomes 60000 while the count restarts at 30000, so the next compaction is 30001 pushes away.
  budget.limit = std::max<int32_t>(budget.limit, int32_t(std::min<size_t>(2 * m_size, INT32_MAX)));
  // Counted from what is left, so that the next compaction waits for the queue to grow.
  budget.count = int32_t(m_size);
}

// ---- the cells a compaction kept

bool cArCellMarks::Mark(const cArMatrix& matrix, int x, int y, int layer)
{
  // True the first time a cell is seen since the last Clear. Cells inside the matrix use a bit
  // each; those outside, or all of them when the bit table could not be allocated, go into a hash
  // set. The size is remembered even after a failed allocation, so it is not tried again for each
  // cell.
  if (matrix.Contains(x, y, layer)) {
    const int columns = matrix.MaxX() + 1, rows = matrix.MaxY() + 1, layers = matrix.Layers();
    if (columns != m_columns || rows != m_rows || layers != m_layers) {
      // Every mark is taken back at the end of a compaction: a new size starts clear.
      m_columns = columns;
      m_rows = rows;
      m_layers = layers;
      try {
        m_bits.assign((size_t(columns) * size_t(rows) * size_t(layers) + 63) / 64, 0);
      } catch (const std::bad_alloc&) {
        m_bits.clear();
        m_bits.shrink_to_fit();
      }
    }
    if (!m_bits.empty()) {
      // The layer runs fastest. With 100 columns and 2 layers, the cell x = 3, y = 1, layer 1 has
      // index (100 + 3) * 2 + 1 = 207, which is bit 15 of word 3.
      const size_t index = (size_t(y) * size_t(columns) + size_t(x)) * size_t(layers) + size_t(layer);
      uint64_t& word = m_bits[index / 64];
      const uint64_t bit = uint64_t(1) << (index % 64);
      if (word & bit)
        return false;
      word |= bit;
      m_marked.push_back(index);
      return true;
    }
  }
  // The coordinates as the queue holds them, each in a field of its own.
  const uint64_t key = (uint64_t(uint16_t(x)) << 24) | (uint64_t(uint16_t(y)) << 8) | uint8_t(layer);
  return m_outside.insert(key).second;
}

void cArCellMarks::Clear()
{
  // Taking back the listed bits costs time by the number of marks, not by the size of the matrix.
  for (const size_t index : m_marked)
    m_bits[index / 64] &= ~(uint64_t(1) << (index % 64));
  m_marked.clear();
  m_outside.clear();
}

// ---- the cells queued

void cArQueuedCosts::Begin(int columns, int rows, int layers)
{
  // Prepares the table of queued costs for a search. The same size as before just forgets the old
  // notes; another size rebuilds the table, and a size of zero, as MazeSearch passes to switch it
  // off, leaves it empty. After a failed allocation the stored dimensions stay 0, so the next call
  // tries again.
  columns = std::max(columns, 0);
  rows = std::max(rows, 0);
  layers = std::max(layers, 0);
  const size_t size = size_t(columns) * size_t(rows) * size_t(layers);
  // The noted indices have to fit their type, or the table is left empty.
  if (size != m_costs.size() || columns != m_columns || rows != m_rows || layers != m_layers) {
    m_noted.clear();
    m_costs = std::vector<int32_t>();
    m_columns = m_rows = m_layers = 0;
    if (size == 0 || size > size_t(UINT32_MAX))
      return;
    try {
      m_costs.assign(size, kNone);
    } catch (const std::bad_alloc&) {
      // Without the table every push is stored, as it always may be.
      m_costs = std::vector<int32_t>();
      return;
    }
    m_columns = columns;
    m_rows = rows;
    m_layers = layers;
    return;
  }
  Forget();
}

// Lists a cell for Forget to reset. False means that it is not listed, and a cost kept for it
// would outlast the search.
bool cArQueuedCosts::Noted(size_t index)
{
  try {
    m_noted.push_back(uint32_t(index));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void cArQueuedCosts::Forget()
{
  for (uint32_t i : m_noted)
    m_costs[i] = kNone;
  m_noted.clear();
}

// ---- seeds

int32_t SeedCost(const cAutoMain& job, int layer)
{
  // Seeds start 10000 low, and MazeSearch adds that back when it expands one on its own copper. A
  // base of 5 and cfVia of 8 give 5 + 8 - 10000 = -9987. The clamp leaves out INT_MIN and INT_MAX,
  // which the rip-up probe gives a special meaning.
  const tArPassParams& work = job.WorkingRecord();
  const int32_t base = work.cfBase[layer & 15];
  if (base == 0)
    return -10000;
  // Cost factors may take the whole 32 bits; the sum is kept inside them.
  const int64_t cost = int64_t(base) + work.cfVia - 10000;
  return int32_t(std::max<int64_t>(INT_MIN + 1, std::min<int64_t>(INT_MAX - 1, cost)));
}

// The last via position starts as the seed's own cell. True also covers a seed dropped because its
// layer is not in use; false means no queue, or a full one.
bool QueueSeed(cAutoMain& job, int x, int y, int layer)
{
  tArSearchQueue* queue = job.SearchSet();
  if (!queue)
    return false;
  tArSearchElement seed;
  seed.cost = SeedCost(job, layer);
  seed.x = int16_t(x);
  seed.y = int16_t(y);
  seed.layer = uint8_t(layer);
  seed.lastViaX = int16_t(x);
  seed.lastViaY = int16_t(y);
  return queue->QueuePush(seed);
}

// ---- the maze search

namespace {

constexpr uint8_t kLowNibble = 0x0F;

bool IsPlanar(int code)
{
  return code >= 8;
}
bool IsDiagonal(int code)
{
  return code >= 12;
}
// Planar codes come in opposite pairs that differ in the lowest bit: 8 and 9 vertical, 10 and 11
// horizontal, 12 to 15 diagonal. Without that bit, 8 and 10, or 12 and 14, are axes at right
// angles and differ by 2, which RightAngled tests.
int AxisClass(int code)
{
  return code & 0x0E;
}
bool RightAngled(int a, int b)
{
  return (a ^ b) == 2;
}
bool HasViaBlock(uint8_t state)
{
  return (state & kArViaCount) != 0;
}
bool HasDiagonalBlock(uint8_t state)
{
  return (state & kArDiagonalCount) != 0;
}

// Indices into the neighbourhood's nine states.
enum {
  kUp = 0,
  kDown = 1,
  kRight = 2,
  kLeft = 3,
  kUpRight = 4,
  kDownLeft = 5,
  kUpLeft = 6,
  kDownRight = 7,
  kSelf = 8
};

// The planar neighbours in the order they are judged: the four straight ones, then the
// diagonals, each with the cell whose diagonal-block count guards the corner it crosses.
struct tPlanarStep {
  int dx, dy, code, index, blockIndex;
};

// A cell's diagonal-block count guards the corner towards its upper right neighbour. Going up
// right that is the cell itself, going up left the cell to the left, going down right the one
// below. The four straight steps have to stay in front, as ExpandThrough uses the first four
// entries.
const tPlanarStep kPlanarSteps[8] = {
    {-1, 0, 10, kLeft, -1},      {0, 1, 9, kUp, -1},
    {1, 0, 11, kRight, -1},      {0, -1, 8, kDown, -1},
    {-1, 1, 15, kUpLeft, kLeft}, {-1, -1, 12, kDownLeft, kDownLeft},
    {1, 1, 13, kUpRight, kSelf}, {1, -1, 14, kDownRight, kDown},
};

// The step of a planar code.
void StepOf(int code, int& dx, int& dy)
{
  static const int8_t steps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
  dx = steps[code - 8][0];
  dy = steps[code - 8][1];
}

// A cell's point on the board.
int32_t CellPoint(double grid, int index, int32_t origin)
{
  return int32_t(std::trunc(index * grid + 0.5)) - origin;
}

int ClampLayer(int layer)
{
  return std::max(0, std::min(15, layer));
}

tArSearchQueue& Queue(cAutoMain& job)
{
  return *job.SearchSet();
}

} // namespace

// Besides a via that reverses, this rules out sharp turns between a straight and a diagonal step,
// such as 8 (down) followed by 13 (up right). Codes outside 0 to 15 forbid nothing.
bool IsForbiddenSuccessor(int current, int next)
{
  // Per current code, the bits of the codes that may not follow it.
  static const uint16_t forbidden[16] = {
      0,
      0,
      0,
      0,
      0,
      0,
      1u << 7,
      1u << 6, // a via does not go straight back
      (1u << 13) | (1u << 15),
      (1u << 12) | (1u << 14),
      (1u << 13) | (1u << 14),
      (1u << 12) | (1u << 15),
      (1u << 9) | (1u << 11),
      (1u << 8) | (1u << 10),
      (1u << 9) | (1u << 10),
      (1u << 8) | (1u << 11),
  };
  return current >= 0 && current < 16 && next >= 0 && next < 16 && (forbidden[current] >> next) & 1u;
}

int MazeSearch(cAutoMain& job, int x1, int y1, int x2, int y2, int& x, int& y, int& layer, int& direction)
{
  // Gives 1 with the terminal's cell and the direction it was entered by, 0 when the queue runs
  // empty or is not ready, and -1 when a push failed. The popped element stays in
  // job.search.current, where ExpandCell and PushNeighbour read it.
  cArTimedShare timed(job, tArTimeShares::maze);
  if (!job.SearchSet() || !job.matrix.HasMatrix())
    return 0;
  // Elements beyond the matrix are pushed from its border cells; they never get read.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, job.matrix.MaxX());
  y2 = std::min(y2, job.matrix.MaxY());
  if (job.skipCoveredPushes)
    job.queuedCosts.Begin(job.matrix.MaxX() + 1, job.matrix.MaxY() + 1, job.matrix.Layers());
  else
    job.queuedCosts.Begin(0, 0, 0);
  tArSearchState& s = job.search;
  tArSearchElement& e = s.current;
  while (Queue(job).QueuePop(e)) {
    if (e.x < x1 || e.x > x2 || e.y < y1 || e.y > y2 || e.layer >= job.matrix.Layers())
      continue;
    const uint16_t cell = job.matrix.ProbeCell(e.x, e.y, e.layer, e.direction);
    s.popState = uint8_t(cell);
    s.costByte = int8_t(uint8_t(cell >> 8));
    switch (s.popState & kLowNibble) {
    case 0:
      break;
    case 1:
      // State 1 is passable just for a seed, which has direction 0. Its cost gets back the 10000
      // taken off by SeedCost.
      if (e.direction != 0)
        continue;
      e.cost = int32_t(std::min<int64_t>(INT_MAX - 1, int64_t(e.cost) + 10000));
      s.costByte = 0;
      break;
    case kArTerminal:
      x = e.x;
      y = e.y;
      layer = e.layer;
      direction = e.direction;
      return 1;
    default:
      // The cell was taken, for instance by a cheaper copy popped earlier, so this copy is
      // dropped.
      continue;
    }
    if (!ExpandCell(job))
      return -1;
  }
  return 0;
}

bool ExpandCell(cAutoMain& job)
{
  tArSearchState& s = job.search;
  const tArSearchElement e = s.current;
  const int x = e.x, y = e.y, l = e.layer, m = e.direction;
  job.queuedCosts.Prefetch(x, y, l);
  job.matrix.ReadNeighbourhood(x, y, l);
  const cArMatrix::tNeighbourhood& n = job.matrix.Neighbourhood();
  for (const tPlanarStep& step : kPlanarSteps) {
    if (step.blockIndex >= 0 && HasDiagonalBlock(n.states[step.blockIndex]))
      continue;
    // Most neighbours are taken already; PushNeighbour would turn them away first thing.
    const uint8_t state = n.states[step.index] & kLowNibble;
    if (state != 0 && state != kArTerminal)
      continue;
    if (!PushNeighbour(job, x + step.dx, y + step.dy, l, step.code, state, n.costs[step.index]))
      return false;
  }
  // A cell with a via block allows no layer change, except from a seed, which may extend a via
  // that is already there.
  if (HasViaBlock(s.popState) && m != 0)
    return true;
  // A via that goes on is checked over its full length: begun on layer 0 and now on layer 1, going
  // up tests 0 to 2. ViaPossible has to run right before its PushNeighbour, which reads the
  // viaExtends it sets.
  const int start = (m == 6 || m == 7) ? e.viaStartLayer : l;
  s.viaExtends = 0;
  const int highest = job.HighestLayer();
  if (m != 6 && l < highest && ViaPossible(job, start, l + 1) &&
      !PushNeighbour(job, x, y, l + 1, 7, n.layerStates[l + 1] & kLowNibble, n.layerCosts[l + 1]))
    return false;
  if (m != 7 && l > 0 && ViaPossible(job, start, l - 1) &&
      !PushNeighbour(job, x, y, l - 1, 6, n.layerStates[l - 1] & kLowNibble, n.layerCosts[l - 1]))
    return false;
  return true;
}

// Prices a step into a neighbour and queues it. True also means that the step was turned down by a
// rule; false is kept for a failed push, which ends the search.
bool PushNeighbour(cAutoMain& job, int x, int y, int layer, int code, uint8_t state, int8_t cost)
{
  const int t = state;
  if (t != 0 && t != kArTerminal)
    return true;
  const tArPassParams& w = job.WorkingRecord();
  tArSearchState& s = job.search;
  const tArSearchElement& e = s.current;
  const int m = e.direction;
  const int b = cost;
  const int pref = w.PrefDir[layer & 15];
  const bool planar = IsPlanar(code);
  if (w.cfNonPref == 99 && planar && pref != 0 && pref != AxisClass(code))
    return true;
  if (IsForbiddenSuccessor(m, code))
    return true;
  const cArMatrix::tNeighbourhood& n = job.matrix.Neighbourhood();
  tArSearchElement ne = e;
  ne.x = int16_t(x);
  ne.y = int16_t(y);
  ne.layer = uint8_t(layer);
  ne.direction = uint8_t(code);
  int64_t total = e.cost;
  if (!planar) {
    // While a via continues, viaRefOffset leads back to the layer with the lowest cost byte met so
    // far, and a lower byte is credited. With bytes 4, 1 and -2 on the layers passed, the total
    // changes by -3 and again by -3, the same as going from 4 straight to -2.
    if (code == m) {
      ne.viaRefOffset = uint8_t(e.viaRefOffset + 1);
      const int ref = code == 7 ? layer - ne.viaRefOffset : layer + ne.viaRefOffset;
      s.costByte = n.layerCosts[ClampLayer(ref)];
    } else {
      if (!s.viaExtends) {
        ne.vias = uint8_t(std::min(255, e.vias + 1));
        const bool followMe = s.followMeSet && w.mnVias == 0 && x == s.followMeX && y == s.followMeY;
        if (ne.vias > w.mnVias && !followMe)
          return true;
      }
      if (e.vias != 0) {
        // The least distance from the last via, in cells. Rule distance 200 plus drill 300 on a
        // grid of 100 gives 5; a via 3 cells across and 4 up is just far enough, as 25 is not less
        // than 25.
        const double r = double(job.ruleDrillDistance + job.classDrill) / w.RoutingGrid;
        const double dx = double(x - e.lastViaX);
        const double dy = double(y - e.lastViaY);
        if (r * r > dx * dx + dy * dy)
          return true;
      }
      ne.lastViaX = int16_t(x);
      ne.lastViaY = int16_t(y);
      ne.viaRefOffset = 1;
      ne.viaStartLayer = e.layer;
      total += int64_t(w.cfChangeDir) + w.cfVia;
    }
    if (b < s.costByte) {
      total += b - s.costByte;
      ne.viaRefOffset = 0;
    }
  } else {
    const bool diagonal = IsDiagonal(code);
    total += int64_t(w.cfBase[layer & 15]) + (diagonal ? w.cfDiagStep : w.cfOrthStep);
    if (code == m) {
      ne.runLength = uint16_t(std::min(65535, e.runLength + 1));
    } else {
      if (e.segments >= w.mnSegments)
        return true;
      if (m == 6 || m == 7) {
        if (w.cfBase[layer & 15] > 0)
          total += w.cfVia;
        if (t != kArTerminal) {
          const int B = s.costByte;
          total += B / 4;
          if (B < 0)
            total -= w.cfBonusStep;
          if (B > 0)
            total += w.cfMalusStep;
        }
        if (e.viaRefOffset != 0) {
          const int ref = m == 7 ? layer - e.viaRefOffset : layer + e.viaRefOffset;
          s.costByte = n.layerCosts[ClampLayer(ref)];
        }
      } else if (m != 0 && AxisClass(code) != pref) {
        // A bend costs cfChangeDir, or twice that at a right angle. Turning onto the preferred
        // axis is free of it.
        total += w.cfChangeDir;
        if (RightAngled(AxisClass(m), AxisClass(code)))
          total += w.cfChangeDir;
      }
      ne.segments = uint8_t(std::min(255, e.segments + 1));
      ne.runLength = 1;
    }
    if (pref != 0 && pref != AxisClass(code)) {
      total += w.cfNonPref;
      if ((pref == 8 || pref == 10) && diagonal && ne.runLength > w.mnExtdSteps)
        total += w.cfExtdStep;
      if ((pref == 12 || pref == 14) && RightAngled(pref, AxisClass(code)))
        total += w.cfNonPref;
    }
    if (t != kArTerminal) {
      const int B = s.costByte;
      // The difference b - B cancels out along a run of cells, while b / 4 adds up. From a cell
      // with byte 4 to one with 8 this is 2 + 4 = 6, and cfMalusStep comes on top.
      total += b / 4 + b - B;
      if (b < 0)
        total -= w.cfBonusStep;
      if (b > 0)
        total += w.cfMalusStep;
    }
  }
  // Kept below the costs the probe gives its own elements.
  ne.cost = int32_t(std::max<int64_t>(INT_MIN + 1, std::min<int64_t>(INT_MAX - 1, total)));
  tArSearchQueue& queue = Queue(job);
  // Most neighbours are pushed again by each of their expanded neighbours before they
  // are popped; the copies that cannot come first would only be popped and dropped.
  if (job.queuedCosts.Covers(x, y, layer, ne.cost)) {
    queue.CountPush(ne);
    return true;
  }
  if (!queue.QueuePush(ne))
    return false;
  // Noted after the push, because the push may run a compaction that forgets the notes.
  job.queuedCosts.Note(x, y, layer, ne.cost);
  return true;
}

// Tests whether a via can join the two layers at the current cell, using the neighbourhood the
// caller has just loaded. Where a via block is in the way at the start, or at a terminal, an
// existing via has to be found there to extend; its own layers are then left out of the block
// test. A span entry holds the first layer in its low four bits and the last above them, so 0x31
// means layers 1 to 3.
bool ViaPossible(cAutoMain& job, int fromLayer, int toLayer)
{
  tArSearchState& s = job.search;
  const cArMatrix::tNeighbourhood& n = job.matrix.Neighbourhood();
  int a = fromLayer, b = toLayer;
  tVia* via = nullptr;
  if (HasViaBlock(n.layerStates[a])) {
    if (HasViaBlock(n.layerStates[b]))
      return false;
    int end = a;
    via = FindViaAt(job, kSegStart, s.current.x, s.current.y, end);
    if (!via)
      return false;
    a = end;
  } else if ((n.layerStates[b] & kLowNibble) == kArTerminal && HasViaBlock(n.layerStates[b])) {
    int end = b;
    via = FindViaAt(job, kSegTarget, s.current.x, s.current.y, end);
    if (!via)
      return false;
    b = end;
  }
  const cViaSpan span = job.ViaSpanTable().spanLists[a & 15][b & 15][0];
  const int first = span & 0x0F, last = span >> 4;
  if (last - first + 1 <= 0)
    return false;
  for (int i = first; i <= last; ++i) {
    if (via && i >= via->firstLayer && i <= via->lastLayer)
      continue;
    if (HasViaBlock(n.layerStates[i]))
      return false;
  }
  s.viaExtends = via != nullptr;
  return true;
}

// Walks from the terminal back to the seed. A cell's low four bits tell by which step it was
// entered, so that step is subtracted; the caller supplies the code for the terminal. Cells with
// the same code become one wire, and a code of 5 or less ends the walk. On return x, y and layer
// hold the start of the path.
bool TraceBackPath(cAutoMain& job, int& x, int& y, int& layer, int direction, tSegment& segment,
                   tArPathItem& first, tArPathItem& last)
{
  first = tArPathItem();
  last = tArPathItem();
  const double grid = job.WorkingRecord().RoutingGrid;
  const int32_t ox = job.GridOriginX(), oy = job.GridOriginY();
  auto px = [&](int i) { return CellPoint(grid, i, ox); };
  auto py = [&](int i) { return CellPoint(grid, i, oy); };
  auto note = [&](const tArPathItem& item) {
    if (!first.IsSet())
      first = item;
    last = item;
  };
  if (direction == 0) {
    tArPathItem item;
    item.wire = AddWire(job, segment, px(x), py(y), px(x), py(y), job.classWireWidth, layer, false);
    last = item;
    ConnectionRouted(job);
    return true;
  }
  const cArMatrix& matrix = job.matrix;
  const int highest = job.HighestLayer();
  const tArPassParams& w = job.WorkingRecord();
  int code = direction;
  // Every cell is passed at most once; the guard holds against a damaged matrix.
  size_t guard = matrix.SizeInBytes();
  int wx = x, wy = y;
  while (code > 5 && guard-- > 0) {
    if (IsPlanar(code)) {
      int dx, dy;
      StepOf(code, dx, dy);
      wx -= dx;
      wy -= dy;
      const int sNext = matrix.GetCellChecked(wx, wy, layer) & kLowNibble;
      if (sNext != code) {
        tArPathItem item;
        item.wire = AddWire(job, segment, px(x), py(y), px(wx), py(wy), job.classWireWidth, layer, false);
        if (item.wire)
          job.DrawLayoutWire(*item.wire, 0);
        note(item);
        x = wx;
        y = wy;
      }
      code = sNext;
      continue;
    }
    // Code 7 came from the layer below and 6 from the one above. For a via from layer 0 to 2,
    // layers 2 and 1 hold code 7, so k stops at 0 and one via covers the whole span.
    const int stepBack = code == 7 ? -1 : 1;
    int k = layer;
    int sNext;
    do {
      k += stepBack;
      sNext = matrix.GetCellChecked(x, y, k) & kLowNibble;
    } while (sNext == code && k != 0 && k != highest);
    int a = k, b = layer;
    tVia* existing = nullptr;
    if (HasViaBlock(matrix.GetCellChecked(x, y, k))) {
      int end = k;
      existing = FindViaAt(job, kSegStart, x, y, end);
      if (existing)
        a = end;
    } else if (HasViaBlock(matrix.GetCellChecked(x, y, layer))) {
      int end = layer;
      existing = FindViaAt(job, kSegTarget, x, y, end);
      if (existing)
        b = end;
    }
    const cViaSpan span = job.ViaSpanTable().spanLists[ClampLayer(a)][ClampLayer(b)][0];
    const int f = span & 0x0F, g = span >> 4;
    if (g < f)
      return false;
    if (!existing) {
      tArPathItem item;
      item.via = AddVia(job, segment, px(x), py(y), job.classViaDiameter1, job.classViaDiameter2,
                        job.classDrill, f, g, uint32_t(w.tpViaShape));
      if (item.via) {
        QMutexLocker lock(job.Mutex());
        job.DrawLayoutVia(*item.via, 0);
      }
      note(item);
      ViaPlaced(job);
    } else {
      // An existing via gets the wider layer span instead of a second via on the same spot, under
      // the mutex because it is already part of the board data.
      QMutexLocker lock(job.Mutex());
      existing->firstLayer = uint8_t(f);
      existing->lastLayer = uint8_t(g);
      job.DrawLayoutVia(*existing, 0);
    }
    layer = k;
    code = sNext;
  }
  ConnectionRouted(job);
  return true;
}

// ---- the rip-up probe

int RipupProbeSearch(cAutoMain& job, int x1, int y1, int x2, int y2, int& x, int& y, int& layer,
                     int& direction, int phase)
{
  // Searches in two phases. The flood spreads through free cells and puts cells that touch states
  // 1 to 3 back into the queue at INT_MAX; the second phase starts from these and passes through
  // occupied cells too. A terminal is queued at INT_MIN and so comes out next. The results 1, 0
  // and -1 mean the same as in MazeSearch.
  if (!job.SearchSet() || !job.matrix.HasMatrix())
    return 0;
  // The border cells are never expanded, so every neighbourhood read is the matrix's.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, job.matrix.MaxX());
  y2 = std::min(y2, job.matrix.MaxY());
  tArSearchElement& e = job.search.current;
  while (Queue(job).QueuePop(e)) {
    if (e.cost == INT_MIN) {
      x = e.x;
      y = e.y;
      layer = e.layer;
      direction = e.direction;
      return 1;
    }
    // INT_MAX comes out last, so the flood has run dry by now. The remaining cells of that bucket
    // go to cost 0, and so does the one just popped.
    if (e.cost == INT_MAX) {
      Queue(job).QueueZeroLastBucket();
      phase = 1;
      e.cost = 0;
    }
    if (e.x > x1 && e.x < x2 && e.y > y1 && e.y < y2 && e.layer < job.matrix.Layers()) {
      if (!(phase ? ExpandThrough(job) : ExpandFlood(job)))
        return -1;
    }
  }
  return 0;
}

// Spreads to free neighbours and, where no via block stands in the way, to the adjacent layers.
// PushFlood raises hitFlag when a neighbour is in state 1 to 3.
bool ExpandFlood(cAutoMain& job)
{
  tArSearchState& s = job.search;
  const tArSearchElement e = s.current;
  const int x = e.x, y = e.y, l = e.layer;
  s.hitFlag = 0;
  job.matrix.ReadNeighbourhood(x, y, l);
  const cArMatrix::tNeighbourhood& n = job.matrix.Neighbourhood();
  for (const tPlanarStep& step : kPlanarSteps) {
    if (step.blockIndex >= 0 && HasDiagonalBlock(n.states[step.blockIndex]))
      continue;
    if (!PushFlood(job, x + step.dx, y + step.dy, l, step.code, n.states[step.index] & kLowNibble))
      return false;
  }
  if (s.hitFlag) {
    // Sets the low four bits to 4 and keeps the counts above them, so 0x2A becomes 0x24. A trace
    // that gets back to this cell ends here, as 4 is no step code.
    job.matrix.SetCell(x, y, l, uint8_t((n.states[kSelf] & ~0x0B) | 0x04));
    tArSearchElement seed = e;
    seed.cost = INT_MAX;
    if (!Queue(job).QueuePush(seed))
      return false;
  }
  if (HasViaBlock(n.states[kSelf]))
    return true;
  if (l > 0 && ViaPossible(job, l, l - 1) && !PushFlood(job, x, y, l - 1, 6, n.layerStates[l - 1] & 0x3F))
    return false;
  if (l < job.HighestLayer() && ViaPossible(job, l, l + 1) &&
      !PushFlood(job, x, y, l + 1, 7, n.layerStates[l + 1] & 0x3F))
    return false;
  return true;
}

// Marks the cell when it is queued, not when it is popped as in the maze search, so the flood
// queues a cell once. The cost rises by 1 per step, which makes the flood spread evenly.
bool PushFlood(cAutoMain& job, int x, int y, int layer, int code, uint8_t state)
{
  tArSearchState& s = job.search;
  if (state != 0) {
    if (state <= 3)
      s.hitFlag = 1;
    return true;
  }
  if (!job.matrix.Contains(x, y, layer))
    return true;
  tArSearchElement ne = s.current;
  ne.cost = s.current.cost + 1;
  ne.x = int16_t(x);
  ne.y = int16_t(y);
  ne.layer = uint8_t(layer);
  ne.direction = uint8_t(code);
  job.matrix.SetCellState(x, y, layer, uint8_t(code));
  return Queue(job).QueuePush(ne);
}

// Takes the four straight steps on the same layer; this phase changes no layers.
bool ExpandThrough(cAutoMain& job)
{
  const tArSearchElement e = job.search.current;
  const cArMatrix& matrix = job.matrix;
  uint8_t states[4];
  if (e.x > 0 && e.y > 0 && e.x < matrix.MaxX() && e.y < matrix.MaxY() && e.layer < matrix.Layers()) {
    // Only the four straight neighbours on the layer count here: the whole
    // neighbourhood is not worth loading for them.
    for (int i = 0; i < 4; ++i)
      states[i] = matrix.GetCell(e.x + kPlanarSteps[i].dx, e.y + kPlanarSteps[i].dy, e.layer);
  } else {
    job.matrix.ReadNeighbourhood(e.x, e.y, e.layer);
    for (int i = 0; i < 4; ++i)
      states[i] = matrix.Neighbourhood().states[kPlanarSteps[i].index];
  }
  for (int i = 0; i < 4; ++i) {
    const tPlanarStep& step = kPlanarSteps[i];
    if (!PushThrough(job, e.x + step.dx, e.y + step.dy, e.layer, step.code, states[i] & kLowNibble))
      return false;
  }
  return true;
}

// Accepts free cells, states 1 to 3 and terminals. Cells already given a step code are above 3 and
// are turned away, which keeps the search from going in circles.
bool PushThrough(cAutoMain& job, int x, int y, int layer, int code, uint8_t state)
{
  if (state > 3 && state != kArTerminal)
    return true;
  if (!job.matrix.Contains(x, y, layer))
    return true;
  const tArSearchElement& e = job.search.current;
  tArSearchElement ne = e;
  ne.x = int16_t(x);
  ne.y = int16_t(y);
  ne.layer = uint8_t(layer);
  ne.direction = uint8_t(code);
  ne.cost = state == kArTerminal ? INT_MIN : e.cost + 1;
  job.matrix.SetCellState(x, y, layer, uint8_t(code));
  return Queue(job).QueuePush(ne);
}
