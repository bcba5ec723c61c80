// The entries of an editor window's command queue.
#pragma once

#include <cstdint>

// One queue entry: a command code, a word, a point or a mouse or key event.
class cEvent
{
public:
  int code = 0;
  int32_t x = 0;
  int32_t y = 0;
  // Point modifier bits or keyboard modifiers.
  uint32_t flags = 0;
  // The key code of a key entry.
  int extra = 0;
};
