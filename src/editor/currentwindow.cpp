#include "editor/currentwindow.h"

#include "cstools.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"

#include <QApplication>
#include <QPointer>
#include <QVector>
#include <QWidget>

namespace CurrentWindowState {
QVector<QPointer<cBaseWindow>>& Stack()
{
  static QVector<QPointer<cBaseWindow>> stack;
  return stack;
}
QString consoleStatus;
int lastBar = -1;
int quietScopes = 0;
}  // namespace CurrentWindowState

ConsoleProgressQuiet::ConsoleProgressQuiet()
{
  ++CurrentWindowState::quietScopes;
}

ConsoleProgressQuiet::~ConsoleProgressQuiet()
{
  --CurrentWindowState::quietScopes;
}

cBaseWindow* GetCurrentMainWindow()
{
  auto& stack = CurrentWindowState::Stack();
  return stack.isEmpty() ? nullptr : stack.last().data();
}

ActivityWindowScope::ActivityWindowScope(cBaseWindow* window)
{
  CurrentWindowState::Stack().append(window);
}

ActivityWindowScope::~ActivityWindowScope()
{
  CurrentWindowState::Stack().removeLast();
}

QWidget* GetDialogParent()
{
  if (!IsGuiApplication())
    return nullptr;
  if (QWidget* active = QApplication::activeWindow())
    return active;
  // A window not yet shown would hide the dialog and could take it along when it goes.
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (window->isVisible() && !window->isMinimized())
      return window;
  return nullptr;
}

bool UserCanCancelActivity()
{
  cBaseWindow* window = GetCurrentMainWindow();
  return window && window->UserCanCancel();
}

void CancelActivity()
{
  if (cBaseWindow* window = GetCurrentMainWindow())
    window->slotCancelCommand();
}

int RequestWindowUpdate(int aspect)
{
  auto* window = qobject_cast<cEditorWindow*>(GetCurrentMainWindow());
  if (!window)
    return 0;
  window->QueueEventCode(aspect);
  return 1;
}

bool ShowActivityText(const QString& text, bool force)
{
  // The window puts its header in front, keeps a burst of texts from flooding the status
  // line, and processes events now and then, so that a null text still lets Stop through.
  if (cBaseWindow* window = GetCurrentMainWindow())
    return window->ReportActivity(text);
  if (!text.isNull() || force)
    CurrentWindowState::consoleStatus = text;
  return true;
}

void ReportActivityProgress(int total, int current)
{
  if (cBaseWindow* window = GetCurrentMainWindow())
    window->ReportProgress(total, current);
  if (!IsGuiApplication() && CurrentWindowState::quietScopes == 0)
    WriteConsoleProgress(total, current, stdout);
}

void SetActivityHeader(const QString& text)
{
  if (cBaseWindow* window = GetCurrentMainWindow()) {
    window->SetHeader(text.isEmpty() ? text : text + QStringLiteral(": "));
    return;
  }
  if (!IsGuiApplication() && CurrentWindowState::quietScopes == 0)
    WriteConsoleProgressText(text, stdout);
}

QString GetConsoleStatusText()
{
  return CurrentWindowState::consoleStatus;
}

void WriteConsoleProgress(int total, int current, std::FILE* output)
{
  // Wide, so that byte counts past 21474836 do not wrap; a current above the total
  // still fills the bar, never more.
  const int bar = total == 0 ? 0 : int(qBound<qint64>(0, qint64(current) * 30 / total, 30));
  if (bar == CurrentWindowState::lastBar)
    return;
  CurrentWindowState::lastBar = bar;
  const QString line = CurrentWindowState::consoleStatus + QStringLiteral(": ") + QString(bar, QLatin1Char('=')) +
                       QString(30 - bar, QLatin1Char('-'));
  std::fprintf(output, "\r%s", line.leftJustified(75).toLocal8Bit().constData());
  std::fflush(output);
}

void WriteConsoleProgressText(const QString& text, std::FILE* output)
{
  std::fprintf(output, "\r%s\n", text.leftJustified(75).toLocal8Bit().constData());
  std::fflush(output);
}
