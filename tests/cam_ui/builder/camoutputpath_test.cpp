// The one check through which every CAM job output names its files: an expanded name
// is a file below the output folder, or it is refused; and what a run is about to
// write is checked again against the folder.
#include "cam_ui/builder/camoutputpath.h"

#include <QDir>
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
