/*
 * Exercises file writing, stream opening, temporary files and design locks against a real file
 * system, mostly in a temporary folder made afresh for the test. The save tests drive a cFile from
 * construction through Write to Close, then compare the target, the temporary name and the
 * folder's listing. Failures are forced by lowered process limits, occupied names or links, and
 * the texts they raise are collected by a cMessageAnswers object that has to exist before the
 * failing call. Limits, environment variables, settings, the working folder and the umask are
 * shared by the whole process, so they are changed for a stretch only and put back. The
 * temporary-file tests also share TempFileRegistry and a name counter that runs on from one open
 * to the next, so they compute expected names from the first name they get.
 */
#include "files.h"
#include "file_contents.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {
// Only the nine permission bits are kept. A missing file gives 0, and since stat follows links, a
// link gives the bits of the file it leads to.
unsigned FilesTestMode(const QString& path)
{
  struct stat info;
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0;
}

// Passes the bytes as items of size 1, so the item count is the byte count. Many tests ignore the
// result on purpose: a failed write is remembered by the cFile and comes out of Close.
bool WriteAll(cFile& file, const QByteArray& data)
{
  return file.Write(data.constData(), 1, size_t(data.size()));
}

// Lowers the file-size limit of this process, which also stops root: writes beyond it
// fail as on a full disk.
class cFileSizeLimit {
public:
  // Applies from construction until the end of the scope, to every file the process writes, so the
  // scope should hold little more than the write under test.
  explicit cFileSizeLimit(rlim_t bytes)
  {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going beyond the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored the write call fails with an error instead, which is what the test needs.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    // Only the soft limit goes down. The hard limit stays as saved, so the destructor may raise
    // the soft one again without privileges.
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~cFileSizeLimit()
  {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler comes back after the limit, so no write can meet the lowered limit with the
    // default action in force.
    std::signal(SIGXFSZ, previousHandler);
  }

private:
  rlimit saved;
  void (*previousHandler)(int);
};
// Lowers the limit of open descriptors to those open now, so that the next open
// fails with EMFILE, also for root.
class cOpenFileLimit {
public:
  cOpenFileLimit()
  {
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // dup gives the lowest free descriptor number, which is the one the next open would get. With
    // 0 to 4 in use it gives 5. Descriptor 0 has to be open for this.
    const int next = ::dup(0);
    ::close(next);
    rlimit lowered = saved;
    // The limit is one more than the highest number allowed, so a limit of 5 permits 0 to 4 and
    // the next open, which needs 5, fails. Descriptors already open keep working.
    lowered.rlim_cur = rlim_t(next);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~cOpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved); }

private:
  rlimit saved;
};
}  // namespace

// Going by the table, S or B leads to a temporary file only in a mode that begins with w: "wbB"
// does, while "Swb" and "rbWS" leave safeWrite off.
TEST(SafeWrite, ModeLettersChooseTheFileWritten)
{
  QTemporaryDir dir;
  const struct {
    const char* mode;
    bool throughTemp;
  } cases[] = {
      {"wtS", true}, {"wbOS", true}, {"wbB", true}, {"w+bS", true}, {"Swb", false}, {"wb", false}, {"rbWS", false},
  };
  // The extension gives way to eight hex digits and the temporary ending, so board.brd may become
  // board.0a1b2c3d.~~~.
  const QRegularExpression tempForm(QStringLiteral("^board\\.[0-9a-f]{8}\\.~~~$"));
  for (const auto& c : cases) {
    const QString target = dir.filePath(QStringLiteral("board.brd"));
    // Written anew in each round, because the round before may have replaced or truncated the
    // target.
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    cFile file(target, c.mode);
    ASSERT_NE(file.stream, nullptr) << c.mode;
    EXPECT_EQ(file.safeWrite, c.throughTemp) << c.mode;
    EXPECT_EQ(file.tempName.isEmpty(), !c.throughTemp) << c.mode;
    if (file.safeWrite) {
      // Its own file next to the target, named after it.
      EXPECT_EQ(GetDirectoryPart(file.tempName), dir.path()) << c.mode;
      EXPECT_TRUE(tempForm.match(GetFileNamePart(file.tempName)).hasMatch()) << file.tempName.toStdString();
      EXPECT_TRUE(QFileInfo::exists(file.tempName)) << c.mode;
      WriteAll(file, "new");
      EXPECT_EQ(ReadFileBytes(target), QByteArray("old")) << "replaced before the close: " << c.mode;
    }
    EXPECT_EQ(file.Close(), feNone) << c.mode;
    // Holds for both kinds of mode: after Close the temporary file has either become the target or
    // was never made.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.~~~")}, QDir::Files | QDir::Hidden).isEmpty())
        << c.mode;
    // The direct modes wrote nothing in this test, so there is no new content to compare for them.
    if (file.safeWrite) {
      EXPECT_EQ(ReadFileBytes(target), QByteArray("new")) << c.mode;
    }
  }
  // A name without extension keeps its whole name in front.
  cFile plain(dir.filePath(QStringLiteral("Makefile")), "wtS");
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Makefile\\.[0-9a-f]{8}\\.~~~$"))
                  .match(GetFileNamePart(plain.tempName))
                  .hasMatch())
      << plain.tempName.toStdString();
  EXPECT_EQ(plain.Close(), feNone);
  // Nothing was written to this one, yet its Close still puts an empty file under the target name.
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Makefile"))));
}

