#include "model/objectblocks.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

// Under the address and thread checkers every object is its own heap block, so that
// they see each object's life and its accesses apart.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVO_OBJECT_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KELVO_OBJECT_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace {

// The lists of free blocks by size and the chunks they are cut from. Objects are made
// and deleted almost only on the drawing thread; the lock is for the helper threads
// that make some of their own.
class cObjectBlockLists {
public:
  static constexpr size_t kStep = 8;
  static constexpr size_t kChunk = 64 * 1024;

  void* Take(size_t size)
  {
    const size_t list = (size + kStep - 1) / kStep;
    const tLock lock(m_busy);
    if (tFree* block = m_free[list]) {
      m_free[list] = block->next;
      ++m_live;
      return block;
    }
    const size_t bytes = list * kStep;
    if (m_left < bytes) {
      // The end of the last chunk is too short for the object; what is left there stays
      // unused until every chunk goes.
      m_chunks.emplace_back(new char[kChunk]);
      m_next = m_chunks.back().get();
      m_left = kChunk;
    }
    void* block = m_next;
    m_next += bytes;
    m_left -= bytes;
    ++m_live;
    return block;
  }

  void Give(void* block, size_t size) noexcept
  {
    const size_t list = (size + kStep - 1) / kStep;
    const tLock lock(m_busy);
    m_free[list] = new (block) tFree{m_free[list]};
    // The last object gone, as when a drawing is closed, the memory goes back too.
    if (--m_live == 0) {
      m_chunks.clear();
      std::fill(std::begin(m_free), std::end(m_free), nullptr);
      m_next = nullptr;
      m_left = 0;
    }
  }

  size_t Live()
  {
    const tLock lock(m_busy);
    return m_live;
  }

private:
  struct tFree {
    tFree* next;
  };
  struct tLock {
    explicit tLock(std::atomic_flag& flag) : flag(flag)
    {
      while (flag.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~tLock() { flag.clear(std::memory_order_release); }
    std::atomic_flag& flag;
  };

  std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
  tFree* m_free[ObjectBlocks::LargestSize / kStep + 1] = {};
  std::vector<std::unique_ptr<char[]>> m_chunks;
  char* m_next = nullptr;
  size_t m_left = 0;
  size_t m_live = 0;
};

cObjectBlockLists& BlockLists()
{
  // Never destroyed: objects of static drawings are deleted while the program ends.
  static cObjectBlockLists* const lists = new cObjectBlockLists;
  return *lists;
}

} // namespace

namespace ObjectBlocks {

void* Take(size_t size)
{
#ifndef KELVO_OBJECT_BLOCKS_FROM_HEAP
  if (size != 0 && size <= LargestSize)
    return BlockLists().Take(size);
#endif
  return ::operator new(size);
}

void Give(void* block, size_t size) noexcept
{
  if (!block)
    return;
#ifndef KELVO_OBJECT_BLOCKS_FROM_HEAP
  if (size != 0 && size <= LargestSize) {
    BlockLists().Give(block, size);
    return;
  }
#endif
  ::operator delete(block);
}

size_t CountTaken()
{
#ifndef KELVO_OBJECT_BLOCKS_FROM_HEAP
  return BlockLists().Live();
#else
  return 0;
#endif
}

} // namespace ObjectBlocks
