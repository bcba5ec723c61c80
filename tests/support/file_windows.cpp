#include "file_windows.h"

#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "u_panel.h"

#include <QString>
#include <QWidget>

cEditorWindow* OpenFileEditorWindow(const QString& path)
{
  auto* window = qobject_cast<cEditorWindow*>(
      OpenFileWindow(cControlPanel::Instance(), path, 0, 0, nullptr, 0, QString(), nullptr, 0));
  if (window)
    ClearCommandQueue(window->GetQueue());
  return window;
}

void TypeCommandLine(cEditorWindow* window, const QString& text)
{
  window->slotCommand(text);
  window->ProcessEvents();
}