// Two of the three writers share a target and all share the base name "board", so neither the
// target nor the base name is enough to keep their temporary names apart.
TEST(SafeWrite, WritesNeverShareTheirTemporaryFileAndLeaveOthersAlone)
{
  QTemporaryDir dir;
  const QString board = dir.filePath(QStringLiteral("board.brd"));
  const QString schematic = dir.filePath(QStringLiteral("board.sch"));
  // What an earlier version left behind under the old fixed name is not this
  // program's to take or delete.
  const QString stale = dir.filePath(QStringLiteral("board.~~~"));
  ASSERT_TRUE(WriteFileBytes(stale, "stale"));
  cFile first(board, "wbOS"), second(schematic, "wbOS"), third(board, "wbOS");
  ASSERT_TRUE(first.stream && second.stream && third.stream);
  // A set drops duplicates, so a size of 4 proves that the three temporary names differ from one
  // another and from the stale name.
  EXPECT_EQ(QSet<QString>({first.tempName, second.tempName, third.tempName, stale}).size(), 4);
  WriteAll(first, "board one");
  WriteAll(second, "schematic");
  WriteAll(third, "board two");
  // The closes run in another order than the opens. After the first two the third writer is still
  // open with its own bytes, so the board must show "board one" until that writer closes.
  EXPECT_EQ(second.Close(), feNone);
  EXPECT_EQ(first.Close(), feNone);
  EXPECT_EQ(ReadFileBytes(board), QByteArray("board one"));
  // The last close wins, whole.
  EXPECT_EQ(third.Close(), feNone);
  EXPECT_EQ(ReadFileBytes(board), QByteArray("board two"));
  EXPECT_EQ(ReadFileBytes(schematic), QByteArray("schematic"));
  EXPECT_EQ(ReadFileBytes(stale), QByteArray("stale"));
  // The exact listing also shows that no backup was made: the mode has S but no B.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("board.brd"), QStringLiteral("board.sch"), QStringLiteral("board.~~~")}));
}

// Close has to notice that the file now under the temporary name is not the one its stream writes
// to. The name alone would not tell.
TEST(SafeWrite, ATemporaryFileThatLostItsNameReplacesNothing)
{
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("board.brd"));
  ASSERT_TRUE(WriteFileBytes(target, "previous version"));
  cMessageAnswers answers;
  cFile file(target, "wbOS");
  ASSERT_NE(file.stream, nullptr);
  WriteAll(file, "new version");
  // Another file takes the temporary name while this one is written: it is neither
  // renamed over the target nor deleted.
  const QString temp = file.tempName;
  // The removed file lives on through the open stream, so the file created next under the same
  // name is surely a different one on the disk.
  ASSERT_TRUE(QFile::remove(temp));
  ASSERT_TRUE(WriteFileBytes(temp, "someone else's"));
  // The foreign file keeps its name and content and the target keeps its old bytes; the new
  // version is given up, and the caller learns of it by feIo and the message.
  EXPECT_EQ(file.Close(), feIo);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("The temporary file '%1' was replaced while '%2' was written")
                                             .arg(temp, target)});
  EXPECT_EQ(ReadFileBytes(target), QByteArray("previous version"));
  EXPECT_EQ(ReadFileBytes(temp), QByteArray("someone else's"));
}

// The 3000 bytes exceed the limit of 1000, so the temporary file can't be completed and must not
// take the target's place.
TEST(SafeWrite, WriteErrorKeepsTheOldFile)
{
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("board.brd"));
  ASSERT_TRUE(WriteFileBytes(target, "previous version"));
  cMessageAnswers answers;
  {
    // The block ends before the files are read back, so the limit is lifted by then. The cFile,
    // declared later, is destroyed first, still under the limit.
    cFileSizeLimit limit(1000);
    cFile file(target, "wbOS");
    ASSERT_NE(file.stream, nullptr);
    // The result is not checked here: the stream may hold the bytes in its buffer, in which case
    // the failure appears only when Close flushes them.
    WriteAll(file, QByteArray(3000, 'x'));
    EXPECT_EQ(file.Close(), feWrite);
    EXPECT_EQ(file.Close(), feWrite) << "a second close returns the stored code";
  }
  // One text in all, although Close was called twice and the destructor ran after it.
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Write error on file '%1' (disk full?)").arg(target)});
  EXPECT_EQ(ReadFileBytes(target), QByteArray("previous version"));
  // Only the target is left, so the failed Close also deleted its temporary file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("board.brd")});
}

TEST(SafeWrite, UnopenableTemporaryFileKeepsTheOldFile)
{
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("board.brd"));
  ASSERT_TRUE(WriteFileBytes(target, "previous version"));
  cMessageAnswers answers;
  // Carried out of the block because the checks that follow read files and folders, which need
  // descriptors again.
  int error = feNone;
  {
    // No descriptor is left for the temporary file, not even for root.
    cOpenFileLimit limit;
    cFile file(target, "wbOS");
    EXPECT_EQ(file.stream, nullptr);
    // Close on a file that never opened gives the error of the failed open, so a caller who checks
    // only Close still learns of it.
    error = file.Close();
  }
  EXPECT_EQ(error, feIo);
  ASSERT_EQ(answers.Texts().size(), 1);
  // The message names the temporary file, not the target. Folder and system text are escaped since
  // they may hold characters special to a pattern, and both go in by one arg call, so a percent
  // sign in the path is not taken for a place marker.
  const QRegularExpression text(QStringLiteral("^Can't open '%1\\.[0-9a-f]{8}\\.~~~'\n\n%2$")
                                    .arg(QRegularExpression::escape(dir.filePath(QStringLiteral("board"))),
                                         QRegularExpression::escape(QString::fromLocal8Bit(std::strerror(EMFILE)))));
  EXPECT_TRUE(text.match(answers.Texts()[0]).hasMatch()) << answers.Texts()[0].toStdString();
  EXPECT_EQ(ReadFileBytes(target), QByteArray("previous version"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("board.brd")});
}

