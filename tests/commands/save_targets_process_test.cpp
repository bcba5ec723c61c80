// WRITE from a -C run onto the names a file system makes tricky: another file whose
// name differs only in letter case, the drawing's own file through a linked folder,
// folders and names longer than a Windows path, a file size limit, and the locks the
// run takes. Each run is the built program on a copy of the CAM demonstration board.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"
#include "written_design_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace SaveTargetsTest {

const QString DemoBoard = QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd");

class SaveTargets : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(work.isValid() && home.isValid());
    // Folders are compared as the system names them.
    root = QDir(QFileInfo(work.path()).canonicalFilePath());
    board = ReadFileBytes(DemoBoard);
    ASSERT_FALSE(board.isEmpty());
  }
  QString Path(const QString& name) const { return root.filePath(name); }
  // Runs the commands on the file; settings holds the lines of a settings file given
  // with -U, empty for none.
  cProcessResult Run(const QString& commands, const QString& file, const QByteArray& input = QByteArray(),
                     const QByteArray& settings = QByteArray(), long long fileSizeLimit = -1)
  {
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.workingDirectory = root.path();
    options.input = input;
    options.fileSizeLimit = fileSizeLimit;
    QStringList arguments;
    if (!settings.isEmpty()) {
      const QString settingsFile = QDir(home.path()).filePath(QStringLiteral("user.rc"));
      EXPECT_TRUE(WriteFileBytes(settingsFile, settings));
      arguments << QStringLiteral("-U") << settingsFile;
    }
    arguments << QStringLiteral("-C") << commands << file;
    return commands_test::ExpectRunEnded(RunKelvo(arguments, options));
  }

  QTemporaryDir work;
  QTemporaryDir home;
  QDir root;
  QByteArray board;
};

const QByteArray Locking = "Option.FileLocking = \"1\"\n";

} // namespace SaveTargetsTest

using SaveTargetsTest::SaveTargets;

// b.brd and B.brd are two files where letter case counts: WRITE @B.brd from b.brd asks
// before it replaces the other, as for any name; the drawing's own file, named as it
// is, is written without a question.
TEST_F(SaveTargets, ANameThatDiffersOnlyInLetterCaseIsAnotherFileAndAsked)
{
  const QByteArray other = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/data/expnet/example.brd"));
  ASSERT_FALSE(other.isEmpty());
  const struct {
    const char* what;
    const char* target;
    QByteArray input;
    bool asked;
    bool written;
  } cases[] = {
      {"another letter case, no answer", "B.brd", QByteArray(), true, false},
      {"another letter case, answered yes", "B.brd", "y\n", true, true},
      {"another name", "c.brd", QByteArray(), true, false},
      {"its own name", "b.brd", QByteArray(), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"b.brd", "B.brd", "c.brd"})
      QFile::remove(Path(QLatin1String(name)));
    ASSERT_TRUE(WriteFileBytes(Path(QStringLiteral("b.brd")), board));
    const QString target = Path(QLatin1String(c.target));
    const bool own = QLatin1String(c.target) == QLatin1String("b.brd");
    if (!own)
      ASSERT_TRUE(WriteFileBytes(target, other));
    const cProcessResult run =
        Run(QStringLiteral("LAYER 221 q; WRITE @%1; QUIT").arg(target), Path(QStringLiteral("b.brd")), c.input);
    const QString said = SaidByRun(run);
    EXPECT_EQ(said.contains(QStringLiteral("%1 already exists.").arg(QDir::toNativeSeparators(target))), c.asked)
        << said.toStdString();
    const QByteArray written = ReadFileBytes(target);
    if (c.written) {
      EXPECT_EQ(run.exitCode, 0) << said.toStdString();
      EXPECT_TRUE(written.contains("<layer number=\"221\" name=\"q\"")) << said.toStdString();
      EXPECT_DESIGN_FILE_READS(target);
    } else {
      EXPECT_EQ(run.exitCode, 1) << said.toStdString();
      EXPECT_EQ(written, other);
    }
    if (!own)
      EXPECT_EQ(ReadFileBytes(Path(QStringLiteral("b.brd"))), board);
  }
}

// With locking on, a name that reaches the drawing's own file, through a linked folder,
// through a link to the file or as it is, shares the drawing's lock and saves as a
// plain WRITE: no question, no lock taken for another's, and none left behind.
TEST_F(SaveTargets, TheOwnFileThroughALinkedFolderSharesItsLockAndSavesAsAPlainWrite)
{
  ASSERT_TRUE(root.mkpath(QStringLiteral("real")));
  ASSERT_TRUE(QFile::link(QStringLiteral("real"), Path(QStringLiteral("dl"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("real/r.brd"), Path(QStringLiteral("lf.brd"))));
  const QString file = Path(QStringLiteral("real/r.brd"));
  for (const char* name : {"dl/r.brd", "lf.brd", "real/r.brd"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteFileBytes(file, board));
    const QString target = Path(QLatin1String(name));
    // An answer is there for a question that must not come.
    const cProcessResult run =
        Run(QStringLiteral("LAYER 204 e; WRITE @%1; QUIT").arg(target), file, "y\n", SaveTargetsTest::Locking);
    const QString said = SaidByRun(run);
    EXPECT_EQ(run.exitCode, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("already exists"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("is locked"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("not saved"))) << said.toStdString();
    EXPECT_TRUE(ReadFileBytes(file).contains("<layer number=\"204\" name=\"e\"")) << said.toStdString();
    EXPECT_DESIGN_FILE_READS(file);
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("dl"))).isSymLink());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("lf.brd"))).isSymLink());
    for (const QString& left : FilesBelow(root.path()))
      EXPECT_FALSE(left.endsWith(QLatin1String(".lck"))) << left.toStdString();
  }
}

