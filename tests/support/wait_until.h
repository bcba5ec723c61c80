// Lets timers and queued signals run for a while; waiting on a condition is
// ProcessEventsUntil of the dialog driver.
#pragma once

#include "dialog_driver.h"

#include <QTimer>

// Lets every timer that was started before it, with a shorter delay, fire first.
inline bool RunPast(int milliseconds)
{
  bool done = false;
  QTimer::singleShot(milliseconds, [&done]() { done = true; });
  return ProcessEventsUntil([&done]() { return done; }, milliseconds + 5000);
}
