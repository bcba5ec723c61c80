#include "install_data.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

namespace {

QByteArray Contents(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The program run from the build finds every file of the installation's data beside
// its executable, with the contents the tree holds, and the tree's data folder holds
// nothing the build leaves out.
TEST(InstallLayout, TheBuildLaysEveryDataFileBesideTheExecutable)
{
  const QString source = InstallDataSource();
  QDirIterator files(source, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  int count = 0;
  while (files.hasNext()) {
    const QString path = files.next();
    const QString relative = QDir(source).relativeFilePath(path);
    const QString installed = InstalledPath(relative);
    ASSERT_TRUE(QFileInfo(installed).isFile()) << qPrintable(relative) << " is missing beside the executable";
    EXPECT_EQ(Contents(installed), Contents(path)) << qPrintable(relative);
    ++count;
  }
  EXPECT_GT(count, 0) << "no installation data in " << qPrintable(source);
}
