// Lists of free blocks by size and the chunks they are cut from, for the many small
// records of one kind a run makes and lets go (the database's objects, the design
// check's findings): no heap block header each, and no rounding beyond the step.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

template <size_t Step, size_t Largest>
class cBlockLists {
public:
  // Kept, the chunks stay when the last block goes, and the next blocks are cut from
  // them again in their order: a list that is emptied and filled again with as many
  // records, as a check replacing the findings of the last one, no longer asks the system
  // for its pages afresh each time. The memory held is the most the lists ever held.
  explicit cBlockLists(bool keepChunks = false) : m_keepChunks(keepChunks) {}

  static constexpr size_t kStep = Step;
  static constexpr size_t kLargest = Largest;
  static constexpr size_t kChunk = 64 * 1024;

  // size is at most kLargest and not 0.
  void* Take(size_t size)
  {
    const size_t list = (size + kStep - 1) / kStep;
    const tLock lock(m_busy);
    ++m_live;
    if (tFree* block = m_free[list]) {
      m_free[list] = block->next;
      return block;
    }
    const size_t bytes = list * kStep;
    if (m_left < bytes) {
      // The end of the last chunk is too short for the block; what is left there stays
      // unused until every chunk goes.
      NextChunk();
    }
    void* block = m_next;
    m_next += bytes;
    m_left -= bytes;
    return block;
  }

  // That many blocks of the size into the room, under one lock.
  void TakeMany(size_t size, void** blocks, size_t count)
  {
    const size_t list = (size + kStep - 1) / kStep;
    const size_t bytes = list * kStep;
    const tLock lock(m_busy);
    for (size_t k = 0; k < count; ++k) {
      ++m_live;
      if (tFree* block = m_free[list]) {
        m_free[list] = block->next;
        blocks[k] = block;
        continue;
      }
      if (m_left < bytes) {
        try {
          NextChunk();
        } catch (...) {
          // The blocks taken so far go back, as if none had been asked for.
          for (size_t given = 0; given < k; ++given)
            m_free[list] = new (blocks[given]) tFree{m_free[list]};
          m_live -= k + 1;
          throw;
        }
      }
      blocks[k] = m_next;
      m_next += bytes;
      m_left -= bytes;
    }
  }

  // The size is the one the block was taken with.
  void Give(void* block, size_t size) noexcept
  {
    const size_t list = (size + kStep - 1) / kStep;
    const tLock lock(m_busy);
    m_free[list] = new (block) tFree{m_free[list]};
    // The last block gone, as when a drawing is closed or a list of findings cleared,
    // the memory goes back too.
    if (--m_live == 0) {
      if (!m_keepChunks)
        m_chunks.clear();
      m_used = 0;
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
  // Under the lock. The chunk after the one in use, a kept one when there is one.
  void NextChunk()
  {
    if (m_used == m_chunks.size())
      m_chunks.emplace_back(new char[kChunk]);
    m_next = m_chunks[m_used++].get();
    m_left = kChunk;
  }

  struct tFree {
    tFree* next;
  };
  // The blocks are taken and given almost only on one thread; the lock is for the
  // helper threads that make a few of their own.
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
  tFree* m_free[kLargest / kStep + 1] = {};
  std::vector<std::unique_ptr<char[]>> m_chunks;
  char* m_next = nullptr;
  size_t m_left = 0;
  size_t m_live = 0;
  // The chunks blocks have been cut from since the lists were last empty.
  size_t m_used = 0;
  const bool m_keepChunks;
};
