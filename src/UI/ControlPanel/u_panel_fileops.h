// The copy-and-move engine of the control panel's tree and the deletion of folders: the
// file operations of the tree's folder and file items go through these.
#pragma once

#include <QString>

class QWidget;

// One user command's copy or move, with its overwrite answers. Paths use "/".
class cFileOperation {
public:
  // ask: overwriting an existing entry is asked first.
  cFileOperation(QWidget* parent, bool ask);

  // Copies the file or folder to the target (a folder copy goes into the target folder
  // under its own name), or moves it into the target folder. True on success and when
  // the user declined an overwrite; false with the error set.
  bool Execute(const QString& source, const QString& target, bool move);
  bool Copy(const QString& source, const QString& target);
  bool Move(const QString& source, const QString& targetFolder);
  // True to overwrite the existing entry with the source.
  bool ConfirmOverwrite(const QString& source, const QString& existing);
  // Always false. Without a detail (null) the C library's last error is the detail.
  bool SetError(const QString& text, const QString& detail = QString());
  QString ErrorText() const;

  bool IsCancelled() const { return cancelled; }

private:
  bool CopyFolder(const QString& source, const QString& target);
  bool CopyFile(const QString& source, const QString& target);
  bool CopyLink(const QString& source, const QString& target);

  QWidget* parent = nullptr;
  bool nested = false;
  bool ask = false;
  bool yesToAll = false;
  bool cancelled = false;
  QString error;
};

// Deletes the folder with everything in it; a symbolic link inside is removed as a
// link, never followed. The open project's folder is refused with a question whether a
// surrounding deletion goes on. False when the user cancelled.
bool DeleteDirectoryTree(const QString& path);
// No entries at all, or a project folder that holds nothing but its "kelvo.epf".
bool IsEmptyOrEmptyProject(const QString& path);
