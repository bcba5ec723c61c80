// The ZIP packer of output folders: its archive, as unzip lists and tests it, holds
// every file of the folder tree under its path relative to the folder.
#include "cam_ui/processor/outputzipper.h"
#include "file_contents.h"
#include "process_runner.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace OutputZipperTest {

QString Unzip()
{
  const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
  EXPECT_FALSE(unzip.isEmpty()) << "unzip is missing: run scripts/install-deps.sh";
  return unzip;
}

// The entry names of the archive as "unzip -Z1" lists them, sorted.
QStringList Entries(const QString& archive)
{
  const cProcessResult listed = RunProcess(Unzip(), {QStringLiteral("-Z1"), archive});
  EXPECT_EQ(listed.exitCode, 0) << listed.standardError.constData();
  QStringList names = QString::fromUtf8(listed.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  names.sort();
  return names;
}

// The compression method of each entry, as "unzip -v" names it.
QStringList Methods(const QString& archive)
{
  const cProcessResult listed = RunProcess(Unzip(), {QStringLiteral("-v"), archive});
  QStringList methods;
  const QRegularExpression row(QStringLiteral("^\\s*\\d+\\s+([A-Za-z]+)(:\\w)?\\s+\\d+"));
  for (const QString& line : QString::fromUtf8(listed.standardOutput).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = row.match(line);
    if (match.hasMatch() && line.contains(QLatin1Char(':')))
      methods << match.captured(1);
  }
  return methods;
}

}  // namespace OutputZipperTest
using namespace OutputZipperTest;

TEST(OutputZipper, PacksTheFolderTreeUnderRelativeNamesAndAnewEachTime)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString source = work.filePath(QStringLiteral("CAMOutputs"));
  const QStringList files{"GerberFiles/copper_top.gbr", "GerberFiles/gerber_job.gbrjob", "DrillFiles/drill_1_16.xln",
                          "Assembly/deep/PnP_demo_front.txt", "readme.txt"};
  for (const QString& file : files) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(source + "/" + file).absolutePath()));
    // Repetitive text, as output files are, so that Deflate has something to do.
    ASSERT_TRUE(WriteFileBytes(source + "/" + file, QByteArray(4000, 'x') + file.toUtf8()));
  }
  const QString archive = work.filePath(QStringLiteral("out/CAM.zip"));
  ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("out"))));

  cOutputZipper zipper;
  zipper.SetSourceFolder(source);
  zipper.SetZipFilePath(archive);
  EXPECT_EQ(zipper.GetZipFilePath(), archive);
  ASSERT_TRUE(zipper.CreateArchive());
  QStringList expected = files;
  expected.sort();
  EXPECT_EQ(Entries(archive), expected);
  QStringList deflated;
  for (int i = 0; i < files.size(); ++i)
    deflated << QStringLiteral("Defl");
  EXPECT_EQ(Methods(archive), deflated);
  const cProcessResult tested = RunProcess(Unzip(), {QStringLiteral("-t"), archive});
  EXPECT_EQ(tested.exitCode, 0) << tested.standardOutput.constData();
  EXPECT_TRUE(tested.standardOutput.contains("No errors detected")) << tested.standardOutput.constData();

  // The second packing makes the archive anew: a file that went is not in it any more.
  ASSERT_TRUE(QFile::remove(source + "/readme.txt"));
  ASSERT_TRUE(WriteFileBytes(source + "/GerberFiles/profile.gbr", "profile"));
  ASSERT_TRUE(zipper.CreateArchive());
  expected.removeOne("readme.txt");
  expected << "GerberFiles/profile.gbr";
  expected.sort();
  EXPECT_EQ(Entries(archive), expected);
  const cProcessResult extracted =
      RunProcess(Unzip(), {QStringLiteral("-p"), archive, QStringLiteral("GerberFiles/profile.gbr")});
  EXPECT_EQ(extracted.standardOutput, QByteArray("profile"));
}

TEST(OutputZipper, AnArchiveThatCannotBeWrittenAnswersFalse)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("src")));
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("src/a.txt")), "a"));
  ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("plain")), "a file, not a folder"));
  const struct {
    const char* what;
    QString source;
    QString archive;
    bool packed;
  } cases[] = {
      {"good", work.filePath("src"), work.filePath("good.zip"), true},
      {"missing folder", work.filePath("src"), work.filePath("missing/x.zip"), false},
      {"below a file", work.filePath("src"), work.filePath("plain/x.zip"), false},
      {"archive is a folder", work.filePath("src"), work.filePath("src"), false},
      {"no source", work.filePath("none"), work.filePath("none.zip"), false},
  };
  for (const auto& c : cases) {
    cOutputZipper zipper;
    zipper.SetSourceFolder(c.source);
    zipper.SetZipFilePath(c.archive);
    EXPECT_EQ(zipper.CreateArchive(), c.packed) << c.what;
    EXPECT_EQ(QFileInfo(c.archive).isFile(), c.packed) << c.what;
    // A failed packing leaves nothing open that a second one would trip over.
    EXPECT_EQ(zipper.CreateArchive(), c.packed) << c.what;
  }
}

// An empty folder packs into an empty archive: the file is there for the caller to
// hand on, unzip finds its end record, and an earlier archive of that name is gone.
TEST(OutputZipper, AnEmptyFolderGivesAnEmptyArchive)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("empty/sub")));
  const QString archive = work.filePath(QStringLiteral("CAM.zip"));
  ASSERT_TRUE(WriteFileBytes(archive, "an earlier archive"));
  for (int round = 0; round < 2; ++round) {
    cOutputZipper zipper;
    zipper.SetSourceFolder(work.filePath(QStringLiteral("empty")));
    zipper.SetZipFilePath(archive);
    ASSERT_TRUE(zipper.CreateArchive()) << round;
    ASSERT_TRUE(QFileInfo(archive).isFile()) << round;
    // unzip's word for an archive without entries; exit code 1 is its warning.
    const cProcessResult listed = RunProcess(Unzip(), {QStringLiteral("-Z1"), archive});
    EXPECT_EQ(listed.exitCode, 1) << round;
    EXPECT_EQ(listed.standardOutput + listed.standardError, QByteArray("Empty zipfile.\n")) << round;
    const cProcessResult tested = RunProcess(Unzip(), {QStringLiteral("-t"), archive});
    const QByteArray said = tested.standardOutput + tested.standardError;
    EXPECT_TRUE(said.contains("zipfile is empty")) << said.constData();
    EXPECT_FALSE(said.contains("End-of-central-directory")) << said.constData();
    EXPECT_FALSE(said.contains("earlier")) << said.constData();
  }
}
