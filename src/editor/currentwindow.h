// The current activity window (the main window whose command queue is being worked
// off) and the services through which messages, progress and cancel requests reach
// it. Without a current window the services take their console form, which prints
// only in a console run.
#pragma once

#include <QString>
#include <cstdio>

class cBaseWindow;
class QWidget;

// Top of the process-wide stack of activity scopes, or null.
cBaseWindow* GetCurrentMainWindow();

// Makes a window the current activity window for the scope's lifetime; the one it
// replaced comes back after it.
class ActivityWindowScope {
public:
  explicit ActivityWindowScope(cBaseWindow* window);
  ~ActivityWindowScope();
  ActivityWindowScope(const ActivityWindowScope&) = delete;
  ActivityWindowScope& operator=(const ActivityWindowScope&) = delete;
};

// The active window; else the first main window of the window list that is shown and
// not minimised; else null.
QWidget* GetDialogParent();

// Whether the current window's running work can be cancelled, and the cancel itself.
bool UserCanCancelActivity();
void CancelActivity();
int RequestWindowUpdate(int aspect);

// A message for the current window, shown at once; without one a non-null text (or any
// with force) becomes the console header. False when the user asked the work to stop.
bool ShowActivityText(const QString& text, bool force);
// The current window's progress; in a console run the progress bar.
void ReportActivityProgress(int total, int current);
// What every message of the current window starts with; in a console run the text
// is printed on a line of its own.
void SetActivityHeader(const QString& text);

// Keeps the console forms of the progress and the header off standard output for the
// scope's lifetime: a run whose output is files only prints what the user asked for.
// Scopes nest.
class ConsoleProgressQuiet {
public:
  ConsoleProgressQuiet();
  ~ConsoleProgressQuiet();
  ConsoleProgressQuiet(const ConsoleProgressQuiet&) = delete;
  ConsoleProgressQuiet& operator=(const ConsoleProgressQuiet&) = delete;
};

// The console forms, writing to the given stream.
QString GetConsoleStatusText();
void WriteConsoleProgress(int total, int current, std::FILE* output);
void WriteConsoleProgressText(const QString& text, std::FILE* output);
