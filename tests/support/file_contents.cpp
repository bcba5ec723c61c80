/*
 * Reads and writes whole files through QFile, copies a folder by recursing down to those two
 * functions, and lists a tree as sorted relative paths.
 */
#include "file_contents.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

QByteArray ReadFileBytes(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteFileBytes(const QString& path, const QByteArray& data)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

bool CopyFileTree(const QString& source, const QString& target)
{
  if (!QFileInfo(source).isDir())
    return WriteFileBytes(target, ReadFileBytes(source));
  bool copied = QDir().mkpath(target);
  // The recursive call stands before "&& copied", so one failed entry still lets the others be
  // copied while the result stays false.
  for (const QString& entry : QDir(source).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
    copied = CopyFileTree(QDir(source).filePath(entry), QDir(target).filePath(entry)) && copied;
  return copied;
}

QStringList FilesBelow(const QString& folder)
{
  QStringList files;
  QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (walk.hasNext())
    files << QDir(folder).relativeFilePath(walk.next());
  // The walk gives no fixed order; sorting lets two lists be compared.
  files.sort();
  return files;
}
