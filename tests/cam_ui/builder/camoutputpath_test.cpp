// The one check through which every CAM job output names its files: an expanded name
// is a file below the output folder, or it is refused; and what a run is about to
// write is checked again against the folder.
#include "cam_ui/builder/camoutputpath.h"
#include "model/o_drawin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(CamOutputPath, NamesBelowTheFolderAreFilesThereAndOthersAreRefused)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString folder = QDir::cleanPath(work.filePath(QStringLiteral("out")));
  const struct {
    QString name;
    QString file;  // below the folder; empty: refused
  } cases[] = {
      {"CAMOutputs/GerberFiles/copper_top.gbr", "CAMOutputs/GerberFiles/copper_top.gbr"},
      // An empty prefix before its separator.
      {"/drill_1_16.xln", "drill_1_16.xln"},
      {"a/./b/../c.gbr", "a/c.gbr"},
      {"a/../c.gbr", "c.gbr"},
      {"..x/c.gbr", "..x/c.gbr"},
      {"c..gbr", "c..gbr"},
      {"a\\..\\c.gbr", "a\\..\\c.gbr"},  // a backslash is no separator here
      {"", ""},
      {"../c.gbr", QString()},
      {"../../c.gbr", QString()},
      {"a/../../c.gbr", QString()},
      {"..", QString()},
      {"/../c.gbr", QString()},
      {"//tmp/c.gbr", QString()},
      {"///c.gbr", QString()},
      {":/cam/c.gbr", QString()},  // a resource path is absolute too
  };
  for (const auto& c : cases) {
    const QString resolved = CamOutputPath::ResolveBelow(folder, c.name);
    if (c.file.isNull()) {
      EXPECT_TRUE(resolved.isEmpty()) << qPrintable(c.name) << " -> " << qPrintable(resolved);
      continue;
    }
    EXPECT_EQ(resolved, QDir::cleanPath(folder + "/" + c.file)) << qPrintable(c.name);
    EXPECT_TRUE(CamOutputPath::LiesInside(folder, resolved)) << qPrintable(c.name);
  }
  // A relative folder is the one below the working folder.
  EXPECT_EQ(CamOutputPath::ResolveBelow(QStringLiteral("out"), QStringLiteral("x.gbr")),
            QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("out/x.gbr"))));
}

TEST(CamOutputPath, FilesOutsideTheFolderAreFoundAgainBeforeAnythingIsWritten)
{
  const QString folder = QStringLiteral("/work/out");
  const QStringList files{"/work/out/a.gbr", "/work/out/sub/../b.gbr", "/work/out", "/work/outside/c.gbr",
                          "/work/out/../d.gbr", "/work/out2/e.gbr", "/f.gbr"};
  EXPECT_EQ(CamOutputPath::FilesOutside(folder, files),
            QStringList({"/work/outside/c.gbr", "/work/out/../d.gbr", "/work/out2/e.gbr", "/f.gbr"}));
  EXPECT_TRUE(CamOutputPath::FilesOutside(QStringLiteral("/work/out/"), {"/work/out/a.gbr"}).isEmpty());
  EXPECT_TRUE(CamOutputPath::FilesOutside(QStringLiteral("/"), {"/f.gbr"}).isEmpty());
}

TEST(CamOutputPath, RecordersSeeTheNamesRefusedInTheirScope)
{
  CamOutputPath::RefuseName(QStringLiteral("before"), QStringLiteral("../0"));
  CamOutputPath::cRefusedNames outer;
  EXPECT_EQ(CamOutputPath::RefuseName(QStringLiteral("Top Copper"), QStringLiteral("../1.gbr")),
            QStringLiteral("The output 'Top Copper' names the file '../1.gbr' outside the output folder."));
  {
    CamOutputPath::cRefusedNames inner;
    EXPECT_TRUE(inner.IsEmpty());
    CamOutputPath::RefuseName(QStringLiteral("b"), QStringLiteral("//2"));
    EXPECT_EQ(inner.GetNames(), QStringList{"//2"});
  }
  CamOutputPath::RefuseName(QStringLiteral("c"), QStringLiteral("../3"));
  EXPECT_FALSE(outer.IsEmpty());
  EXPECT_EQ(outer.GetNames(), QStringList({"../1.gbr", "//2", "../3"}));
}

// Names no output may have below the folder either: a NUL, which the file functions
// take for the end of the name, half of a surrogate pair, a name longer than a file
// system takes, and the names of design files, which a run would replace. Each is
// refused with its own reason.
TEST(CamOutputPath, NamesNoFileMayHaveAndDesignFilesAreRefusedWithTheirReason)
{
  const QString folder = QStringLiteral("/work/out");
  const struct {
    QString name;
    const char* reason;  // null: a file below the folder
  } cases[] = {
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b.gbr"), "a name no file system takes."},
      {QStringLiteral("g/") + QChar(0xD800) + QStringLiteral(".gbr"), "a name no file system takes."},
      {QStringLiteral("g/") + QString(256, QLatin1Char('x')), "a name no file system takes."},
      {QStringLiteral("g/") + QString(255, QLatin1Char('x')), nullptr},
      {QStringLiteral("g/😀.gbr"), nullptr}, // a whole pair
      {"cam-demo.brd", "a design file, which no output may replace."},
      {"g/x.SCH", "a design file, which no output may replace."},
      {"lib.lbr", "a design file, which no output may replace."},
      {"cam-demo.b#2", "a design file, which no output may replace."},
      {"job.cam", "a '.cam' file, which no output may replace."},
      {"g/rules.DRU", "a '.DRU' file, which no output may replace."},
      {"x.brd.gbr", nullptr},
      {"brd", nullptr},
      {"../x.brd", "outside the output folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString resolved = CamOutputPath::ResolveBelow(folder, c.name);
    if (!c.reason) {
      EXPECT_EQ(resolved, folder + "/" + c.name);
      continue;
    }
    EXPECT_TRUE(resolved.isEmpty()) << resolved.toStdString();
    const QString refusal = CamOutputPath::RefuseName(QStringLiteral("Top"), c.name);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("The output 'Top' names the file '"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QLatin1String(c.reason))) << refusal.toStdString();
    EXPECT_FALSE(refusal.contains(QChar(0)));
  }
}

