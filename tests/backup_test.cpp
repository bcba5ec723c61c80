/*
 * Checks the numbered backup series that a file gets in its own folder, from naming and rotating
 * to restoring and copying. Most tests lay out a temporary folder from a map of names to contents,
 * set Option.MaxBackupLevel, call one function and compare the whole folder with an expected map,
 * so a stray or missing file fails as surely as wrong content. The tests that save through cFile
 * reach the rotation by way of Close(). Where a backup is made to fail, cMessageAnswers supplies
 * the reply and records the message. The level has to be set before the call under test.
 */
#include "backup.h"
#include "file_contents.h"
#include "files.h"
#include "message_answers.h"
#include "scoped_setting.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace BackupTest {
using cFolderState = std::map<QString, QByteArray>;

// Every file of the folder with its content; folders show as "<dir>".
cFolderState ReadFolder(const QString& folder)
{
  cFolderState state;
  // Hidden entries are listed too, so an unexpected leftover cannot escape the comparison. Without
  // NoDotAndDotDot the folder's own "." and ".." would appear as two more "<dir>" entries.
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& entry : entries)
    state[entry.fileName()] = entry.isDir() ? QByteArray("<dir>") : ReadFileBytes(entry.filePath());
  return state;
}

// Adds to what the folder already holds and removes nothing. The ASSERT macros need a void
// function, and a failed one leaves only this function, not the calling test.
void WriteFolder(const QString& folder, const cFolderState& state)
{
  for (const auto& file : state) {
    if (file.second == "<dir>") {
      // A folder with content: no one, not even root, can delete it as a file.
      ASSERT_TRUE(QDir(folder).mkpath(file.first + QStringLiteral("/inside")));
    } else {
      ASSERT_TRUE(WriteFileBytes(folder + QLatin1Char('/') + file.first, file.second));
    }
  }
}

// Joins the state into one line for failure messages, in name order: board.b#1 with content v0
// becomes "board.b#1=v0 ".
std::string Describe(const cFolderState& state)
{
  std::string text;
  for (const auto& file : state)
    text += file.first.toStdString() + "=" + file.second.toStdString() + " ";
  return text;
}
}  // namespace BackupTest
using namespace BackupTest;

TEST(BackupNames, SeriesLetterAndLevel)
{
  // The backup name keeps the first letter of the extension, in its own case, followed by # and
  // the level, so level 12 simply makes the name longer. Without an extension .## and the level
  // are appended, and the dot in the folder name /dir.x does not count as one.
  const struct {
    const char* file;
    int level;
    const char* backup;
  } cases[] = {
      {"board.brd", 1, "board.b#1"},
      {"board.brd", 12, "board.b#12"},
      {"/p/Sheet.SCH", 2, "/p/Sheet.S#2"},
      {"Makefile", 1, "Makefile.##1"},
      {"/dir.x/Makefile", 2, "/dir.x/Makefile.##2"},
      {"board.l##", 1, "board.l#1"},
  };
  for (const auto& c : cases) {
    const QString file = QString::fromLatin1(c.file);
    EXPECT_EQ(GetBackupFileName(file, GetBackupSeriesLetter(file), c.level), QString::fromLatin1(c.backup))
        << c.file;
  }
}

