// The program's DRC finding list, emptied before and after a test, so that no test sees
// another's findings, area or errors window.
#pragma once

#include "checks/drcerrors.h"

#include <cstdint>

struct tDrcListReset {
  tDrcListReset() { Reset(); }
  ~tDrcListReset() { Reset(); }
  tDrcListReset(const tDrcListReset&) = delete;
  tDrcListReset& operator=(const tDrcListReset&) = delete;
  static void Reset()
  {
    cDrcErrorHandler& list = cDrcErrorHandler::Instance();
    list.ClearErrors(true);
    list.SetClearedByUser(false);
    list.SetArea(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    list.SetWindow(nullptr);
  }
};
