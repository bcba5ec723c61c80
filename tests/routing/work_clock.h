// A clock for the router's time budgets that counts work instead of time.
#pragma once

#include "routing/contourmaker.h"

#include <cstdint>

namespace WorkClock {

// The walk directions and the pushes give up when their time budget runs out. On a
// loaded machine a step runs out where it did not in another run of the same steps,
// and the two runs route different boards for that alone. While this lives the
// engine's clock moves on by a microsecond at every reading: the budgets still bound
// the work, and end it at the same point in every run.
class tWorkClock {
public:
  tWorkClock()
  {
    SetEngineClock([this] { return m_now += 1000; });
  }
  ~tWorkClock() { SetEngineClock(tEngineClock()); }
  tWorkClock(const tWorkClock&) = delete;
  tWorkClock& operator=(const tWorkClock&) = delete;

private:
  int64_t m_now = 0;
};

} // namespace WorkClock
