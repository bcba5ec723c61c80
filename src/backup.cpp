#include "backup.h"

#include "files.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace BackupSeries {
int MaxLevel()
{
  return KelvoRc.GetInt(QStringLiteral("Option.MaxBackupLevel"), 9, true);
}

// A dangling link still holds its name, so it counts as there.
bool NameTaken(const QString& name)
{
  return QFileInfo(name).exists() || QFileInfo(name).isSymLink();
}
}  // namespace BackupSeries

QString GetBackupFileName(const QString& fileName, QChar c, int level)
{
  return ReplaceFileExtension(fileName, QStringLiteral(".%1#%2").arg(c).arg(level));
}

QString GetAutosaveFileName(const QString& fileName)
{
  return fileName.left(fileName.size() - 2) + QStringLiteral("##");
}

bool HasNewerAutosave(const QString& fileName)
{
  if (fileName.size() < 3)
    return false;
  const QFileInfo file(fileName);
  const QFileInfo autosave(GetAutosaveFileName(fileName));
  return file.isFile() && autosave.isFile() && autosave.lastModified() > file.lastModified();
}

QChar GetBackupSeriesLetter(const QString& fileName)
{
  const QString extension = GetFileExtension(fileName);
  return extension.size() > 1 ? extension[1] : QLatin1Char('#');
}

bool RotateBackups(const QString& fileName)
{
  const int maxLevel = BackupSeries::MaxLevel();
  // A level below 1 turns backups off like 0 does.
  if (maxLevel < 1 || !QFileInfo::exists(fileName))
    return true;
  const QChar c = GetBackupSeriesLetter(fileName);
  int level = 1;
  while (level <= maxLevel && BackupSeries::NameTaken(GetBackupFileName(fileName, c, level)))
    ++level;
  if (level > maxLevel) {
    level = maxLevel;
    if (!QFile::remove(GetBackupFileName(fileName, c, level)))
      return false;
  }
  // Only the run up to the first gap moves; older copies above the gap stay.
  for (; level >= 2; --level)
    if (!RenameFile(GetBackupFileName(fileName, c, level - 1), GetBackupFileName(fileName, c, level)))
      return false;
  return RenameFile(fileName, GetBackupFileName(fileName, c, 1));
}

bool CreateBackupCopy(const QString& fileName)
{
  if (RotateBackups(fileName))
    return true;
  return ShowMessage(mkError | mbOk | mbCancel, TR("Can't create backup copy of file %1").arg(fileName)) ==
         mbOk;
}

bool KeepBackupCopy(const QString& fileName)
{
  if (fileName.isEmpty())
    return false;
  // The copy's extension starts with the file's own series letter ("#" without an
  // extension), so the rotation files it in the file's series: board.brd is copied
  // to board.b##, x.c to x.c##, Makefile to Makefile.###.
  const QString copy =
      ReplaceFileExtension(fileName, QStringLiteral(".%1##").arg(GetBackupSeriesLetter(fileName)));
  return QFile::copy(fileName, copy) && RotateBackups(copy);
}

bool RestoreLatestBackup(const QString& fileName)
{
  if (fileName.isEmpty() || BackupSeries::NameTaken(fileName))
    return false;
  const QString latest = GetBackupFileName(fileName, GetBackupSeriesLetter(fileName), 1);
  return QFileInfo::exists(latest) && RenameFile(latest, fileName);
}
