#include "file_windows.h"

#include "commands/commands.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "message_answers.h"
#include "UI/ControlPanel/u_panel.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

cEditorWindow* OpenFileEditorWindow(const QString& path)
{
  // Opened in the background no partner drawing comes along: the test gets the one
  // window it asked for, then brought to the front as the user would.
  auto* window = qobject_cast<cEditorWindow*>(OpenFileWindow(cControlPanel::Instance(), path, fwBackground));
  if (window) {
    ClearCommandQueue(window->GetQueue());
    ActivateWindow(window, false);
  }
  return window;
}

void TypeCommandLine(cEditorWindow* window, const QString& text)
{
  window->slotCommand(text);
  window->ProcessEvents();
}

QStringList MessagesOfLineInSchematic(const QString& line)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("design.sch"));
  if (!QFile::copy(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"), path))
    return {};
  cEditorWindow* window = OpenFileEditorWindow(path);
  if (!window)
    return {};
  cMessageAnswers answers;
  TypeCommandLine(window, line);
  window->EndCommand(true);
  return answers.Texts();
}