TEST(BackupRotation, ShiftsUpToTheFirstGapAndDropsTheOldest)
{
  // In the full series with limit 3, v3 is dropped, v2 goes to level 3, v1 to level 2 and the file
  // itself to level 1. With level 2 free, only v1 and v0 move and v3 stays at level 3. After a
  // rotation no file has the original name any more; with limit 0 nothing moves and the call still
  // succeeds.
  const struct {
    const char* name;
    const char* maxLevel;
    cFolderState before;
    cFolderState after;
  } cases[] = {
      {"two backups below level 3",
       "3",
       {{"board.brd", "v0"}, {"board.b#1", "v1"}, {"board.b#2", "v2"}},
       {{"board.b#1", "v0"}, {"board.b#2", "v1"}, {"board.b#3", "v2"}}},
      {"every level taken",
       "3",
       {{"board.brd", "v0"}, {"board.b#1", "v1"}, {"board.b#2", "v2"}, {"board.b#3", "v3"}},
       {{"board.b#1", "v0"}, {"board.b#2", "v1"}, {"board.b#3", "v2"}}},
      {"a gap at level 2 stops the shift",
       "9",
       {{"board.brd", "v0"}, {"board.b#1", "v1"}, {"board.b#3", "v3"}},
       {{"board.b#1", "v0"}, {"board.b#2", "v1"}, {"board.b#3", "v3"}}},
      {"level 1 only", "1", {{"board.brd", "v0"}, {"board.b#1", "v1"}}, {{"board.b#1", "v0"}}},
      {"level 0 turns backups off",
       "0",
       {{"board.brd", "v0"}, {"board.b#1", "v1"}},
       {{"board.brd", "v0"}, {"board.b#1", "v1"}}},
      {"a file without extension",
       "9",
       {{"Makefile", "v0"}, {"Makefile.##1", "v1"}},
       {{"Makefile.##1", "v0"}, {"Makefile.##2", "v1"}}},
      {"other series are left alone",
       "2",
       {{"board.brd", "v0"},
        {"board.sch", "s0"},
        {"board.s#1", "s1"},
        {"board.b#1", "v1"},
        {"board.b#2", "v2"}},
       {{"board.sch", "s0"}, {"board.s#1", "s1"}, {"board.b#1", "v0"}, {"board.b#2", "v1"}}},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    WriteFolder(dir.path(), c.before);
    cScopedSetting level("Option.MaxBackupLevel", c.maxLevel);
    // The table does not name the file to rotate; it is Makefile where the starting state has one
    // and board.brd otherwise.
    const QString target =
        dir.filePath(c.before.count(QStringLiteral("Makefile")) ? QStringLiteral("Makefile")
                                                                : QStringLiteral("board.brd"));
    EXPECT_TRUE(RotateBackups(target)) << c.name;
    EXPECT_EQ(ReadFolder(dir.path()), c.after) << c.name << ": " << Describe(ReadFolder(dir.path()));
  }
}

