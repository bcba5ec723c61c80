#include "model/objectblocks.h"

#include "model/blocklists.h"

#include <new>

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

// Steps of 8 bytes: objects are 8-byte aligned, and most sizes are 8 apart.
using cObjectBlockLists = cBlockLists<8, ObjectBlocks::LargestSize>;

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
