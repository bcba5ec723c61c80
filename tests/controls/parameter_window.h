// A board, schematic or library window for the parameter controls: its parameter bar
// is the creator of the controls a test makes, and the bar's builds run when the test
// lets the event loop turn.
#pragma once

#include "../commands/draw_window.h"
#include "editor/editorwindow.h"
#include "u_ctrl/parameterbar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace ParameterControlTest {

using DrawCommandTest::tDrawWindow;

inline cParameterBar& BarOf(tDrawWindow& window)
{
  return *window.window().GetParameterBar();
}

// Lets the event loop run until the bar's deferred build is over.
inline void WaitForBuild(cParameterBar& bar)
{
  QElapsedTimer clock;
  clock.start();
  while (bar.IsRebuildPending() && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  QCoreApplication::processEvents();
}

// The window announces the command and the bar is built for it.
inline void BuildFor(tDrawWindow& window, int code)
{
  emit window.window().CommandChanged(Events(code));
  WaitForBuild(BarOf(window));
}

}  // namespace ParameterControlTest
