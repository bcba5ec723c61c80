// Running a command of the command table by its code in an editor window.
#pragma once

class QObject;

// The window's RunCommand signal carries the command's name; false, and nothing is
// run, for a code without a command or a window without that signal.
bool RunCommandByCode(QObject* window, int code);
