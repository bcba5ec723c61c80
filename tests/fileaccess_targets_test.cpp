// What the file access does with names that lead to no plain file: a FIFO or a
// terminal is written in place, a name too long for a temporary name beside it gets a
// shortened one, a name is followed through the links of its folders, and locks are
// compared and removed by the file they are.
#include "files.h"
#include "file_contents.h"
#include "scoped_setting.h"
#include "stream_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace FileAccessTargetsTest {
bool IsKind(const QString& path, mode_t kind)
{
  struct stat info;
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

QString Canonical(const QTemporaryDir& dir)
{
  return QFileInfo(dir.path()).canonicalFilePath();
}
}  // namespace FileAccessTargetsTest

// Whatever the mode asks for, a FIFO and a terminal get the bytes where they are: no
// temporary file, no rename, no truncation, no lock; afterwards they are what they were.
TEST(SafeWrite, AFifoOrATerminalIsWrittenInPlace)
{
  using FileAccessTargetsTest::IsKind;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* mode : {"wbS", "wbOSB", "wtS", "wt", "wbO"}) {
    for (const bool terminal : {false, true}) {
      SCOPED_TRACE(std::string(mode) + (terminal ? " on a terminal" : " on a FIFO"));
      cStreamTarget target;
      ASSERT_TRUE(terminal ? cStreamTarget::MakeTerminal(target)
                           : cStreamTarget::MakeFifo(target, dir.filePath(QStringLiteral("out.gbr"))));
      {
        cFile file(target.Name(), mode);
        ASSERT_NE(file.stream, nullptr);
        EXPECT_FALSE(file.safeWrite);
        EXPECT_TRUE(file.tempName.isEmpty());
        EXPECT_TRUE(file.WriteText(QStringLiteral("G04 in place*\nM02*\n")));
        EXPECT_EQ(file.Close(), feNone);
      }
      // While the terminal is open: it goes when the test closes it.
      EXPECT_TRUE(IsKind(target.Name(), terminal ? S_IFCHR : S_IFIFO));
      EXPECT_EQ(target.Finish(), QByteArray("G04 in place*\nM02*\n"));
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
      QFile::remove(dir.filePath(QStringLiteral("out.gbr")));
    }
  }
}

// The temporary file of a name that nearly fills a name of the system has a shortened
// base name, cut where a character ends, and the save still replaces the target.
TEST(SafeWrite, ATemporaryNameIsShortenedToFitTheLongestNameOfTheSystem)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString clef = QString::fromUcs4(U"\U0001D11E");
  QStringList bases{QString(246, QLatin1Char('n')), QString(NAME_MAX - 4, QLatin1Char('m')),
                    QString(200, QLatin1Char('s'))};
  // Where names are UTF-8: characters of two and of four bytes.
  if (QFile::encodeName(clef).size() == 4) {
    bases << QString(125, QChar(0x00FC));
    QString clefs;
    for (int i = 0; i < 62; ++i)
      clefs += clef;
    bases << clefs;
  }
  const QRegularExpression tag(QStringLiteral("\\.[0-9a-f]{8}\\.~~~$"));
  for (const QString& base : bases) {
    SCOPED_TRACE(QFile::encodeName(base).size());
    const QString target = dir.filePath(base + QStringLiteral(".brd"));
    ASSERT_LE(QFile::encodeName(GetFileNamePart(target)).size(), NAME_MAX);
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    cFile file(target, "wbOS");
    ASSERT_NE(file.stream, nullptr);
    const QString temp = GetFileNamePart(file.tempName);
    EXPECT_TRUE(tag.match(temp).hasMatch()) << temp.toStdString();
    EXPECT_LE(QFile::encodeName(temp).size(), NAME_MAX);
    const QString kept = temp.left(temp.size() - 13);
    EXPECT_TRUE(base.startsWith(kept));
    // Only as much as the name needs is cut, and never more than one character.
    if (QFile::encodeName(base).size() + 13 <= NAME_MAX)
      EXPECT_EQ(kept, base);
    else
      EXPECT_GE(QFile::encodeName(temp).size(), NAME_MAX - 3);
    EXPECT_EQ(QFile::decodeName(QFile::encodeName(temp)), temp) << "no half of a character";
    EXPECT_TRUE(file.WriteText(QStringLiteral("new")));
    EXPECT_EQ(file.Close(), feNone);
    EXPECT_EQ(ReadFileBytes(target), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.~~~")}, QDir::Files | QDir::Hidden), QStringList());
    QFile::remove(target);
  }
}