// The temporary file is written completely here and only the last step fails, so this covers the
// cleanup after a refused rename.
TEST(SafeWrite, FailedRenameLeavesTheTargetNameAsItWas)
{
  QTemporaryDir dir;
  // A non-empty directory under the target's name refuses the rename over it.
  const QString target = dir.filePath(QStringLiteral("board.brd"));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("board.brd/inner")));
  cMessageAnswers answers;
  cFile file(target, "wbS");
  ASSERT_NE(file.stream, nullptr);
  WriteAll(file, "data");
  const QString temp = file.tempName;
  EXPECT_EQ(file.Close(), feIo);
  // Renaming a file over a directory fails with EISDIR, and the message carries that number.
  EXPECT_EQ(answers.Texts(),
            QStringList{QStringLiteral("Can't rename '%1' to '%2'\nError code: %3").arg(temp, target).arg(EISDIR)});
  // Unlike a foreign file found under the temporary name, the writer's own temporary file is
  // deleted when it can't be used.
  EXPECT_FALSE(QFileInfo::exists(temp));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("board.brd/inner"))));
}

// A save through a symbolic link reaches the file it leads to: the temporary file and
// the backups lie in that file's folder, and the link stays a link that shows the new
// content; a chain that never ends is refused with the reason, and nothing changes.
TEST(SafeWrite, ASaveThroughALinkReachesTheFileItLeadsTo)
{
  // A null reached marks a save that must be refused. The existed flag decides whether a backup is
  // expected, as a dangling link has no old content to keep.
  struct tCase {
    const char* what;
    // Made in the case's folder: each pair is a link's name and what it holds.
    std::vector<std::pair<QString, QString>> links;
    const char* written;  // the name the save is given
    const char* reached;  // the file that gets the content; null when refused
    bool existed;         // whether that file held the old bytes before
  };
  const QString real = QStringLiteral("real/r.brd");
  const tCase cases[] = {
      {"a relative link", {{"l.brd", real}}, "l.brd", "real/r.brd", true},
      {"a link into another folder by its full name", {{"l.brd", QStringLiteral("@/real/r.brd")}}, "l.brd",
       "real/r.brd", true},
      {"a link in a folder, relative to that folder", {{"sub/l.brd", QStringLiteral("../real/r.brd")}},
       "sub/l.brd", "real/r.brd", true},
      {"a link to a link", {{"l.brd", QStringLiteral("m.brd")}, {"m.brd", real}}, "l.brd", "real/r.brd", true},
      {"a dangling link", {{"l.brd", QStringLiteral("real/new.brd")}}, "l.brd", "real/new.brd", false},
      {"a dangling link into no folder", {{"l.brd", QStringLiteral("gone/new.brd")}}, "l.brd", nullptr, false},
      {"links that lead round in a ring", {{"l.brd", QStringLiteral("m.brd")}, {"m.brd", QStringLiteral("l.brd")}},
       "l.brd", nullptr, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    ASSERT_TRUE(WriteFileBytes(dir.filePath(real), "old"));
    for (const auto& [link, destination] : c.links) {
      QString held = destination;
      // The folder's name is known only at run time, so the table writes it as '@' and it is
      // filled in here: "@/real/r.brd" becomes the full path in this case's folder.
      held.replace(QLatin1Char('@'), dir.path());
      // The text is stored in the link as it stands, whether or not something lies there. That
      // allows dangling links and rings, and a relative text counts from the folder of the link.
      ASSERT_EQ(::symlink(QFile::encodeName(held).constData(), QFile::encodeName(dir.filePath(link)).constData()),
                0);
    }
    const QString written = dir.filePath(QLatin1String(c.written));
    const QString heldBefore = QFile::symLinkTarget(written);
    cMessageAnswers answers;
    {
      // The letter B asks for the temporary file and the numbered backup at once, so one save
      // shows where both are placed.
      cFile file(written, "wbB");
      // In the refused cases there is no stream. Writing is left out and Close alone must report
      // the failure.
      if (file.stream)
        WriteAll(file, "new");
      EXPECT_EQ(file.Close(), c.reached ? feNone : feIo);
      if (c.reached) {
        // Both folders are compared in canonical form, because the same folder may be spelled
        // through different links. The temporary name can still be read after Close.
        EXPECT_EQ(QDir(GetDirectoryPart(file.tempName)).canonicalPath(),
                  QDir(GetDirectoryPart(dir.filePath(QLatin1String(c.reached)))).canonicalPath());
      }
    }
    // The link is still a link, leading where it led.
    EXPECT_TRUE(QFileInfo(written).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(written), heldBefore);
    for (const auto& link : c.links) {
      EXPECT_TRUE(QFileInfo(dir.filePath(link.first)).isSymLink()) << link.first.toStdString();
    }
    // No backup or temporary file beside the link.
    EXPECT_TRUE(QDir(GetDirectoryPart(written))
                    .entryList({QStringLiteral("*#*"), QStringLiteral("*.~~~")}, QDir::Files | QDir::System)
                    .isEmpty());
    if (c.reached) {
      EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join(QLatin1Char('\n')).toStdString();
      const QString reached = dir.filePath(QLatin1String(c.reached));
      EXPECT_FALSE(QFileInfo(reached).isSymLink());
      EXPECT_EQ(ReadFileBytes(reached), QByteArray("new"));
      // Reading by the link's name must give the same bytes; had the save replaced the link by a
      // file, the check on the reached file would fail instead.
      EXPECT_EQ(ReadFileBytes(written), QByteArray("new"));
      // The backup of the old content lies beside the file it belongs to.
      EXPECT_EQ(QFileInfo::exists(ReplaceFileExtension(reached, QStringLiteral(".b#1"))), c.existed);
      if (c.existed) {
        // For real/r.brd the backup is real/r.b#1, which must hold the bytes from before the save.
        EXPECT_EQ(ReadFileBytes(ReplaceFileExtension(reached, QStringLiteral(".b#1"))), QByteArray("old"));
      }
    } else {
      // A refused save raises a single message, at the open; the Close after it adds none.
      ASSERT_EQ(answers.Texts().size(), 1);
      EXPECT_TRUE(answers.Texts().front().startsWith(QStringLiteral("Can't open '"))) << answers.Texts().front().toStdString();
      EXPECT_EQ(ReadFileBytes(dir.filePath(real)), QByteArray("old"));
    }
    // Checked for refused saves too: they must leave no temporary file in the folder of the real
    // one either.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("real"))).entryList({QStringLiteral("*.~~~")}, QDir::Files).isEmpty());
  }
}

// The result is the bits common to the target and the request: 0644 with 0600 gives 0600, and 0640
// with 0666 gives 0640. The umask takes no part when the target exists, as 0664 has to stay 0664.
TEST(SafeWrite, TheWrittenFileKeepsTheTargetsBitsWithinThoseAskedFor)
{
  const struct {
    unsigned target;  // 0: no target yet
    unsigned asked;
    unsigned result;
  } cases[] = {
      {0644, 0600, 0600},  // a settings file may hold a password
      {0640, 0666, 0640},  // a design file shared with the group stays so
      {0664, 0666, 0664},
      {0600, 0666, 0600},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("kelvorc"));
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ::chmod(QFile::encodeName(target).constData(), c.target);
    cFile file(target, "wtS", c.asked);
    ASSERT_NE(file.stream, nullptr);
    // Checked before the write, so the content is at no moment readable by others, even where the
    // finished file will be, as with 0640.
    EXPECT_EQ(FilesTestMode(file.tempName), 0600u) << "only the user reads it while it is written";
    WriteAll(file, "secret");
    EXPECT_EQ(file.Close(), feNone);
    EXPECT_EQ(FilesTestMode(target), c.result) << std::oct << c.target << " " << c.asked;
    EXPECT_EQ(ReadFileBytes(target), QByteArray("secret"));
  }
  // A new file gets the bits asked for, less the umask.
  QTemporaryDir dir;
  // The umask belongs to the process, so it is fixed at 022 for a known result and put back below.
  // 0666 without 022 gives 0644.
  const mode_t mask = ::umask(022);
  cFile file(dir.filePath(QStringLiteral("new.brd")), "wbS", 0666);
  ASSERT_NE(file.stream, nullptr);
  // Closed while the mask still applies, so the result is the same whether the bits are set at the
  // open or at the close.
  EXPECT_EQ(file.Close(), feNone);
  ::umask(mask);
  EXPECT_EQ(FilesTestMode(dir.filePath(QStringLiteral("new.brd"))), 0644u);
}

