#include "editor/windowfiles.h"

#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "legacyobserverhelper.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QMainWindow>
#include <QStatusBar>
#include <QVariant>
#include <QWidget>

namespace WindowFiles {

const char* const NoticeProperty = "kelvoReadOnlyNotice";

bool Shows(const QWidget* window, const QString& nameOrExtension)
{
  const QString shown = window->windowFilePath();
  if (shown.isEmpty())
    return false;
  if (nameOrExtension.startsWith(QLatin1Char('.')))
    return GetFileExtension(shown).compare(nameOrExtension, Qt::CaseInsensitive) == 0;
  return ComparePaths(shown, nameOrExtension) == 0;
}

bool IsTextWindow(const QWidget* window)
{
  return window->property("kelvoTextWindow").toBool();
}

}  // namespace WindowFiles

QWidget* FindWindowForFile(const QString& nameOrExtension, bool textEditorOnly)
{
  if (!qApp)
    return nullptr;
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows)
    if (qobject_cast<QMainWindow*>(window) && (!textEditorOnly || WindowFiles::IsTextWindow(window)) &&
        WindowFiles::Shows(window, nameOrExtension))
      return window;
  return nullptr;
}

QList<QWidget*> FindWindowsForFile(const QString& fileName)
{
  QList<QWidget*> found;
  if (!qApp)
    return found;
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows)
    if (qobject_cast<QMainWindow*>(window) && WindowFiles::Shows(window, fileName))
      found << window;
  return found;
}

void UpdateTitle(QWidget* window)
{
  if (!window || window->windowFilePath().isEmpty())
    return;
  const QString title = QDir::toNativeSeparators(window->windowFilePath());
  window->setWindowTitle(title);
  window->setWindowIconText(title);
}

void RefreshReadOnlyNotice(QWidget* window)
{
  if (!window)
    return;
  const QString notice = IsInProgramFolder(window->windowFilePath())
                           ? TR("Resources and example files are opened in read-only mode. Choose File->Save As… "
                                "to save changes to this document.")
                           : QString();
  window->setProperty(WindowFiles::NoticeProperty, notice);
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    if (notice.isEmpty())
      main->statusBar()->clearMessage();
    else
      main->statusBar()->showMessage(notice);
  }
}

QString GetReadOnlyNotice(const QWidget* window)
{
  return window ? window->property(WindowFiles::NoticeProperty).toString() : QString();
}

QString MakeRecentFilesKey(const QString& extension)
{
  QString text = extension.toLower();
  if (text.isEmpty())
    text = QStringLiteral(".txt");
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
  for (int i = 1; i <= 9; ++i) {
    const QString old = KelvoRc.GetString(key.arg(i));
    KelvoRc.Set(key.arg(i), carried);
    if (old.isEmpty() || ComparePaths(old, path) == 0)
      break;
    carried = old;
  }
  const QString lower = extension.toLower();
  if (lower == QLatin1String(".brd") || lower == QLatin1String(".sch"))
    AddRecentFile(QStringLiteral(".dsn"), path);
  emit GetSettingsObserver()->RecentFilesChanged(lower);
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
  if (files.isEmpty())
    addAction(TR("empty"))->setEnabled(false);
}

void cFileOpenRecentMenu::OpenFile(QAction* action)
{
  emit OpenRecentFile(action->text());
}