// What a run is about to write, checked as a whole before anything is written: the
// board's file and its schematic's, also through a link, and any design file by its
// name; and a file named twice, by one output or two, however its path is spelt.
TEST(CamOutputPath, TheDesignAndFilesNamedTwiceAreFoundAmongARunsFiles)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QString boardFile = work.filePath(QStringLiteral("demo.board"));
  oDrawing board;
  board.SetFilePath(boardFile);
  ASSERT_TRUE(QFile(boardFile).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::link(boardFile, work.filePath(QStringLiteral("link.gbr"))));
  const QStringList files{work.filePath("a.gbr"), work.filePath("demo.board"), work.filePath("sub/../demo.sch"),
                          work.filePath("link.gbr"), work.filePath("x.LBR"), work.filePath("demo.board")};
  EXPECT_EQ(CamOutputPath::DesignFilesAmong(&board, files),
            QStringList({work.filePath("demo.board"), work.filePath("sub/../demo.sch"), work.filePath("link.gbr"),
                         work.filePath("x.LBR")}));
  // Without a board only the names tell.
  EXPECT_EQ(CamOutputPath::DesignFilesAmong(nullptr, files),
            QStringList({work.filePath("sub/../demo.sch"), work.filePath("x.LBR")}));
  EXPECT_EQ(CamOutputPath::FilesWrittenTwice({"/o/a.gbr", "/o/b.gbr", "/o/sub/../a.gbr", "/o/a.gbr", "/o//b.gbr"}),
            QStringList({"/o/a.gbr", "/o/b.gbr"}));
  EXPECT_TRUE(CamOutputPath::FilesWrittenTwice({"/o/a.gbr", "/o/A.gbr"}).isEmpty());
}

// A name below the folder that is a link, or lies in a linked folder, is the file the
// link leads to: among a run's files it is refused when that file has a suffix no
// output may have or is one the run needs, named as the job names it, with where it
// leads.
TEST(CamOutputPath, FilesThatLeadToAFileNoOutputMayReplaceAreFoundAmongARunsFiles)
{
  QTemporaryDir work;
  ASSERT_TRUE(work.isValid());
  const QDir dir(QFileInfo(work.path()).canonicalFilePath());
  ASSERT_TRUE(dir.mkpath("out/R"));
  ASSERT_TRUE(QFile(dir.filePath("demo.board")).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile(dir.filePath("job.json")).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::link("../demo.board", dir.filePath("out/top.gbr")));
  ASSERT_TRUE(QFile::link("../job.cam", dir.filePath("out/R/job.gbr")));
  ASSERT_TRUE(QFile::link("../../job.json", dir.filePath("out/R/j.gbr")));
  ASSERT_TRUE(QFile::link("R", dir.filePath("out/L")));
  oDrawing board;
  board.SetFilePath(dir.filePath("demo.board"));
  const QString folder = dir.filePath("out");
  const struct {
    const char* name;
    const char* reached; // null: may be written
  } cases[] = {
      {"top.gbr", "demo.board"}, {"L/job.gbr", "out/job.cam"}, {"R/job.gbr", "out/job.cam"},
      {"L/j.gbr", "job.json"},   {"L/bottom.gbr", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QLatin1String(c.name);
    // The name itself is one a file below the folder may have.
    const QString path = CamOutputPath::ResolveBelow(folder, name);
    ASSERT_EQ(path, folder + "/" + name);
    const QStringList found = CamOutputPath::DesignFilesAmong(&board, {path}, dir.filePath("job.json"));
    if (!c.reached) {
      EXPECT_TRUE(found.isEmpty());
      continue;
    }
    EXPECT_EQ(found, QStringList{path});
    EXPECT_EQ(CamOutputPath::RefuseFile(folder, path, &board, dir.filePath("job.json")),
              QStringLiteral(
                  "The output '%1' names the file '%2', which leads to '%3', a file no output may replace.")
                  .arg(name, path, dir.filePath(QLatin1String(c.reached))));
  }
  // Without the job's file only the board is kept.
  EXPECT_TRUE(CamOutputPath::DesignFilesAmong(&board, {folder + "/L/j.gbr"}).isEmpty());
  // Two names of one file through the linked folder, also of a file not there yet.
  EXPECT_EQ(CamOutputPath::FilesWrittenTwice(
                {folder + "/L/x.gbr", folder + "/R/x.gbr", folder + "/L/s/y.gbr", folder + "/R/s/y.gbr"}),
            QStringList({folder + "/R/x.gbr", folder + "/R/s/y.gbr"}));
}