// The letter D puts the file on a list for deletion. Closing it does not delete it;
// PurgeDeleteAtExitList does.
TEST(FileAccess, DeleteAtExitListAndSizes)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("report.txt"));
  {
    cFile file(name, "wbD");
    ASSERT_NE(file.stream, nullptr);
    EXPECT_TRUE(WriteAll(file, "12345"));
    // The size is that of the file on the disk, without what the stream still buffers: 0 before
    // the flush and 5 after it.
    EXPECT_EQ(GetStreamSize(file.stream), 0) << "still buffered";
    std::fflush(file.stream);
    EXPECT_EQ(GetStreamSize(file.stream), 5);
  }
  EXPECT_EQ(GetFileSize(name), 5);
  // Five seconds of tolerance cover a slow run and coarse file times.
  EXPECT_NEAR(double(GetFileTime(name)), double(QDateTime::currentSecsSinceEpoch()), 5.0);
  // A missing file has size -1, which keeps it apart from an empty one, while its time is 0.
  EXPECT_EQ(GetFileSize(dir.filePath(QStringLiteral("none"))), -1);
  EXPECT_EQ(GetFileTime(dir.filePath(QStringLiteral("none"))), 0u);
  PurgeDeleteAtExitList();
  EXPECT_FALSE(QFileInfo::exists(name));
}

TEST(FileAccess, ReadWriteSeekAndOverwrite)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("data.bin"));
  {
    // The block closes the file before it is opened again below, so the 1500 bytes have reached
    // the disk by then.
    cFile file(name, "w+b");
    ASSERT_NE(file.stream, nullptr);
    EXPECT_TRUE(WriteAll(file, QByteArray(1500, 'a')));
    // A stream open for update needs a seek or flush between writing and reading. It also puts the
    // position within the bytes just written.
    EXPECT_TRUE(file.Seek(10, SEEK_SET));
    char buffer[4];
    EXPECT_TRUE(file.Read(buffer, 1, 4));
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("aaaa"));
    // 99 items of size 0 need no bytes, so the call succeeds and the buffer of 4 is not overrun.
    EXPECT_TRUE(file.Read(buffer, 0, 99)) << "items of size 0 are always read";
    EXPECT_TRUE(file.Seek(0, SEEK_END));
    cMessageAnswers answers;
    // At the end of the file no byte can be had, so the read fails and stores feRead, which Close
    // returns later.
    EXPECT_FALSE(file.Read(buffer, 1, 1));
    EXPECT_EQ(file.error, feRead);
    file.SetError(feWrite);
    EXPECT_EQ(file.error, feRead) << "the first error stays";
    EXPECT_EQ(file.Close(), feRead);
    // One message for the failed read; neither the later SetError nor Close adds another.
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Read error on file '%1'").arg(name)});
  }
  std::FILE* stream = OpenStream(name, "r+b");
  ASSERT_NE(stream, nullptr);
  // The first 1000 bytes are overwritten with the value 1 and the length stays: of 1500 bytes the
  // last 500 keep their 'a'.
  OverwriteStreamStart(stream);
  std::fclose(stream);
  const QByteArray data = ReadFileBytes(name);
  EXPECT_EQ(data.left(1000), QByteArray(1000, '\x01'));
  EXPECT_EQ(data.mid(1000), QByteArray(500, 'a'));
}

