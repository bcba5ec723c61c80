/*
 * Grows an int32 block on demand and returns an element's address; growth may move the block, so
 * earlier addresses become invalid.
 */
#include "editor/growarray.h"

#include <cstdlib>
#include <cstring>

int32_t* GrowIntArray(cGrowIntArray& array, int32_t index)
{
  if (index < 0)
    return nullptr;
  if (index >= array.capacity) {
    // Index 100 in an existing block of 100 gives 100 + 12 + 11 = 123 elements.
    const int64_t wanted = array.data ? int64_t(index) + (int64_t(index) + 1) / 8 + 11 : int64_t(index) + 1;
    auto* grown = static_cast<int32_t*>(std::realloc(array.data, size_t(wanted) * sizeof(int32_t)));
    if (!grown)
      return nullptr;
    if (array.zeroFill)
      std::memset(grown + array.capacity, 0, size_t(wanted - array.capacity) * sizeof(int32_t));
    array.data = grown;
    array.capacity = int32_t(wanted);
  }
  return array.data + index;
}
