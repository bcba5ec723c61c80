#include "dialogs/filedialog.h"

#include "editor/currentwindow.h"
#include "files.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace FileDialogState {
cFileDialogHook& Hook()
{
  static cFileDialogHook hook;
  return hook;
}
QString& CurrentFolder()
{
  static QString folder;
  return folder;
}
}  // namespace FileDialogState

cFileDialogHook SetFileDialogHook(cFileDialogHook hook)
{
  cFileDialogHook previous = FileDialogState::Hook();
  FileDialogState::Hook() = std::move(hook);
  return previous;
}

bool AskFileName(QString& name, const QString& caption, const QString* folderList, const QString& initialName,
                 QString* selectedFilter, int flags)
{
  // A folder the caller names comes first.
  QString folder = folderList ? ExpandPathVariables(folderList->section(QLatin1Char(';'), 0, 0)) : QString();
  if (folder.isEmpty())
    folder = FileDialogState::CurrentFolder();
  if (folder.isEmpty())
    folder = QDir::currentPath();
  const QString suggestion = ExpandPathVariables(name.isEmpty() ? initialName : name);
  const QString path = QDir(folder).absoluteFilePath(suggestion);
  const bool showDialog = (flags & afShowDialog) != 0;
  if (!showDialog && !HasWildcards(suggestion) && !QFileInfo(path).isDir()) {
    name = QDir::cleanPath(path);
    return true;
  }
  QString dialogFolder = path;
  QString pattern;
  if (!QFileInfo(path).isDir()) {
    dialogFolder = GetDirectoryPart(path);
    pattern = GetFileNamePart(path);
  }
  QString chosen;
  if (FileDialogState::Hook())
    chosen = FileDialogState::Hook()(caption, dialogFolder, pattern);
  else if (flags & afForWriting)
    chosen = QFileDialog::getSaveFileName(GetDialogParent(), caption, path, QString(), selectedFilter,
                                          (flags & afOwnOverwriteQuestion) ? QFileDialog::DontConfirmOverwrite
                                                                           : QFileDialog::Options());
  else
    chosen = QFileDialog::getOpenFileName(GetDialogParent(), caption, dialogFolder, pattern, selectedFilter);
  if (chosen.isEmpty()) {
    name = QString();
    return false;
  }
  FileDialogState::CurrentFolder() = GetDirectoryPart(chosen);
  name = chosen;
  return true;
}
