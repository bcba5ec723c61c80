#include "UI/textwindow.h"

#include "library/lbrtoc.h"
#include "library/u_lbr.h"

#include "cstools.h"
#include "dialogs/u_text.h"
#include "editor/basewindow.h"
#include "editor/editorwindow.h"
#include "editor/windowfiles.h"
#include "UI/ControlPanel/u_panel.h"
#include "files.h"
#include "filelocation.h"
#include "kelvoassert.h"
#include "kelvorc.h"

#include <QMap>
#include <QPointer>

#include <algorithm>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>

#include <utility>
#include <vector>

namespace TextWindows {

std::vector<QPointer<cTextWindow>>& Open()
{
  static std::vector<QPointer<cTextWindow>> windows;
  return windows;
}

QMap<int, cFileChangeListener>& Listeners()
{
  static QMap<int, cFileChangeListener> listeners;
  return listeners;
}

const cText* Editor(const QWidget* window)
{
  const auto* textWindow = qobject_cast<const cTextWindow*>(window);
  return textWindow ? textWindow->GetEditor() : nullptr;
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
  for (const QPointer<cTextWindow>& window : TextWindows::Open())
    if (window && window->ShowsFile(fileName))
      return window;
  return nullptr;
}

QWidget* OpenFileWindow(const QString& fileName, int flags, const QString& text, const cFileLocation* location)
{
  return OpenFileWindow(cControlPanel::Existing(), fileName, unsigned(flags) | fwAsText, false, nullptr, 0, text,
                        location ? *location : cFileLocation(), false);
}

namespace TextWindows {
// The name of a new text that no text window shows yet: a counter from 2 goes between
// the name and its extension.
QString FreeUntitledName(const QString& path)
{
  if (!FindTextWindow(path))
    return path;
  const QString extension = GetFileExtension(path);
  const QString stem = path.left(path.size() - extension.size());
  for (int counter = 2;; ++counter) {
    const QString candidate = stem + QString::number(counter) + extension;
    if (!FindTextWindow(candidate))
      return candidate;
  }
}

// Scrolls so that the line (from 1) is shown with two lines above it.
void ShowLine(cText* editor, int line)
{
  editor->GotoPosition(line - 1, 0);
  const QTextBlock top = editor->document()->findBlockByNumber(std::max(0, line - 3));
  if (top.isValid())
    editor->verticalScrollBar()->setValue(
        int(editor->document()->documentLayout()->blockBoundingRect(top).top()));
}
}  // namespace TextWindows

QWidget* OpenTextFile(const QString& path, unsigned flags, int line, const QString& text, bool newDocument)
{
  const QString editorCommand = KelvoRc.GetString(QStringLiteral("Interface.ExternalTextEditor")).trimmed();
  if (!editorCommand.isEmpty() && text.isEmpty()) {
    if (editorCommand != QLatin1String("-"))
      new cProcess(ExternalEditorCommand(editorCommand, path, line));
    return nullptr;
  }
  if (!HasControlPanel())
    return nullptr;
  const QString name = newDocument ? TextWindows::FreeUntitledName(path) : path;
  auto* window = newDocument ? nullptr : qobject_cast<cTextWindow*>(FindTextWindow(name));
  if (!window) {
    window = new cTextWindow(name, newDocument, text);
    auto& open = TextWindows::Open();
    open.erase(std::remove(open.begin(), open.end(), nullptr), open.end());
    open.push_back(window);
  } else if (!text.isEmpty()) {
    window->GetEditor()->SetTextQuietly(text);
    window->GetEditor()->document()->setModified(false);
  } else if (flags & fwReload) {
    window->Reload();
  }
  window->SetReadOnly((flags & fwReadOnly) != 0);
  ActivateWindow(window, flags & fwBackground);
  if (line > 0)
    TextWindows::ShowLine(window->GetEditor(), line);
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
  const cText* editor = TextWindows::Editor(window);
  return editor ? editor->toPlainText() : QString();
}

bool IsTextWindowReadOnly(const QWidget* window)
{
  const cText* editor = TextWindows::Editor(window);
  return editor && editor->isReadOnly();
}

namespace TextWindows {
bool IsLibraryPath(const QString& path)
{
  return ComparePaths(GetFileExtension(path), QStringLiteral(".lbr")) == 0;
}
}  // namespace TextWindows

void NotifyFileChanged(const QString& path)
{
  NotifyFileChanged(cControlPanel::Existing(), path, QString(), false, false, false);
}

void NotifyFileChanged(cControlPanel* panel, const QString& path, const QString& secondPath, bool a, bool b, bool c)
{
  // The table of contents first, so that the tree shows the library's new contents.
  if (TextWindows::IsLibraryPath(path))
    LibraryFileChanged(path);
  TextWindows::Tell(0, path);
  if (panel)
    emit panel->UpdateTree(path, secondPath, a, b, c);
}

void NotifyFileSaved(cControlPanel* panel, const QString& path)
{
  Q_UNUSED(panel);
  if (!TextWindows::IsLibraryPath(path))
    return;
  LibraryFileChanged(path);
  // A managed copy saved here holds edits of this computer: its record says so, or a
  // newer copy of the installation's library cache, or the removal of the bundled
  // libraries, would take them.
  MarkManagedLibraryModified(path);
  if (auto* editor = qobject_cast<cEditorWindow*>(FindWindowForFile(path, false)))
    editor->UpdateTitle();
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
