#include "legacy/memorymanager.h"

#include "files.h"
#include "messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>

namespace Update60Functions {

void MakeEndRecord(tPrimitive& slot, const tPrimitive* link)
{
  std::memset(slot.bytes, 0, RecordSize);
  slot.bytes[0] = EndRecordType;
  static_assert(sizeof(link) <= 8, "a link fits into bytes 8 to 15");
  std::memcpy(slot.bytes + 8, &link, sizeof(link));
}

const tPrimitive* EndRecordLink(const tPrimitive& record)
{
  const tPrimitive* link = nullptr;
  std::memcpy(&link, record.bytes + 8, sizeof(link));
  return link;
}

cMemoryManager::~cMemoryManager()
{
  Clear();
}

tPrimitive* cMemoryManager::NewArray(int capacity)
{
  return new (std::nothrow) tPrimitive[capacity];
}

void cMemoryManager::FreeBlock(tRecordBlock* block)
{
  if (block == lastFound)
    lastFound = nullptr;
  delete[] block->records;
  delete block;
}

void cMemoryManager::Clear()
{
  for (tRecordBlock* block = head; block;) {
    tRecordBlock* next = block->next;
    FreeBlock(block);
    block = next;
  }
  head = current = tail = nullptr;
}

tRecordBlock* cMemoryManager::AllocateBlock()
{
  auto* block = new (std::nothrow) tRecordBlock;
  if (!block)
    return nullptr;
  int capacity = BlockCapacity;
  tPrimitive* records = NewArray(capacity);
  while (!records && capacity / 2 >= MinBlockCapacity) {
    capacity /= 2;
    records = NewArray(capacity);
  }
  if (!records) {
    delete block;
    return nullptr;
  }
  block->records = records;
  block->capacity = capacity;
  block->previous = tail;
  MakeEndRecord(records[0], nullptr);
  if (!head) {
    head = current = block;
  } else {
    MakeEndRecord(tail->records[tail->count], records);
    tail->next = block;
  }
  tail = block;
  return block;
}

bool cMemoryManager::LoadRecords(cFile& file, long n)
{
  Clear();
  if (file.error != feNone || !file.stream)
    return false;
  for (;;) {
    tRecordBlock* block = AllocateBlock();
    if (!block) {
      Clear();
      ShowOutOfMemory();
      return false;
    }
    current = block;
    const long room = block->capacity - 1;
    const long wanted = n < room ? (n > 0 ? n : 0) : room;
    const size_t got = std::fread(block->records, RecordSize, size_t(wanted), file.stream);
    const bool atEnd = std::feof(file.stream) != 0;
    if (long(got) < wanted && !atEnd) {
      Clear();
      file.SetError(feRead);
      return false;
    }
    block->count = int(got);
    MakeEndRecord(block->records[got], nullptr);
    if (room >= n || atEnd)
      return true;
    n -= room;
  }
}

bool cMemoryManager::CheckRecordCount(long n) const
{
  if (!head)
    return false;
  for (const tRecordBlock* block = head; block != current; block = block->next) {
    if (!block)
      return false;
    n -= block->count;
  }
  return n == current->count;
}

long cMemoryManager::RecordCount() const
{
  long total = 0;
  for (const tRecordBlock* block = head; block; block = block->next) {
    total += block->count;
    if (block == current)
      break;
  }
  return total;
}

tPrimitive* cMemoryManager::FirstRecord()
{
  if (!head && !AllocateBlock())
    return nullptr;
  return head->records;
}

tRecordBlock* cMemoryManager::FindBlock(const tPrimitive* record) const
{
  // Compared as integers: the address may lie in no array at all.
  const auto address = reinterpret_cast<std::uintptr_t>(record);
  const auto holds = [address](const tRecordBlock* block) {
    const auto first = reinterpret_cast<std::uintptr_t>(block->records);
    return address >= first && address < first + std::uintptr_t(block->capacity) * RecordSize &&
           (address - first) % RecordSize == 0;
  };
  // Walks ask for neighbouring records one after another: most answers are the block
  // of the last question, and a walk that leaves it goes on in the next one (or, going
  // back, the one before). Searched from the head instead, every step across a seam
  // cost a pass over the blocks in front, and a walk over a large store the square of
  // its blocks. The arrays never overlap, so the block that holds the address is the
  // first one from the head that does.
  if (lastFound) {
    if (holds(lastFound))
      return lastFound;
    for (tRecordBlock* neighbour : {lastFound->next, lastFound->previous}) {
      if (neighbour && holds(neighbour)) {
        lastFound = neighbour;
        return neighbour;
      }
    }
  }
  for (tRecordBlock* block = head; block; block = block->next) {
    if (holds(block)) {
      lastFound = block;
      return block;
    }
  }
  return nullptr;
}

bool cMemoryManager::InStore(const tRecordBlock* block) const
{
  for (const tRecordBlock* b = head; b; b = b->next) {
    if (b == block)
      return true;
    if (b == current)
      break;
  }
  return false;
}

tPrimitive* cMemoryManager::Locate(tPrimitive* record, long n) const
{
  tRecordBlock* block = FindBlock(record);
  if (!block || n < 0 || !InStore(block))
    return nullptr;
  long i = long(record - block->records) + n;
  for (;;) {
    if (i < block->count || (i == block->count && block == current))
      return block->records + i;
    if (block == current)
      return nullptr;
    i -= block->count;
    block = block->next;
    if (!block)
      return nullptr;
  }
}

tPrimitive* cMemoryManager::NextRecord(tPrimitive* record) const
{
  tRecordBlock* block = FindBlock(record);
  if (!block)
    return nullptr;
  const long index = long(record - block->records);
  if (index >= block->count) {
    // At the block's end: the end of the store answers itself, a full block goes on
    // in the next one. The chain's own bookkeeping is followed, not the link bytes,
    // so that a record of type 'E' read from a damaged file leads nowhere.
    if (block == current || !block->next)
      return block->records + block->count;
    return block->next->records;
  }
  tPrimitive* next = record + 1;
  if (index + 1 == block->count && block != current && block->next)
    return block->next->records;
  return next;
}

bool cMemoryManager::Reserve(long n, tReserved& result)
{
  if (!head && !AllocateBlock())
    return false;
  tRecordBlock* block = current;
  tRecordBlock* allocatedFrom = nullptr;
  for (;;) {
    const long k = n;
    n -= block->capacity - block->count - 1;
    if (n <= 0) {
      result.block = block;
      result.count = int(k);
      return true;
    }
    if (block->next) {
      tRecordBlock* spare = block->next;
      MakeEndRecord(block->records[block->count], spare->records);
      spare->count = 0;
      MakeEndRecord(spare->records[0], nullptr);
      block = spare;
      continue;
    }
    if (!allocatedFrom)
      allocatedFrom = block;
    tRecordBlock* added = AllocateBlock();
    if (!added) {
      TruncateAfter(allocatedFrom);
      // The blocks in use keep their contents; the end of the store is closed again.
      MakeEndRecord(current->records[current->count], nullptr);
      return false;
    }
    block = added;
  }
}

namespace {

struct tStoreSlot {
  tRecordBlock* block;
  int index;
};

} // namespace

tPrimitive* cMemoryManager::Insert(tPrimitive* at, long n)
{
  tRecordBlock* first = FindBlock(at);
  if (!first || n < 0 || !InStore(first))
    return nullptr;
  int start = int(at - first->records);
  if (start > first->count)
    return nullptr;
  if (n == 0)
    return at;
  if (start == first->count && first != current && start == first->capacity - 1) {
    first = first->next;
    start = 0;
  }
  // The records that move, from the insertion point to the end of the store.
  tRecordBlock* const oldCurrent = current;
  const int oldCount = current->count;
  long moving = 0;
  for (tRecordBlock* b = first;; b = b->next) {
    moving += (b == oldCurrent ? oldCount : b->count) - (b == first ? start : 0);
    if (b == oldCurrent)
      break;
  }
  tReserved reserved;
  if (!Reserve(n, reserved))
    return nullptr;
  tRecordBlock* const last = reserved.block;
  // Every block up to last ends up full; the store now ends there.
  const int lastCount = last->count + reserved.count;

  // The blocks in front of the old end are full, so a position in store order lies in
  // the same slot before and after: each record goes n positions on. Moved from the
  // end backwards, a run at a time, no record is overwritten before it has moved.
  {
    tRecordBlock* from = oldCurrent;
    int fromEnd = oldCount;
    tRecordBlock* to = last;
    int toEnd = lastCount;
    for (long left = moving; left > 0;) {
      if (fromEnd == 0) {
        from = from->previous;
        fromEnd = from->count;
      }
      if (toEnd == 0) {
        to = to->previous;
        toEnd = to->capacity - 1;
      }
      const int run = int(std::min<long>(left, std::min(fromEnd, toEnd)));
      std::memmove(to->records + toEnd - run, from->records + fromEnd - run, size_t(run) * RecordSize);
      fromEnd -= run;
      toEnd -= run;
      left -= run;
    }
  }
  // The new records fill the n slots from the insertion point on.
  tPrimitive* firstNew = nullptr;
  {
    tRecordBlock* b = first;
    int i = start;
    for (long left = n; left > 0;) {
      if (i == b->capacity - 1 && b != last) {
        b = b->next;
        i = 0;
      }
      const int run = int(std::min<long>(left, b->capacity - 1 - i));
      if (!firstNew)
        firstNew = b->records + i;
      std::memset(b->records + i, NewRecordFill, size_t(run) * RecordSize);
      i += run;
      left -= run;
    }
  }
  // Counts and end records from the first changed block to last.
  for (tRecordBlock* b = first;; b = b->next) {
    if (b == last) {
      b->count = lastCount;
      MakeEndRecord(b->records[b->count], nullptr);
      break;
    }
    b->count = b->capacity - 1;
    MakeEndRecord(b->records[b->count], b->next->records);
  }
  current = last;
  return firstNew;
}

tRecordBlock* cMemoryManager::Delete(tPrimitive* at, long n)
{
  tRecordBlock* block = FindBlock(at);
  if (!block || n < 1 || !InStore(block))
    return nullptr;
  const int index = int(at - block->records);
  if (index > block->count)
    return nullptr;
  // Where the range ends.
  tRecordBlock* endBlock = block;
  long position = long(index) + n;
  while (position > endBlock->count) {
    if (endBlock == current)
      return nullptr;
    position -= endBlock->count;
    endBlock = endBlock->next;
    if (!endBlock)
      return nullptr;
  }
  tStoreSlot from{endBlock, int(position)};
  tStoreSlot to{block, index};
  for (;;) {
    if (from.index == from.block->count) {
      if (from.block == current)
        break;
      from.block = from.block->next;
      from.index = 0;
      continue;
    }
    if (to.index == to.block->count && to.block != current) {
      to.block = to.block->next;
      to.index = 0;
    }
    // As many records as both blocks hold on end; inside one block the runs overlap.
    const int run = std::min(from.block->count - from.index, to.block->count - to.index);
    std::memmove(&to.block->records[to.index], &from.block->records[from.index], size_t(run) * RecordSize);
    to.index += run;
    from.index += run;
  }
  to.block->count = to.index;
  MakeEndRecord(to.block->records[to.index], nullptr);
  current = to.block;
  return current;
}

void cMemoryManager::TruncateAfter(tRecordBlock* block)
{
  if (!block)
    return;
  tRecordBlock* rest = block->next;
  MakeEndRecord(block->records[block->count], nullptr);
  block->next = nullptr;
  tail = block;
  while (rest) {
    tRecordBlock* next = rest->next;
    if (rest == current)
      current = block;
    FreeBlock(rest);
    rest = next;
  }
}

void cLongStringArea::Adopt(const QByteArray& block)
{
  data = block;
}

void cLongStringArea::Reset()
{
  data.clear();
}

const char* cLongStringArea::Text(std::int32_t offset) const
{
  if (offset < 0 || offset >= data.size())
    return "";
  const char* text = data.constData() + offset;
  if (!std::memchr(text, 0, size_t(data.size() - offset)))
    return "";
  return text;
}

std::int32_t cLongStringArea::Append(const char* text)
{
  const size_t length = std::strlen(text) + 1;
  if (length > size_t(std::numeric_limits<std::int32_t>::max() - data.size()))
    return -1;
  const std::int32_t offset = data.size();
  data.append(text, int(length));
  return offset;
}

cLongStringArea& LongStrings()
{
  static cLongStringArea area;
  return area;
}

std::int32_t cLongStringHandler::Store(const char* text)
{
  return LongStrings().Append(text);
}

void cLongStringHandler::Suspend()
{
  ++suspendCount;
}

void cLongStringHandler::Resume()
{
  if (suspendCount == 0) {
    std::fputs("cLongStringHandler::Resume() called without previous Suspend()!\n", stderr);
    return;
  }
  --suspendCount;
}

cLongStringHandler& LongStringHandler()
{
  static cLongStringHandler handler;
  return handler;
}

} // namespace Update60Functions