TEST(BackupRotation, MissingFileAndDefaultLevel)
{
  QTemporaryDir dir;
  cScopedSetting level("Option.MaxBackupLevel", nullptr);
  // A file that does not exist counts as success, because there is nothing to back up, and no
  // entry is created for it.
  EXPECT_TRUE(RotateBackups(dir.filePath(QStringLiteral("none.brd"))));
  EXPECT_TRUE(ReadFolder(dir.path()).empty());
  // Without the setting nine levels are kept, and the default is stored.
  cFolderState state;
  // Each level holds its own number and the file holds "0", so after one shift level n must hold n
  // - 1. Level 9 holding "8" shows that the old "9" was dropped.
  for (int level = 1; level <= 9; ++level)
    state[QStringLiteral("board.b#%1").arg(level)] = QByteArray::number(level);
  state[QStringLiteral("board.brd")] = "0";
  WriteFolder(dir.path(), state);
  EXPECT_TRUE(RotateBackups(dir.filePath(QStringLiteral("board.brd"))));
  const cFolderState after = ReadFolder(dir.path());
  // Ten files went in; the oldest was dropped and board.brd became level 1, which leaves nine.
  EXPECT_EQ(after.size(), 9u) << Describe(after);
  EXPECT_EQ(after.at(QStringLiteral("board.b#1")), QByteArray("0"));
  EXPECT_EQ(after.at(QStringLiteral("board.b#9")), QByteArray("8"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Option.MaxBackupLevel")), QStringLiteral("9"));
}

TEST(BackupRotation, FailureStopsAndTheUserDecides)
{
  // The oldest level cannot be deleted (a folder with content), so nothing moves.
  const cFolderState blocked = {{"board.brd", "v0"}, {"board.b#1", "v1"}, {"board.b#2", "<dir>"}};
  // With limit 2 the blocked level 2 is the oldest one, which has to go before v1 and v0 can move
  // up.
  cScopedSetting level("Option.MaxBackupLevel", "2");
  {
    QTemporaryDir dir;
    WriteFolder(dir.path(), blocked);
    EXPECT_FALSE(RotateBackups(dir.filePath(QStringLiteral("board.brd"))));
    EXPECT_EQ(ReadFolder(dir.path()), blocked);
  }
  // CreateBackupCopy returns the user's decision, not whether a backup exists: OK gives true
  // although the rotation failed, Cancel gives false.
  const struct {
    int answer;
    bool goOn;
  } answersCases[] = {{mbOk, true}, {mbCancel, false}};
  for (const auto& c : answersCases) {
    QTemporaryDir dir;
    WriteFolder(dir.path(), blocked);
    cMessageAnswers answers;
    answers.Answer(c.answer);
    const QString file = dir.filePath(QStringLiteral("board.brd"));
    EXPECT_EQ(CreateBackupCopy(file), c.goOn);
    ASSERT_EQ(answers.Messages().size(), 1);
    EXPECT_EQ(answers.Messages()[0].flags, mkError | mbOk | mbCancel);
    EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("Can't create backup copy of file ") + file);
  }
}

TEST(BackupRotation, SafeWriteKeepsTheSeries)
{
  QTemporaryDir dir;
  cScopedSetting level("Option.MaxBackupLevel", "2");
  const QString target = dir.filePath(QStringLiteral("board.brd"));
  // Each Close() rotates the version saved before it. Saving v2 puts v1 at level 1, saving v3
  // moves v1 to level 2 and v2 to level 1, and saving v4 drops v1. The first save finds no file to
  // rotate.
  for (const char* version : {"v1", "v2", "v3", "v4"}) {
    cFile file(target, "wbB");
    ASSERT_TRUE(file.Write(version, 1, 2));
    EXPECT_EQ(file.Close(), feNone);
  }
  const cFolderState expected = {{"board.brd", "v4"}, {"board.b#1", "v3"}, {"board.b#2", "v2"}};
  EXPECT_EQ(ReadFolder(dir.path()), expected) << Describe(ReadFolder(dir.path()));
}

TEST(BackupRotation, CancelledBackupKeepsTheOldFile)
{
  cScopedSetting level("Option.MaxBackupLevel", "1");
  // The folder at level 1 blocks the only level allowed. Cancel makes Close() report feIo and
  // keeps the old content, while OK puts the new content in place without a backup of the old.
  const struct {
    int answer;
    int error;
    const char* content;
  } cases[] = {{mbCancel, feIo, "old"}, {mbOk, feNone, "new"}};
  for (const auto& c : cases) {
    QTemporaryDir dir;
    WriteFolder(dir.path(), {{"board.brd", "old"}, {"board.b#1", "<dir>"}});
    cMessageAnswers answers;
    answers.Answer(c.answer);
    const QString target = dir.filePath(QStringLiteral("board.brd"));
    cFile file(target, "wbB");
    ASSERT_TRUE(file.Write("new", 1, 3));
    EXPECT_EQ(file.Close(), c.error);
    EXPECT_EQ(ReadFileBytes(target), QByteArray(c.content));
    // Whichever answer was given, no *.~~~ file may stay behind in the folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.~~~")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(answers.Contains(QStringLiteral("Can't create backup copy of file")));
  }
}

TEST(BackupRotation, AWrittenVersionThatLostItsNameRotatesNothing)
{
  QTemporaryDir dir;
  cScopedSetting level("Option.MaxBackupLevel", "3");
  WriteFolder(dir.path(), {{"board.brd", "old"}, {"board.b#1", "older"}});
  const QString target = dir.filePath(QStringLiteral("board.brd"));
  cMessageAnswers answers;
  cFile file(target, "wbB");
  ASSERT_TRUE(file.Write("new", 1, 3));
  // The written version disappears before it can take the name: the backups stay as
  // they were and the old version keeps its name.
  ASSERT_TRUE(QFile::remove(file.tempName));
  EXPECT_EQ(file.Close(), feIo);
  EXPECT_TRUE(answers.Contains(QStringLiteral("was replaced while")));
  // Rotating before noticing the loss would have moved "old" to level 1 and left nothing under the
  // name board.brd.
  const cFolderState expected = {{"board.brd", "old"}, {"board.b#1", "older"}};
  EXPECT_EQ(ReadFolder(dir.path()), expected) << Describe(ReadFolder(dir.path()));
}

TEST(BackupRotation, RestoreNeedsAFreeNameAndALevelOneCopy)
{
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("board.brd"));
  EXPECT_FALSE(RestoreLatestBackup(target));
  WriteFolder(dir.path(), {{"board.brd", "current"}, {"board.b#1", "backup"}});
  // Level 1 exists now, but the name is taken, so restoring refuses and does not overwrite the
  // current file.
  EXPECT_FALSE(RestoreLatestBackup(target));
  EXPECT_EQ(ReadFileBytes(target), QByteArray("current"));
  ASSERT_TRUE(QFile::remove(target));
  EXPECT_TRUE(RestoreLatestBackup(target));
  // The backup is moved and not copied: once it has its name back, level 1 is gone from the
  // folder.
  EXPECT_EQ(ReadFolder(dir.path()), (cFolderState{{"board.brd", "backup"}}));
  EXPECT_FALSE(RestoreLatestBackup(QString()));
}

