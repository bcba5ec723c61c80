// The one check of what an output may write, which the legacy devices, the CAM jobs and
// EXPORT share: the suffixes no output may have, the file a name leads to through its
// links (also before it exists), and the reason given for each refusal.
#include "output/outputfilecheck.h"

#include "file_contents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

TEST(OutputFileCheck, SuffixesOfDesignsBackupsAndFilesTheProgramReadsAreForbidden)
{
  const struct {
    const char* name;
    const char* suffix; // empty: may be written
    bool design;
  } cases[] = {
      {"a/board.brd", ".brd", true},
      {"x.SCH", ".SCH", true},
      {"lib.lbr", ".lbr", true},
      {"board.b#1", ".b#1", true},
      {"x.s#12", ".s#12", true},
      {"x.l##", ".l##", true},
      {"job.cam", ".cam", false},
      {"kelvo.epf", ".epf", false},
      {"x.ulp", ".ulp", false},
      {"x.scr", ".scr", false},
      {"rules.dru", ".dru", false},
      {"x.gpi", ".gpi", false},
      {"x.whl", ".whl", false},
      {"x.drl", ".drl", false},
      {"x.exe", ".exe", false},
      {"x.c#1", ".c#1", false},
      {"x.gbr", "", false},
      {"x.brd.gbr", "", false},
      {"brd", "", false},
      {"x.b#", "", false},
      {"x.b#1a", "", false},
      {"x.ph#", "", false},
      {"x.drd", "", false},
      {"x.gbrjob", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString suffix = OutputFileCheck::ForbiddenSuffix(QLatin1String(c.name));
    EXPECT_EQ(suffix, QLatin1String(c.suffix));
    EXPECT_EQ(OutputFileCheck::IsDesignSuffix(suffix), c.design);
  }
}

// Where a write of the name goes: the target of a link, of a link to a link, of a
// relative link in a linked folder, of a link to a file not there yet, and for a name
// not there yet the same folder however its path goes there.
TEST(OutputFileCheck, ANameLeadsWhereItsLinksGoAlsoBeforeItExists)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QDir dir(QFileInfo(work.path()).canonicalFilePath());
  ASSERT_TRUE(dir.mkpath("R/deep"));
  ASSERT_TRUE(WriteFileBytes(dir.filePath("board.brd"), "board"));
  ASSERT_TRUE(QFile::link("R", dir.filePath("L")));
  ASSERT_TRUE(QFile::link("L", dir.filePath("LL")));
  ASSERT_TRUE(QFile::link("board.brd", dir.filePath("a.gbr")));
  ASSERT_TRUE(QFile::link("a.gbr", dir.filePath("b.gbr")));
  ASSERT_TRUE(QFile::link("../board.brd", dir.filePath("R/up.gbr")));
  ASSERT_TRUE(QFile::link("new.brd", dir.filePath("dangling.gbr")));
  ASSERT_TRUE(QFile::link("R/deep", dir.filePath("D")));
  ASSERT_TRUE(QFile::link("NEW", dir.filePath("N")));
  ASSERT_TRUE(QFile::link("../NEW2", dir.filePath("R/N2")));
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"board.brd", "board.brd"},
      {"a.gbr", "board.brd"},
      {"b.gbr", "board.brd"},
      {"L/up.gbr", "board.brd"},
      {"dangling.gbr", "new.brd"},
      {"L/x.gbr", "R/x.gbr"},
      {"LL/x.gbr", "R/x.gbr"},
      {"L/sub/x.gbr", "R/sub/x.gbr"},
      {"R/./sub/../x.gbr", "R/x.gbr"},
      // The folder above a link's target, not the folder of the link.
      {"D/../x.gbr", "R/x.gbr"},
      {"nowhere/x.gbr", "nowhere/x.gbr"},
      // A folder's link that leads to a folder not there yet.
      {"N/y.gbr", "NEW/y.gbr"},
      {"L/N2/y.gbr", "NEW2/y.gbr"},
      {"nowhere/../L/x.gbr", "R/x.gbr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutputFileCheck::ResolvedPath(dir.filePath(QLatin1String(c.name))),
              dir.filePath(QLatin1String(c.file)));
  }
  // A relative name is taken in the working folder.
  const QString current = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  EXPECT_EQ(OutputFileCheck::ResolvedPath(QStringLiteral("L/x.gbr")), dir.filePath("R/x.gbr"));
  ASSERT_TRUE(QDir::setCurrent(current));
  EXPECT_EQ(OutputFileCheck::ResolvedPath(QStringLiteral("/no-such-folder/../x")), QStringLiteral("/x"));
  EXPECT_EQ(OutputFileCheck::ResolvedPath(QString()), QString());
}

