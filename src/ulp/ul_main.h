// Running a user program: the run context that holds the program's arguments, drawing
// and window, the run itself and what the program hands back. Only one program runs at
// a time. The interpreter that parses and executes programs installs itself as the
// runner; without one no program can run.
#pragma once

#include <QString>
#include <QStringList>

class cEditorWindow;
class oDrawing;

struct cUlpRunContext {
  // The program's path first, then its arguments.
  QStringList arguments;
  oDrawing* drawing = nullptr;
  cEditorWindow* window = nullptr;
  // Set by the program through its exit function.
  QString exitCommand;

  QString GetFileName() const { return arguments.value(0); }
};

// What parses and runs programs.
class cUlpRunner
{
public:
  virtual ~cUlpRunner() = default;
  // 0 for a normal end, the program's own non-zero error level, or -1 when it failed,
  // was cancelled or did not start.
  virtual int Run(cUlpRunContext& context) = 0;
  // The usage text of the program, found without running it.
  virtual QString GetUsageText(const cUlpRunContext& context) = 0;
};

// The previous runner is returned; null removes it. The caller keeps ownership.
cUlpRunner* SetUlpRunner(cUlpRunner* runner);

// Makes the context of the program current; drawing and window may be null.
void CreateUlpRunContext(const QStringList& arguments, oDrawing* drawing, cEditorWindow* window);
// Runs the current program and reports the outcome in the status line; -1 when no
// program could run.
int RunUlp();
QString GetUlpExitCommand();
QString GetUlpUsageText();
void ReleaseUlpRunContext();
// True while a program runs.
bool IsUlpRunning();
// The file of the current context; empty without one.
QString GetUlpFileName();