TEST(KeepBackup, CopiesIntoTheSeriesWithoutTouchingTheFile)
{
  cScopedSetting level("Option.MaxBackupLevel", "3");
  {
    QTemporaryDir dir;
    WriteFolder(dir.path(), {{"board.lbr", "current"}, {"board.l#1", "earlier"}});
    EXPECT_TRUE(KeepBackupCopy(dir.filePath(QStringLiteral("board.lbr"))));
    // The older copy moves up to level 2 as in a rotation, but board.lbr keeps its name and
    // content because level 1 receives a copy.
    const cFolderState expected = {
        {"board.lbr", "current"}, {"board.l#1", "current"}, {"board.l#2", "earlier"}};
    EXPECT_EQ(ReadFolder(dir.path()), expected) << Describe(ReadFolder(dir.path()));
  }
  {
    // A copy name that is taken already makes the copy fail.
    QTemporaryDir dir;
    // The name board.l## has level 1 at board.l#1, the same as board.lbr, so a copy under it
    // belongs to the same series. When it is taken, the stale file is not overwritten and no level
    // is created.
    const cFolderState state = {{"board.lbr", "current"}, {"board.l##", "stale"}};
    WriteFolder(dir.path(), state);
    EXPECT_FALSE(KeepBackupCopy(dir.filePath(QStringLiteral("board.lbr"))));
    EXPECT_EQ(ReadFolder(dir.path()), state);
  }
  EXPECT_FALSE(KeepBackupCopy(QString()));
}

TEST(KeepBackup, KeptCopiesJoinTheFilesOwnSeriesWhateverItsExtension)
{
  // Three levels are needed here: the kept copy and the save each shift the series once, and a
  // lower limit would drop "earlier".
  cScopedSetting level("Option.MaxBackupLevel", "3");
  const struct {
    const char* file;
    const char* first;
    const char* second;
    const char* third;
  } cases[] = {
      {"board.brd", "board.b#1", "board.b#2", "board.b#3"},
      {"x.c", "x.c#1", "x.c#2", "x.c#3"},
      {"Makefile", "Makefile.##1", "Makefile.##2", "Makefile.##3"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    WriteFolder(dir.path(), {{c.file, "current"}, {c.first, "earlier"}});
    EXPECT_TRUE(KeepBackupCopy(dir.filePath(QString::fromLatin1(c.file)))) << c.file;
    const cFolderState expected = {{c.file, "current"}, {c.first, "current"}, {c.second, "earlier"}};
    EXPECT_EQ(ReadFolder(dir.path()), expected) << c.file << ": " << Describe(ReadFolder(dir.path()));
    // The series the saves rotate is the same one.
    cFile file(dir.filePath(QString::fromLatin1(c.file)), "wbB");
    ASSERT_TRUE(file.Write("new", 1, 3));
    EXPECT_EQ(file.Close(), feNone);
    // The save moves "earlier" to level 3 and the kept copy to level 2, then the file itself to
    // level 1. That is why "current" appears twice.
    const cFolderState saved = {
        {c.file, "new"}, {c.first, "current"}, {c.second, "current"}, {c.third, "earlier"}};
    EXPECT_EQ(ReadFolder(dir.path()), saved) << c.file << ": " << Describe(ReadFolder(dir.path()));
  }
}
