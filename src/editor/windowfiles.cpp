/*
 * Finds windows by asking each entry of the shared window list, and keeps the recent files as
 * numbered settings in KelvoRc. The list functions all build their keys through
 * MakeRecentFilesKey, so they agree on where an entry lives. The menu holds no list of its own: it
 * reads the settings afresh at each opening and passes the chosen text on as a signal.
 */
#include "editor/windowfiles.h"

#include "editor/basewindow.h"

#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"

#include <QAction>

cBaseWindow* FindWindowForFile(const QString& nameOrExtension, bool textEditorOnly)
{
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if ((!textEditorOnly || window->inherits("cTextWindow")) && window->ShowsFile(nameOrExtension))
      return window;
  return nullptr;
}

QList<cBaseWindow*> FindWindowsForFile(const QString& fileName)
{
  QList<cBaseWindow*> found;
  for (cBaseWindow* window : cBaseWindow::GetWindowList())
    if (window->ShowsFile(fileName))
      found << window;
  return found;
}

QString MakeRecentFilesKey(const QString& extension)
{
  QString text = extension.toLower();
  if (text.isEmpty())
    text = QStringLiteral(".txt");
  // Only the letter after the dot is raised, so ".BRD" and ".brd" share one list; a lone "." has
  // no such letter.
  if (text.size() > 1)
    text[1] = text[1].toUpper();
  return QStringLiteral("Recent") + text + QStringLiteral(".%1");
}

QStringList ReadRecentFiles(const QString& extension)
{
  const QString key = MakeRecentFilesKey(extension);
  QStringList files;
  for (int i = 1; i <= 9; ++i) {
    const QString value = KelvoRc.GetString(key.arg(i));
    // The first empty slot ends the list, so a gap would hide the entries behind it.
    if (value.isEmpty())
      break;
    files << value;
  }
  return files;
}

void AddRecentFile(const QString& extension, const QString& path)
{
  if (cTempFolder::Instance().Contains(path))
    return;
  const QString key = MakeRecentFilesKey(extension);
  QString carried = path;
  // Each entry moves down one slot until an empty slot or the path's old place absorbs the shift:
  // adding B to A, B, C gives B, A, C. In a full list without the path, the ninth entry drops out.
  for (int i = 1; i <= 9; ++i) {
    const QString old = KelvoRc.GetString(key.arg(i));
    KelvoRc.Set(key.arg(i), carried);
    if (old.isEmpty() || ComparePaths(old, path) == 0)
      break;
    carried = old;
  }
  // The nested call cannot recurse further, since ".dsn" matches neither extension.
  const QString lower = extension.toLower();
  if (lower == QLatin1String(".brd") || lower == QLatin1String(".sch"))
    AddRecentFile(QStringLiteral(".dsn"), path);
  emit GetSettingsObserver()->RecentFilesChanged(lower);
}

void RemoveRecentFile(const QString& extension, const QString& path)
{
  const QString key = MakeRecentFilesKey(extension);
  int match = 0;
  for (int i = 1; i <= 9 && match == 0; ++i)
    if (KelvoRc.GetString(key.arg(i)) == path)
      match = i;
  if (match == 0)
    return;
  // Later entries move up until an empty one has moved, which empties the last.
  for (int i = match; i <= 9; ++i) {
    const QString next = i < 9 ? KelvoRc.GetString(key.arg(i + 1)) : QString();
    KelvoRc.Set(key.arg(i), next.isEmpty() ? QString() : next);
    if (next.isEmpty())
      break;
  }
}

unsigned& CloseCounter()
{
  static unsigned counter = 0;
  return counter;
}

cFileOpenRecentMenu::cFileOpenRecentMenu(const QString& title, QWidget* parent, const QString& extension,
                                         QObject* receiver)
    : QMenu(title, parent), extension(extension)
{
  connect(this, &QMenu::aboutToShow, this, &cFileOpenRecentMenu::Update);
  connect(this, &QMenu::triggered, this, &cFileOpenRecentMenu::OpenFile);
  if (receiver)
    connect(this, SIGNAL(OpenRecentFile(QString)), receiver, SLOT(OpenRecentFile(QString)));
}

void cFileOpenRecentMenu::Update()
{
  clear();
  const QStringList files = ReadRecentFiles(extension);
  for (const QString& file : files)
    addAction(file);
  // The placeholder is disabled so that it cannot be triggered and reach OpenFile as a file name.
  if (files.isEmpty())
    addAction(TR("empty"))->setEnabled(false);
}

void cFileOpenRecentMenu::OpenFile(QAction* action)
{
  emit OpenRecentFile(action->text());
}
