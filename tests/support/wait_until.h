// Waits on a condition while the event loop runs, for results that come from timers,
// queued signals or sockets; the bound is generous, it only ends a test that hangs.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <functional>

// Runs the event loop until the condition holds, at most the time given.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > milliseconds)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// Lets every timer that was started before it, with a shorter delay, fire first.
inline bool RunPast(int milliseconds)
{
  bool done = false;
  QTimer::singleShot(milliseconds, [&done]() { done = true; });
  return WaitUntil([&done]() { return done; }, milliseconds + 5000);
}
