// A board, schematic or library window for the parameter controls: its parameter bar
// is the creator of the controls a test makes, and the bar's builds run when the test
// lets the event loop turn.
#pragma once

#include "../commands/draw_window.h"
#include "editor/editorwindow.h"
#include "parameter_bar_build.h"
#include "u_ctrl/parameterbar.h"

namespace ParameterControlTest {

using DrawCommandTest::tDrawWindow;

inline cParameterBar& BarOf(tDrawWindow& window)
{
  return *window.window().GetParameterBar();
}

using ParameterBarBuild::WaitForBuild;

// The window announces the command and the bar is built for it.
inline void BuildFor(tDrawWindow& window, int code)
{
  emit window.window().CommandChanged(Events(code));
  WaitForBuild(BarOf(window));
}

}  // namespace ParameterControlTest
