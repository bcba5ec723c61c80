// Which open window shows a file, the recent-file lists, and the counter of the passes that ask every window whether it may close.
#pragma once

#include <QList>
#include <QMenu>
#include <QString>
#include <QStringList>

class QAction;
class cBaseWindow;

// The first main window of the window list that shows the file, or with a name that
// starts with "." a file of that extension; with textEditorOnly only text windows
// count. Null when there is none.
cBaseWindow* FindWindowForFile(const QString& nameOrExtension, bool textEditorOnly);
QList<cBaseWindow*> FindWindowsForFile(const QString& fileName);

// The recent-file list of an extension: "Recent.Brd.1" is the newest board. At most 9
// entries; boards and schematics also go into the ".dsn" list.
QString MakeRecentFilesKey(const QString& extension);
void AddRecentFile(const QString& extension, const QString& path);
QStringList ReadRecentFiles(const QString& extension);
// Takes the entry out whose text is the path exactly; the later ones move up.
void RemoveRecentFile(const QString& extension, const QString& path);

// Raised before and after the pass that asks every window whether it may close, so
// it is odd during such a pass.
unsigned& CloseCounter();

// The "Open recent" submenu of one recent-file list; it fills itself when it opens and
// tells the receiver's slot OpenRecentFile(QString) the file chosen.
class cFileOpenRecentMenu : public QMenu {
  Q_OBJECT
public:
  cFileOpenRecentMenu(const QString& title, QWidget* parent, const QString& extension, QObject* receiver);
  void SetExtension(const QString& extension) { this->extension = extension; }
  const QString& GetExtension() const { return extension; }

signals:
  void OpenRecentFile(const QString& name);

public slots:
  void Update();
  void OpenFile(QAction* action);

private:
  QString extension;
};
