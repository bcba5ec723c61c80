// The options a drawing hands to the devices that draw it.
#pragma once

#include <cstdint>

struct cDrawOptions {
  bool alwaysVectorFont = false;
  bool keepOldVectorFont = false;
  int32_t verticalText = 0;
  // Board side: the drawing is a board or its current edit object is a package.
  bool boardSide = false;
};
