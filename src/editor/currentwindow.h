// The current main window (the editor window working off its command queue) and the
// status, progress and cancel services that address it. Without a current main window
// the services take their console form, which prints only in a console run.
#pragma once

#include <QString>
#include <cstdio>

class QWidget;

// Top of the process-wide stack of window scopes, or null.
QWidget* GetCurrentMainWindow();

// Makes a window the current main window for the scope's lifetime.
class cCurrentWindowScope {
public:
  explicit cCurrentWindowScope(QWidget* window);
  ~cCurrentWindowScope();
  cCurrentWindowScope(const cCurrentWindowScope&) = delete;
  cCurrentWindowScope& operator=(const cCurrentWindowScope&) = delete;
};

// The active window; else the first open main window that is not minimised; else null.
QWidget* GetDialogParent();

bool HasPendingCommands();
int RequestWindowUpdate(int aspect);
void CancelCommands();

bool SetWindowStatusText(const QString& text, bool force);
void SetWindowProgress(int total, int current);
void SetWindowProgressText(const QString& text);

// The console forms, writing to the given stream.
QString GetConsoleStatusText();
void WriteConsoleProgress(int total, int current, std::FILE* output);
void WriteConsoleProgressText(const QString& text, std::FILE* output);