// A name is followed through every link of its folders, also one that leads to a folder
// not there yet; a circle of links has no end.
TEST(Paths, ANameLeadsThroughTheLinksOfItsFoldersAlsoToFoldersNotThereYet)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QDir dir(FileAccessTargetsTest::Canonical(work));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("out/R")));
  ASSERT_TRUE(QFile::link(QStringLiteral("NEW"), dir.filePath(QStringLiteral("out/D"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("R"), dir.filePath(QStringLiteral("out/L"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("../L/../NEW/deeper"), dir.filePath(QStringLiteral("out/R/up"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("b"), dir.filePath(QStringLiteral("a"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("a"), dir.filePath(QStringLiteral("b"))));
  const struct {
    const char* name;
    const char* reached;
  } cases[] = {
      {"out/D/y.gbr", "out/NEW/y.gbr"},
      {"out/NEW/y.gbr", "out/NEW/y.gbr"},
      {"out/L/y.gbr", "out/R/y.gbr"},
      {"out/L/up/z.gbr", "out/NEW/deeper/z.gbr"},
      {"out/./L/../D/../R", "out/R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString resolved;
    int errorNumber = 0;
    EXPECT_TRUE(ResolvePathThroughLinks(dir.filePath(QLatin1String(c.name)), resolved, errorNumber));
    EXPECT_EQ(resolved, dir.filePath(QLatin1String(c.reached)));
  }
  QString resolved;
  int errorNumber = 0;
  EXPECT_FALSE(ResolvePathThroughLinks(dir.filePath(QStringLiteral("a/x")), resolved, errorNumber));
  EXPECT_EQ(errorNumber, ELOOP);
}

// Two names are one file where the file system says so: by their spelling once
// absolute and clean, or as one file on the disk; a name in another letter case is
// another file here.
TEST(Paths, TwoNamesLeadToOneFileWhereTheFileSystemFindsOne)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QDir dir(FileAccessTargetsTest::Canonical(work));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("real")));
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("real/r.brd")), "r"));
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("real/R.brd")), "R"));
  ASSERT_TRUE(QFile::link(QStringLiteral("real"), dir.filePath(QStringLiteral("dl"))));
  ASSERT_TRUE(QFile::link(QStringLiteral("real/r.brd"), dir.filePath(QStringLiteral("lf.brd"))));
  ASSERT_EQ(::link(QFile::encodeName(dir.filePath(QStringLiteral("real/r.brd"))).constData(),
                   QFile::encodeName(dir.filePath(QStringLiteral("hard.brd"))).constData()),
            0);
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"real/r.brd", "real/r.brd", true},   {"real/r.brd", "real/./r.brd", true},
      {"real/r.brd", "dl/r.brd", true},     {"real/r.brd", "lf.brd", true},
      {"real/r.brd", "hard.brd", true},     {"real/r.brd", "real/R.brd", false},
      {"real/new.brd", "real/NEW.brd", false}, {"real/new.brd", "dl/../real/new.brd", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    EXPECT_EQ(LeadToSameFile(dir.filePath(QLatin1String(c.a)), dir.filePath(QLatin1String(c.b))), c.same);
  }
  EXPECT_FALSE(LeadToSameFile(dir.filePath(QStringLiteral("real/r.brd")), QString()));
}

// The drawing's own lock, reached through a linked folder, is its own.
TEST(LockFiles, ANameThroughALinkedFolderHasTheDrawingsOwnLock)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QDir dir(FileAccessTargetsTest::Canonical(work));
  ASSERT_TRUE(dir.mkpath(QStringLiteral("real")));
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("real/r.brd")), "<kelvo/>"));
  ASSERT_TRUE(QFile::link(QStringLiteral("real"), dir.filePath(QStringLiteral("dl"))));
  cScopedSetting locking("Option.FileLocking", "1");
  cLockFile mine(dir.filePath(QStringLiteral("real/r.brd")));
  int status = -1;
  QString message;
  ASSERT_TRUE(mine.Lock(status, message));
  EXPECT_TRUE(mine.IsLockOf(dir.filePath(QStringLiteral("dl/r.brd"))));
  EXPECT_TRUE(mine.IsLockOf(dir.filePath(QStringLiteral("dl/../real/r.brd"))));
  EXPECT_FALSE(mine.IsLockOf(dir.filePath(QStringLiteral("dl/R.brd"))));
  EXPECT_TRUE(cLockFile(dir.filePath(QStringLiteral("dl/r.brd"))).IsLockOf(dir.filePath(QStringLiteral("real/r.brd"))));
}

// The end of a run removes the locks it made, also those of drawings that are never
// destroyed, and leaves another's lock alone.
TEST(LockFiles, TheEndOfARunRemovesTheLocksItMadeAndNoOthers)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QDir dir(FileAccessTargetsTest::Canonical(work));
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("r.brd")), "<kelvo/>"));
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("s.brd")), "<kelvo/>"));
  const QString foreign = dir.filePath(QStringLiteral(".s.brd.lck"));
  ASSERT_TRUE(WriteFileBytes(foreign, "bob\nfarhost\n01.01.2026 10:00.00\n"));
  cScopedSetting locking("Option.FileLocking", "1");
  auto kept = std::make_unique<cLockFile>(dir.filePath(QStringLiteral("r.brd")));
  cLockFile refused(dir.filePath(QStringLiteral("s.brd")));
  int status = -1;
  QString message;
  ASSERT_TRUE(kept->Lock(status, message));
  EXPECT_FALSE(refused.Lock(status, message));
  const QString own = dir.filePath(QStringLiteral(".r.brd.lck"));
  ASSERT_TRUE(QFileInfo::exists(own));
  cLockFile::RemoveCreatedLocks();
  EXPECT_FALSE(QFileInfo::exists(own));
  EXPECT_FALSE(kept->IsCreated());
  EXPECT_EQ(ReadFileBytes(foreign), QByteArray("bob\nfarhost\n01.01.2026 10:00.00\n"));
  // A lock made again afterwards is the lock's own again, and goes with it.
  ASSERT_TRUE(kept->Lock(status, message));
  EXPECT_TRUE(QFileInfo::exists(own));
  kept.reset();
  EXPECT_FALSE(QFileInfo::exists(own));
  cLockFile::RemoveCreatedLocks();
  EXPECT_TRUE(QFileInfo::exists(foreign));
}
