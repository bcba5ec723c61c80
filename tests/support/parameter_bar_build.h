// The parameter bar builds its controls for a new command after a short delay, so a
// test that clicks them lets the event loop turn until that build is over.
#pragma once

#include "u_ctrl/parameterbar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace ParameterBarBuild {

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

} // namespace ParameterBarBuild