TEST(FileAccess, TextThroughTheStream)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("t.txt"));
  {
    cFile file(name, "wt");
    EXPECT_TRUE(file.WriteText(QStringLiteral("gr\u00fc\u00df\n\u20ac")));
  }
  // Text goes out as UTF-8, two bytes each for the umlaut and the sharp s and three for the euro
  // sign, and the line end stays a single byte.
  EXPECT_EQ(ReadFileBytes(name), QByteArray("gr\xc3\xbc\xc3\x9f\n\xe2\x82\xac"));
  cFile file(name, "rt");
  EXPECT_EQ(file.ReadText(), QStringLiteral("gr\u00fc\u00df\n\u20ac"));
  cMessageAnswers answers;
  cFile missing(dir.filePath(QStringLiteral("missing.txt")), "rt");
  EXPECT_EQ(missing.stream, nullptr);
  // Without a stream, reading gives an empty text and writing gives false. Neither raises a
  // message, so the one from the failed open is the only one.
  EXPECT_EQ(missing.ReadText(), QString());
  EXPECT_FALSE(missing.WriteText(QStringLiteral("x")));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't open '%1'\n\n%2")
                                             .arg(dir.filePath(QStringLiteral("missing.txt")),
                                                  QString::fromLocal8Bit(std::strerror(ENOENT)))});
}

TEST(FileAccess, ReadTextLineDecodesMixedBytes)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("lines.txt"));
  // The input mixes a line end with and without carriage return, an empty line, valid UTF-8, a
  // lone Latin-1 byte, a UTF-8 sequence cut short by the line end, and a last line without an end.
  ASSERT_TRUE(WriteFileBytes(name, "plain\r\n\n\xc3\xa4 and \xe4\r\ncut \xc3\nlast"));
  std::FILE* stream = OpenStream(name, "rb");
  ASSERT_NE(stream, nullptr);
  // Bytes that form no valid UTF-8 are read as Latin-1 one by one: within one line c3 a4 and the
  // lone e4 both become the same letter, and the cut c3 becomes U+00C3.
  const QString expected[] = {QStringLiteral("plain"), QStringLiteral(""), QStringLiteral("\u00e4 and \u00e4"),
                              QStringLiteral("cut \u00c3"), QStringLiteral("last")};
  for (const QString& line : expected) {
    const QString read = ReadTextLine(stream);
    EXPECT_EQ(read, line);
    // An empty line is empty but not null. Null is kept for the end of the file, so a reading loop
    // has to test isNull, not isEmpty.
    EXPECT_FALSE(read.isNull());
  }
  EXPECT_TRUE(ReadTextLine(stream).isNull());
  std::fclose(stream);
}

// Both opens happen in one process, so a held stream has to conflict with another stream of the
// same process too. An open without a sharing letter is not held back: "rb" succeeds beside "wbO".
TEST(FileAccess, SharingLettersRefuseOtherOpensWithoutDamage)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("design.brd"));
  ASSERT_TRUE(WriteFileBytes(name, "content"));
  const struct {
    const char *held, *other;
    bool allowed;
  } cases[] = {
      {"rbO", "wbOF", false}, {"rbO", "rbW", false}, {"rbW", "rbW", true},
      {"rbW", "r+bWF", false}, {"wbO", "rb", true},   {"rbR", "rbW", false},
  };
  for (const auto& c : cases) {
    std::FILE* held = OpenStream(name, c.held);
    ASSERT_NE(held, nullptr) << c.held;
    cMessageAnswers answers;
    // Prepared for the modes with F, which ask whether to retry after a refusal. The No ends the
    // attempts, so the open returns null.
    answers.Answer(mbNo);
    std::FILE* other = OpenStream(name, c.other);
    EXPECT_EQ(other != nullptr, c.allowed) << c.held << " then " << c.other;
    if (!c.allowed && QByteArray(c.other).contains('F')) {
      EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't open %1\n\nRetry?").arg(name)});
    } else {
      EXPECT_TRUE(answers.Texts().isEmpty());
    }
    if (other)
      std::fclose(other);
    std::fclose(held);
    // A held mode that starts with w has itself emptied the file, so the content is put back for
    // the check and the next round.
    if (QByteArray(c.held).startsWith('w')) {
      ASSERT_TRUE(WriteFileBytes(name, "content"));
    }
    // Matters most for "rbO" then "wbOF": the refused open is one for writing, so the file may be
    // emptied only once the sharing is granted.
    EXPECT_EQ(ReadFileBytes(name), QByteArray("content")) << "a refused open truncated the file";
  }
  // Retrying after the other side closed succeeds.
  std::FILE* held = OpenStream(name, "rbO");
  cMessageAnswers answers;
  answers.Answer(mbYes);
  answers.Answer(mbNo);
  std::fclose(held);
  std::FILE* reopened = OpenStream(name, "rbWF");
  EXPECT_NE(reopened, nullptr);
  EXPECT_TRUE(answers.Texts().isEmpty());
  if (reopened)
    std::fclose(reopened);
}

