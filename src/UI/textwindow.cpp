#include "UI/textwindow.h"

#include "cstools.h"
#include "files.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "kelvorc.h"

#include <QDir>
#include <QMainWindow>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>
#include <QProcess>

#include <utility>
#include <vector>

namespace TextWindows {

const char* const TextWindowProperty = "kelvoTextWindow";

std::vector<QPointer<QMainWindow>>& Open()
{
  static std::vector<QPointer<QMainWindow>> windows;
  return windows;
}

QMap<int, cFileChangeListener>& Listeners()
{
  static QMap<int, cFileChangeListener> listeners;
  return listeners;
}

QPlainTextEdit* Editor(const QWidget* window)
{
  return window ? window->findChild<QPlainTextEdit*>() : nullptr;
}

void Tell(int kind, const QString& path)
{
  // A listener may remove itself while it is told.
  const QMap<int, cFileChangeListener> listeners = Listeners();
  for (const cFileChangeListener& listener : listeners)
    listener(kind, path);
}

}  // namespace TextWindows

bool HasControlPanel()
{
  return IsGuiApplication();
}

QWidget* FindTextWindow(const QString& fileName)
{
  for (const QPointer<QMainWindow>& window : TextWindows::Open())
    if (window && ComparePaths(window->windowFilePath(), fileName) == 0)
      return window;
  return nullptr;
}

QWidget* OpenFileWindow(const QString& fileName, int flags, const QString& text, const cFileLocation* location)
{
  Q_UNUSED(location);
  if (text.isNull()) {
    const QString editor = KelvoRc.GetString(QStringLiteral("Interface.ExternalTextEditor"));
    if (!editor.isEmpty()) {
      QProcess::startDetached(editor, {fileName});
      return nullptr;
    }
  }
  if (!HasControlPanel())
    return nullptr;
  QMainWindow* window = qobject_cast<QMainWindow*>(FindTextWindow(fileName));
  if (!window) {
    window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty(TextWindows::TextWindowProperty, true);
    window->setWindowFilePath(fileName);
    window->setWindowTitle(QDir::toNativeSeparators(fileName));
    auto* editor = new QPlainTextEdit(window);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    window->setCentralWidget(editor);
    auto& open = TextWindows::Open();
    open.erase(std::remove(open.begin(), open.end(), nullptr), open.end());
    open.push_back(window);
  }
  QPlainTextEdit* editor = TextWindows::Editor(window);
  if (!text.isNull())
    editor->setPlainText(text);
  editor->setReadOnly((flags & fwReadOnly) != 0);
  window->show();
  window->raise();
  return window;
}

void CloseReportWindow(const QString& path)
{
  if (QWidget* window = FindTextWindow(path + QStringLiteral(".rpt"))) {
    // Closed at once: a report opened right after must not find the old window.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete window;
  }
}

QString GetTextWindowText(const QWidget* window)
{
  const QPlainTextEdit* editor = TextWindows::Editor(window);
  return editor ? editor->toPlainText() : QString();
}

bool IsTextWindowReadOnly(const QWidget* window)
{
  const QPlainTextEdit* editor = TextWindows::Editor(window);
  return editor && editor->isReadOnly();
}

void NotifyFileChanged(const QString& path)
{
  TextWindows::Tell(0, path);
}

void NotifyLibrarySaved(const QString& path)
{
  if (GetFileExtension(path).compare(QLatin1String(".lbr"), Qt::CaseInsensitive) == 0)
    TextWindows::Tell(1, path);
}

int AddFileChangeListener(cFileChangeListener listener)
{
  static int next = 0;
  TextWindows::Listeners().insert(++next, std::move(listener));
  return next;
}

void RemoveFileChangeListener(int id)
{
  TextWindows::Listeners().remove(id);
}
