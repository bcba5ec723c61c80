// The files a CAM run left in a folder tree, for the tests of the CAM window's runs.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

namespace CamRunTest {

// Every file below the folder, relative to it, sorted.
inline QStringList FilesBelow(const QString& folder)
{
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext())
    files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

}  // namespace CamRunTest