TEST(TemporaryFiles, StayUntilClosedAndNeverFollowLinks)
{
  QTemporaryDir tmp;
  // Temporary files go to the folder TMP names, so the test can predict and inspect their names.
  cScopedEnvironment tmpVariable("TMP", tmp.path());

  // An empty name asks for a temporary file, and the mode is then of no account: even "ignored"
  // yields an open stream.
  std::FILE* first = OpenFile(QString(), "ignored");
  ASSERT_NE(first, nullptr);
  const QString firstName = TempFileRegistry.FindName(first);
  // The name is 'e', the process id in at least four hex digits, and a counter in three: process
  // 4660 with counter 0A5 gives e12340A5.tmp. The counter is captured to predict the names that
  // follow.
  const QRegularExpression pattern(QStringLiteral("^%1/e%2([0-9A-F]{3})\\.tmp$")
                                       .arg(QRegularExpression::escape(tmp.path()))
                                       .arg(QString::asprintf("%04X", unsigned(::getpid()))));
  const QRegularExpressionMatch match = pattern.match(firstName);
  ASSERT_TRUE(match.hasMatch()) << firstName.toStdString();
  // On disk while open, for the user alone.
  EXPECT_TRUE(QFileInfo::exists(firstName));
  EXPECT_EQ(FilesTestMode(firstName), 0600u);
  EXPECT_TRUE(TempFileRegistry.Contains(firstName));

  // A link planted at the next name is skipped, and what it points to stays untouched.
  const unsigned counter = match.captured(1).toUInt(nullptr, 16);
  // Masked to twelve bits, as the counter goes from FFF back to 000.
  const QString planted = tmp.filePath(QString::asprintf("e%04X%03X.tmp", unsigned(::getpid()), (counter + 1) & 0xFFF));
  const QString victim = tmp.filePath(QStringLiteral("victim"));
  ASSERT_TRUE(WriteFileBytes(victim, "keep"));
  ASSERT_TRUE(QFile::link(victim, planted));
  std::FILE* second = OpenFile(QString(), "w+b");
  ASSERT_NE(second, nullptr);
  const QString secondName = TempFileRegistry.FindName(second);
  // Two steps beyond the first name, which shows that the name with the planted link was tried and
  // passed over.
  EXPECT_EQ(secondName,
            tmp.filePath(QString::asprintf("e%04X%03X.tmp", unsigned(::getpid()), (counter + 2) & 0xFFF)));
  std::fputs("scratch", second);
  // Flushed so that the bytes are on the disk; if the stream led through the link, they would now
  // show in the victim.
  std::fflush(second);
  EXPECT_EQ(ReadFileBytes(victim), QByteArray("keep"));

  // Closing by CloseTrackedFile deletes the file and takes its entry out of the registry as well.
  EXPECT_EQ(CloseTrackedFile(first), 0);
  EXPECT_FALSE(QFileInfo::exists(firstName));
  EXPECT_FALSE(TempFileRegistry.Contains(firstName));
  EXPECT_EQ(TempFileRegistry.FindName(first), QString());
  // A cFile without a name is a temporary file too, gone with its close.
  {
    cFile scratch(QString(), "w+b");
    ASSERT_NE(scratch.stream, nullptr);
    // Asked before the close, because the registry no longer knows the stream afterwards.
    const QString scratchName = TempFileRegistry.FindName(scratch.stream);
    EXPECT_TRUE(QFileInfo::exists(scratchName));
    EXPECT_EQ(scratch.Close(), feNone);
    EXPECT_FALSE(QFileInfo::exists(scratchName));
  }
  CloseTrackedFile(second);
  EXPECT_FALSE(QFileInfo::exists(secondName));
}