TEST(OutputFileCheck, ARefusalNamesTheOutputTheFileAndWhereItLeads)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QDir dir(QFileInfo(work.path()).canonicalFilePath());
  ASSERT_TRUE(WriteFileBytes(dir.filePath("demo.board"), "board"));
  ASSERT_TRUE(WriteFileBytes(dir.filePath("job.json"), "{}"));
  ASSERT_TRUE(QFile::link("demo.board", dir.filePath("a.gbr")));
  ASSERT_TRUE(QFile::link("other.sch", dir.filePath("b.gbr")));
  ASSERT_TRUE(QFile::link("x.scr", dir.filePath("c.scr")));
  ASSERT_EQ(::link(QFile::encodeName(dir.filePath("demo.board")).constData(),
                   QFile::encodeName(dir.filePath("hard.gbr")).constData()),
            0);
  const QStringList kept{dir.filePath("demo.board"), dir.filePath("job.json")};
  const struct {
    const char* name;
    const char* own;
    QString refusal; // empty: may be written
  } cases[] = {
      {"out.gbr", "", QString()},
      {"x.brd", "",
       "The output 'Top' names the file '%1/x.brd', a design file, which no output may replace."},
      {"x.cam", "",
       "The output 'Top' names the file '%1/x.cam', a '.cam' file, which no output may replace."},
      {"x.scr", ".scr", QString()},
      {"c.scr", ".scr", QString()},
      {"x.gpi", ".gpi", QString()},
      {"x.gpi", ".dri",
       "The output 'Top' names the file '%1/x.gpi', a '.gpi' file, which no output may replace."},
      {"a.gbr", "",
       "The output 'Top' names the file '%1/a.gbr', which leads to '%1/demo.board', a file no output may "
       "replace."},
      {"b.gbr", "",
       "The output 'Top' names the file '%1/b.gbr', which leads to '%1/other.sch', a file no output may "
       "replace."},
      {"job.json", "",
       "The output 'Top' names the file '%1/job.json', which is in use and which no output may replace."},
      {"demo.board", "",
       "The output 'Top' names the file '%1/demo.board', which is in use and which no output may replace."},
      // The kept file under another name of its own.
      {"hard.gbr", "",
       "The output 'Top' names the file '%1/hard.gbr', which is in use and which no output may replace."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QLatin1String(c.name));
    EXPECT_EQ(OutputFileCheck::Refusal(QStringLiteral("Top"), path, kept, QLatin1String(c.own)),
              c.refusal.isEmpty() ? QString() : c.refusal.arg(dir.path()));
  }
  // Without the kept files only the suffixes tell.
  EXPECT_EQ(OutputFileCheck::Refusal(QStringLiteral("Top"), dir.filePath("job.json"), {}), QString());
  EXPECT_EQ(OutputFileCheck::DrawingFiles(QStringLiteral("/p/demo.brd")),
            QStringList({"/p/demo.brd", "/p/demo.sch"}));
  EXPECT_EQ(OutputFileCheck::DrawingFiles(QStringLiteral("/p/demo.sch")),
            QStringList({"/p/demo.sch", "/p/demo.brd"}));
  EXPECT_EQ(OutputFileCheck::DrawingFiles(QStringLiteral("/p/parts.lbr")), QStringList{"/p/parts.lbr"});
  EXPECT_EQ(OutputFileCheck::DrawingFiles(QString(QChar(1)) + QStringLiteral("new")), QStringList());
}
