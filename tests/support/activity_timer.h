// The main windows show a burst of status texts three at once and the rest when their
// activity timer fires, at most every 500 ms; a test that needs the last text on the
// status line waits for the timer first.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop long enough for the activity timer to fire.
inline void WaitForActivityTimer()
{
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 650)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