TEST(TemporaryFiles, CounterWrapsAndSkipsRegisteredNames)
{
  QTemporaryDir tmp;
  cScopedEnvironment tmpVariable("TMP", tmp.path());
  // Takes the counter back out of a name: the last seven characters are like "0A5.tmp", and the
  // first three of them are the hex digits.
  const auto counterOf = [](std::FILE* stream) {
    const QString name = TempFileRegistry.FindName(stream);
    return name.mid(name.length() - 7, 3).toUInt(nullptr, 16);
  };
  const auto nameFor = [&tmp](unsigned counter) {
    return tmp.filePath(QString::asprintf("e%04X%03X.tmp", unsigned(::getpid()), counter & 0xFFF));
  };
  // A name that another open stream holds in the registry is passed over.
  std::FILE* first = OpenFile(QString(), "w+b");
  ASSERT_NE(first, nullptr);
  const unsigned start = counterOf(first);
  // Any open stream can hold a registry entry. No file of the next name exists on the disk, so
  // only the entry can make the name be skipped.
  std::FILE* holder = std::fopen("/dev/null", "rb");
  ASSERT_TRUE(TempFileRegistry.Add(holder, nameFor(start + 1)));
  std::FILE* second = OpenFile(QString(), "w+b");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(counterOf(second), (start + 2) & 0xFFF);
  // The entry goes before the stream is closed, so the registry does not keep a closed stream. A
  // plain fclose follows, since the entry is already gone.
  TempFileRegistry.Remove(holder);
  std::fclose(holder);
  CloseTrackedFile(second);

  // A full turn of the counter: it wraps from FFF to 000, and passes over the name of
  // the first file, which is still open.
  unsigned previous = (start + 2) & 0xFFF;
  bool wrapped = false;
  // 4096 rounds with 4095 free names: from start + 3 up to the name before start, then start + 1
  // to start + 3.
  for (int i = 0; i < 0x1000; ++i) {
    std::FILE* next = OpenFile(QString(), "w+b");
    ASSERT_NE(next, nullptr);
    const unsigned counter = counterOf(next);
    // Closed in the same round, which frees the name and the descriptor; otherwise the loop would
    // run out of descriptors or names.
    CloseTrackedFile(next);
    const unsigned expected = (previous + 1) & 0xFFF;
    // If the first file holds 0A5, the round that would reach 0A5 must get 0A6; the other rounds
    // get the next number.
    ASSERT_EQ(counter, expected == start ? (expected + 1) & 0xFFF : expected);
    wrapped = wrapped || counter == 0;
    previous = counter;
  }
  EXPECT_TRUE(wrapped);
  CloseTrackedFile(first);
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST(TemporaryFiles, UnusableFolderIsReportedOnceAndTheWorkingFolderUsed)
{
  QTemporaryDir work;
  // The files of this test land in the working folder, so it is moved to a temporary one that is
  // removed afterwards.
  cScopedWorkingFolder inWork(work.path());
  const QString missing = work.filePath(QStringLiteral("no-such-folder"));
  cScopedEnvironment tmpVariable("TMP", missing);
  cMessageAnswers answers;
  std::FILE* a = OpenFile(QString(), "w+b");
  std::FILE* b = OpenFile(QString(), "w+b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Two files were opened but the unusable folder is reported once, and both opens still succeed.
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Can't access TMP-path \"%1\"").arg(missing)});
  // In the working folder the names have no folder part, so they lead to the files only as long as
  // the working folder stays the same.
  EXPECT_FALSE(TempFileRegistry.FindName(a).contains(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo::exists(work.filePath(TempFileRegistry.FindName(a))));
  // Closed before the end of the scope puts the old working folder back, because deletion goes by
  // the relative name.
  CloseTrackedFile(a);
  CloseTrackedFile(b);
}

// A lock belongs to one cLockFile object, not to the process: a second object for the same design
// is refused even here, where both live in one program.
TEST(LockFiles, SecondLockOfADesignIsRefusedWithOwnerHostAndTime)
{
  QTemporaryDir dir;
  cScopedSetting locking("Option.FileLocking", "1");
  const QString design = dir.filePath(QStringLiteral("board.brd"));
  const QString lockPath = dir.filePath(QStringLiteral(".board.brd.lck"));
  ASSERT_TRUE(WriteFileBytes(design, "<kelvo/>"));
  {
    cLockFile mine(design);
    int status = -1;
    QString message;
    EXPECT_TRUE(mine.Lock(status, message));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(message, QString());
    EXPECT_TRUE(mine.IsCreated());
    EXPECT_TRUE(mine.WasAttempted());
    ASSERT_TRUE(QFileInfo::exists(lockPath));
    const QList<QByteArray> lines = ReadFileBytes(lockPath).split('\n');
    // Three lines, each with its line end, split into four parts of which the last is empty: user,
    // host, time and nothing.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], qgetenv("USER").isEmpty() ? qgetenv("USERNAME") : qgetenv("USER"));
    EXPECT_EQ(QString::fromUtf8(lines[1]), QSysInfo::machineHostName());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\\.\\d\\d$"))
                    .match(QString::fromUtf8(lines[2]))
                    .hasMatch())
        << lines[2].constData();
    EXPECT_TRUE(lines[3].isEmpty());
    // The object's own lock file does not count as another's.
    EXPECT_FALSE(mine.IsLockedByOther());

    cLockFile other(design);
    // Lock appends its text to the message, so a caller can gather several; the prefix must still
    // be in front.
    message = QStringLiteral("Prefix: ");
    EXPECT_FALSE(other.Lock(status, message));
    EXPECT_EQ(status, 1);
    // Without a user name in the environment the file system names the owner.
    const QString owner = lines[0].isEmpty() ? QFileInfo(lockPath).owner() : QString::fromUtf8(lines[0]);
    EXPECT_EQ(message, QStringLiteral("Prefix: '%1' is locked on host '%2' from owner '%3' at %4.\n")
                           .arg(design, QString::fromUtf8(lines[1]), owner, QString::fromUtf8(lines[2])));
    QString asked;
    EXPECT_TRUE(other.IsLockedByOther(&asked));
    // Skips the eight characters of "Prefix: "; what remains must be the text IsLockedByOther
    // gives on its own.
    EXPECT_EQ(asked, message.mid(8));
    EXPECT_FALSE(other.IsCreated());
  }
  EXPECT_FALSE(QFileInfo::exists(lockPath)) << "the lock goes with its owner";
}

TEST(LockFiles, ForeignLocksWithLockingOffAndBreakingThem)
{
  QTemporaryDir dir;
  const QString design = dir.filePath(QStringLiteral("amp.sch"));
  const QString lockPath = dir.filePath(QStringLiteral(".amp.sch.lck"));
  // Three empty lines: the lock file exists but tells nothing, which leads to the message without
  // details.
  ASSERT_TRUE(WriteFileBytes(lockPath, "\n\n\n"));
  cScopedSetting locking("Option.FileLocking", "0");
  cLockFile lock(design);
  int status = -1;
  QString message;
  // With locking off the program makes no lock files of its own, but it still respects one that is
  // there.
  EXPECT_FALSE(lock.Lock(status, message));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(lock.WasAttempted());
  EXPECT_EQ(message, QStringLiteral("'%1' is locked. No details available.\n").arg(design));

  // Once the host is known, the missing owner and time are filled in from the file itself: its
  // owner and its last change.
  ASSERT_TRUE(WriteFileBytes(lockPath, "\nhost7\n\n"));
  QString owner, host, time;
  EXPECT_TRUE(lock.ReadInfo(owner, host, time));
  EXPECT_EQ(host, QStringLiteral("host7"));
  EXPECT_EQ(owner, QFileInfo(lockPath).owner()) << "an empty owner comes from the file system";
  EXPECT_EQ(time, QFileInfo(lockPath).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm.ss")));

  QString error;
  EXPECT_TRUE(lock.BreakLock(error));
  EXPECT_TRUE(error.isEmpty());
  // Breaking the lock also resets the attempt, so the same object can lock again as if new.
  EXPECT_FALSE(lock.WasAttempted());
  EXPECT_FALSE(QFileInfo::exists(lockPath));
  EXPECT_FALSE(lock.IsLockedByOther());
  EXPECT_TRUE(lock.Lock(status, message));
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(QFileInfo::exists(lockPath)) << "no lock file while locking is off";
}

// Status 3 is a failure to create the lock file, as distinct from 1, where another holds the lock.
TEST(LockFiles, FailuresToCreateTheLockAreReported)
{
  QTemporaryDir dir;
  cScopedSetting locking("Option.FileLocking", "1");
  // The lock file's name is longer than any name the file system accepts.
  const QString design = dir.filePath(QString(252, QLatin1Char('d')));
  // The lock's name adds a dot in front and ".lck" behind, so 252 characters become 257, beyond
  // the usual limit of 255, while the design's own name would fit.
  cLockFile lock(design);
  int status = -1;
  QString message;
  EXPECT_FALSE(lock.Lock(status, message));
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(message.startsWith(QStringLiteral("<center>Locking of '%1' failed.<br>").arg(design)));
  EXPECT_TRUE(message.endsWith(QStringLiteral("</center>")));
  // Longer than the frame alone, so a reason stands between the opening text and the closing tag.
  // Its wording is left open.
  EXPECT_GT(message.length(), QStringLiteral("<center>Locking of '%1' failed.<br></center>").arg(design).length());
  // The texts can be asked for by status, so the one for missing permission is checked without
  // provoking that failure. Status 0 has no text.
  EXPECT_EQ(lock.GetMessage(2), QStringLiteral("<center>No permission to create lock for '%1'.</center>").arg(design));
  EXPECT_EQ(lock.GetMessage(0), QString());

  // A design in a folder that does not exist is not locked at all.
  cLockFile nowhere(dir.filePath(QStringLiteral("missing/board.brd")));
  // Cleared because Lock adds to what the text already holds.
  message.clear();
  EXPECT_TRUE(nowhere.Lock(status, message));
  EXPECT_EQ(status, 0);
  // Lock returns true with status 0 here although no lock exists; WasAttempted tells this apart
  // from a lock that was taken.
  EXPECT_FALSE(nowhere.WasAttempted());
}

// A save through a link replaces the file the link leads to, so that file carries the
// lock: whoever opens it by its own name or by another link sees the lock.
TEST(LockFiles, ALinkIsLockedBesideTheFileItLeadsTo)
{
  struct tCase {
    const char* what;
    std::vector<std::pair<QString, QString>> links;  // link, what it holds ('@' the folder)
    const char* opened;                               // the name the design is opened by
    const char* reached;                              // the file a save replaces
  };
  const QString real = QStringLiteral("real/r.brd");
  const tCase cases[] = {
      {"a relative link", {{"l.brd", real}}, "l.brd", "real/r.brd"},
      {"a link into another folder by its full name", {{"l.brd", QStringLiteral("@/real/r.brd")}}, "l.brd",
       "real/r.brd"},
      {"a link in a folder, relative to that folder", {{"sub/l.brd", QStringLiteral("../real/r.brd")}}, "sub/l.brd",
       "real/r.brd"},
      {"a link to a link", {{"l.brd", QStringLiteral("sub/m.brd")}, {"sub/m.brd", QStringLiteral("../") + real}},
       "l.brd", "real/r.brd"},
      {"a dangling link", {{"l.brd", QStringLiteral("real/new.brd")}}, "l.brd", "real/new.brd"},
  };
  // Declared outside the loop, so locking stays on for all cases and until the last lock object is
  // gone.
  cScopedSetting locking("Option.FileLocking", "1");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    ASSERT_TRUE(WriteFileBytes(dir.filePath(real), "<kelvo/>"));
    for (const auto& [link, destination] : c.links) {
      QString held = destination;
      held.replace(QLatin1Char('@'), dir.path());
      ASSERT_EQ(::symlink(QFile::encodeName(held).constData(), QFile::encodeName(dir.filePath(link)).constData()),
                0);
    }
    const QString opened = dir.filePath(QLatin1String(c.opened));
    const QString reached = dir.filePath(QLatin1String(c.reached));
    // The expected name comes from the file reached, not the one opened: for real/r.brd it is
    // real/.r.brd.lck. The true keeps the slash at the end of the folder part.
    const QString lockPath = GetDirectoryPart(reached, true) + QLatin1Char('.') + GetFileNamePart(reached) +
                             QStringLiteral(".lck");
    {
      cLockFile mine(opened);
      // Cleaned before comparing, since a path followed through a relative link may still hold a
      // ".." step.
      EXPECT_EQ(QDir::cleanPath(mine.fileName()), lockPath);
      EXPECT_EQ(mine.GetDesignFileName(), opened) << "the messages name the design as it was opened";
      EXPECT_TRUE(mine.IsLockOf(reached));
      EXPECT_TRUE(mine.IsLockOf(opened));
      // The same file name in another folder is another design, so comparing names without folders
      // would not do.
      EXPECT_FALSE(mine.IsLockOf(dir.filePath(QStringLiteral("sub/r.brd"))));
      int status = -1;
      QString message;
      EXPECT_TRUE(mine.Lock(status, message));
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(QFileInfo::exists(lockPath));
      // Nothing beside the links.
      for (const auto& link : c.links) {
        const QString beside = dir.filePath(GetDirectoryPart(link.first, true) + QLatin1Char('.') +
                                            GetFileNamePart(link.first) + QStringLiteral(".lck"));
        EXPECT_FALSE(QFileInfo::exists(beside)) << beside.toStdString();
      }
      // The file by its own name is locked, and so is it through the link by another.
      QString asked;
      // Asked by the real name, the message names the real file; asked by the link, as below, it
      // names the link. The lock is the same.
      EXPECT_TRUE(cLockFile(reached).IsLockedByOther(&asked));
      EXPECT_TRUE(asked.startsWith(QStringLiteral("'%1' is locked on host").arg(reached))) << asked.toStdString();
      cLockFile other(opened);
      message.clear();
      EXPECT_FALSE(other.Lock(status, message));
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(message.startsWith(QStringLiteral("'%1' is locked on host").arg(opened))) << message.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath)) << "the lock goes with its owner";
    // Another's lock beside the file is seen through the link.
    ASSERT_TRUE(WriteFileBytes(lockPath, "bob\nfarhost\n01.01.2026 10:00.00\n"));
    // Now the lock file was not made by this program, which shows that the search for a lock, and
    // not only its creation, follows the link.
    cLockFile viaLink(opened);
    int status = -1;
    QString message;
    EXPECT_FALSE(viaLink.Lock(status, message));
    EXPECT_EQ(status, 1);
    // The file lists the owner before the host, the message the host before the owner.
    EXPECT_EQ(message,
              QStringLiteral("'%1' is locked on host 'farhost' from owner 'bob' at 01.01.2026 10:00.00.\n").arg(opened));
    // A refused attempt must not rewrite or remove the other's lock file.
    EXPECT_EQ(ReadFileBytes(lockPath), QByteArray("bob\nfarhost\n01.01.2026 10:00.00\n"));
  }
}
