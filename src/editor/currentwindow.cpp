#include "editor/currentwindow.h"

#include "cstools.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <QVector>
#include <QWidget>

namespace CurrentWindowState {
QVector<QPointer<QWidget>>& Stack()
{
  static QVector<QPointer<QWidget>> stack;
  return stack;
}
QString consoleStatus;
int lastBar = -1;
}  // namespace CurrentWindowState

QWidget* GetCurrentMainWindow()
{
  auto& stack = CurrentWindowState::Stack();
  return stack.isEmpty() ? nullptr : stack.last().data();
}

cCurrentWindowScope::cCurrentWindowScope(QWidget* window)
{
  CurrentWindowState::Stack().append(window);
}

cCurrentWindowScope::~cCurrentWindowScope()
{
  CurrentWindowState::Stack().removeLast();
}

QWidget* GetDialogParent()
{
  if (!IsGuiApplication())
    return nullptr;
  if (QWidget* active = QApplication::activeWindow())
    return active;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(widget) && widget->isVisible() && !widget->isMinimized())
      return widget;
  return nullptr;
}

namespace CurrentWindowState {
cEditorWindow* CurrentEditorWindow()
{
  return qobject_cast<cEditorWindow*>(GetCurrentMainWindow());
}
} // namespace CurrentWindowState

// The editor windows answer these; other windows do nothing.
bool HasPendingCommands()
{
  cEditorWindow* window = CurrentWindowState::CurrentEditorWindow();
  return window && !window->GetQueue().IsEmpty();
}

int RequestWindowUpdate(int aspect)
{
  cEditorWindow* window = CurrentWindowState::CurrentEditorWindow();
  if (!window)
    return 0;
  window->QueueEventCode(aspect);
  return 1;
}

void CancelCommands()
{
  if (auto* window = qobject_cast<cBaseWindow*>(GetCurrentMainWindow()))
    window->AbortScript();
}

bool SetWindowStatusText(const QString& text, bool force)
{
  if (auto* window = qobject_cast<cBaseWindow*>(GetCurrentMainWindow()))
    return window->PerformShowActivity(text);
  if (GetCurrentMainWindow())
    return true;
  if (!text.isNull() || force)
    CurrentWindowState::consoleStatus = text;
  return true;
}

void SetWindowProgress(int total, int current)
{
  if (GetCurrentMainWindow() || IsGuiApplication())
    return;
  WriteConsoleProgress(total, current, stdout);
}

void SetWindowProgressText(const QString& text)
{
  if (GetCurrentMainWindow() || IsGuiApplication())
    return;
  WriteConsoleProgressText(text, stdout);
}

QString GetConsoleStatusText()
{
  return CurrentWindowState::consoleStatus;
}

void WriteConsoleProgress(int total, int current, std::FILE* output)
{
  const int bar = total == 0 ? 0 : int(qint64(current) * 30 / total);
  if (bar == CurrentWindowState::lastBar)
    return;
  CurrentWindowState::lastBar = bar;
  const int filled = qBound(0, bar, 30);
  const QString line = CurrentWindowState::consoleStatus + QStringLiteral(": ") + QString(filled, QLatin1Char('=')) +
                       QString(30 - filled, QLatin1Char('-'));
  std::fprintf(output, "\r%s", line.leftJustified(75).toLocal8Bit().constData());
  std::fflush(output);
}

void WriteConsoleProgressText(const QString& text, std::FILE* output)
{
  std::fprintf(output, "\r%s\n", text.leftJustified(75).toLocal8Bit().constData());
  std::fflush(output);
}
