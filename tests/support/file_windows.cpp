#include "file_windows.h"

#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "message_answers.h"
#include "u_panel.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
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
