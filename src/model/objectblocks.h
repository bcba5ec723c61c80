// The memory of the database's objects: a board holds tens of thousands of small ones
// (contacts, wires, contact references), each once a heap block with its own header and
// rounded up to 16 bytes. Here they are cut from large chunks in steps of 8 bytes, freed
// ones kept by size for the next object of that size, and every chunk goes back once the
// last object is gone. Any thread may take and give.
#pragma once

#include <cstddef>

namespace ObjectBlocks {

// The largest size served from the chunks; anything larger comes from the heap.
constexpr size_t LargestSize = 256;

void* Take(size_t size);
// The size is the one the block was taken with.
void Give(void* block, size_t size) noexcept;
// How many blocks are taken and not given back, of the chunks' sizes only.
size_t CountTaken();

// For the arrays and shared blocks that belong to objects: small ones are cut from the
// chunks at their exact size.
template <class T>
struct cAllocator {
  using value_type = T;
  cAllocator() = default;
  template <class U>
  cAllocator(const cAllocator<U>&) noexcept
  {
  }
  T* allocate(size_t count) { return static_cast<T*>(Take(count * sizeof(T))); }
  void deallocate(T* block, size_t count) noexcept { Give(block, count * sizeof(T)); }
  template <class U>
  bool operator==(const cAllocator<U>&) const noexcept
  {
    return true;
  }
  template <class U>
  bool operator!=(const cAllocator<U>&) const noexcept
  {
    return false;
  }
};

} // namespace ObjectBlocks