// A run whose QUIT nobody confirms ends with its changes unsaved and removes the lock
// it made: the next run opens, changes and saves the board.
TEST_F(SaveTargets, ARunThatEndsUnsavedRemovesItsLock)
{
  const QString file = Path(QStringLiteral("r.brd"));
  ASSERT_TRUE(WriteFileBytes(file, board));
  const QString lock = Path(QStringLiteral(".r.brd.lck"));
  cProcessResult run = Run(QStringLiteral("LAYER 203 d; QUIT"), file, QByteArray(), SaveTargetsTest::Locking);
  QString said = SaidByRun(run);
  EXPECT_EQ(run.exitCode, 1) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("%1 not saved").arg(QDir::toNativeSeparators(file)))) << said.toStdString();
  EXPECT_FALSE(QFileInfo::exists(lock)) << said.toStdString();
  EXPECT_EQ(ReadFileBytes(file), board);

  run = Run(QStringLiteral("LAYER 205 f; WRITE; QUIT"), file, QByteArray(), SaveTargetsTest::Locking);
  said = SaidByRun(run);
  EXPECT_EQ(run.exitCode, 0) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("is locked"))) << said.toStdString();
  const QByteArray saved = ReadFileBytes(file);
  EXPECT_TRUE(saved.contains("<layer number=\"205\" name=\"f\"")) << said.toStdString();
  EXPECT_FALSE(saved.contains("<layer number=\"203\" name=\"d\""));
  EXPECT_DESIGN_FILE_READS(file);
  EXPECT_FALSE(QFileInfo::exists(lock));
}

// A save beyond the file size limit fails as on a full disk: the message names the
// file, the run ends with the drawing unsaved and exit code 1, the file keeps its bytes
// and no temporary file stays.
TEST_F(SaveTargets, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheFile)
{
  const QString file = Path(QStringLiteral("b.brd"));
  ASSERT_TRUE(WriteFileBytes(file, board));
  ASSERT_GT(board.size(), 8192);
  const cProcessResult run =
      Run(QStringLiteral("LAYER 220 z; WRITE; QUIT"), file, QByteArray(), QByteArray(), 8192);
  const QString said = SaidByRun(run);
  EXPECT_FALSE(run.crashed) << said.toStdString();
  EXPECT_EQ(run.exitCode, 1) << said.toStdString();
  EXPECT_TRUE(
      said.contains(QStringLiteral("Write error on file '%1' (disk full?)").arg(QDir::toNativeSeparators(file))))
      << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("%1 not saved").arg(QDir::toNativeSeparators(file)))) << said.toStdString();
  EXPECT_EQ(ReadFileBytes(file), board);
  EXPECT_EQ(FilesBelow(root.path()), QStringList{QStringLiteral("b.brd")});
}

// The limits of a path are the system's: a board in a folder whose path is far longer
// than 260 characters, and a board whose own name nearly fills a name of the system
// (its temporary file's name shortened to fit), are saved and read again.
TEST_F(SaveTargets, LongFoldersAndLongNamesAreSaved)
{
  QString deep;
  for (int i = 1; i <= 12; ++i)
    deep += QStringLiteral("folder_%1_abcdefghij/").arg(i, 2, 10, QLatin1Char('0'));
  ASSERT_TRUE(root.mkpath(deep));
  const QString inDeepFolder = Path(deep + QStringLiteral("b.brd"));
  ASSERT_GT(inDeepFolder.size(), 260);
  const QString longName = Path(QString(246, QLatin1Char('n')) + QStringLiteral(".brd"));
  for (const QString& file : {inDeepFolder, longName}) {
    SCOPED_TRACE(file.toStdString());
    ASSERT_TRUE(WriteFileBytes(file, board));
    const cProcessResult run = Run(QStringLiteral("LAYER 225 z; WRITE; QUIT"), file);
    const QString said = SaidByRun(run);
    EXPECT_EQ(run.exitCode, 0) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Invalid file name"))) << said.toStdString();
    EXPECT_TRUE(ReadFileBytes(file).contains("<layer number=\"225\" name=\"z\"")) << said.toStdString();
    EXPECT_DESIGN_FILE_READS(file);
    for (const QString& left : FilesBelow(root.path()))
      EXPECT_FALSE(left.endsWith(QLatin1String(".~~~"))) << left.toStdString();
  }
}
