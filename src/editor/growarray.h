// A growable array of int32 held as plain fields, for buffers that are kept between
// uses and only grow.
#pragma once

#include <cstdint>

struct cGrowIntArray {
  int32_t capacity = 0;
  int32_t* data = nullptr;
  bool zeroFill = false;
};

// The address of element `index`, growing the block first when the index is not below
// the capacity (to index + 1 for a first block, else index + (index + 1) / 8 + 11);
// new elements are zeroed with zeroFill. Null when the block cannot grow. The owner
// frees `data` with free.
int32_t* GrowIntArray(cGrowIntArray& array, int32_t index);
