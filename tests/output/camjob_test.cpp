// JSON job loading and the exporter runner of the CAM processor.
#include "file_contents.h"
#include "output/camjob.h"
#include "output/jsonloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(JsonLoader, AcceptsOnlyNonEmptyObjects)
{
  const struct {
    QByteArray text;
    bool valid;
    QString error;
  } cases[] = {
      {"{\"a\": 1}", true, QString()},
      {"  {\"a\": [1, 2], \"b\": {}}\n", true, QString()},
      {"", false, "illegal value at offset 0"},
      {"{\"a\":", false, "unterminated object at offset 5"},
      {"[1]", false, "The JSON document is no object."},
      {"{}", false, "The JSON object is empty."},
  };
  for (const auto& c : cases) {
    cJsonLoader loader;
    EXPECT_EQ(loader.Parse(c.text), c.valid) << c.text.constData();
    EXPECT_EQ(loader.IsValid(), c.valid) << c.text.constData();
    EXPECT_EQ(loader.GetErrors(), c.valid ? QStringList() : QStringList{c.error}) << c.text.constData();
    EXPECT_EQ(loader.GetRootObject().isEmpty(), !c.valid) << c.text.constData();
  }
}

TEST(JsonLoader, ReadsFilesAndSaysWhichOneItCouldNotOpen)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("job.cam"));
  ASSERT_TRUE(WriteFileBytes(path, "{\"name\": \"x\"}"));
  QFile file(path);
  cJsonLoader loader;
  EXPECT_TRUE(loader.LoadFile(file));
  EXPECT_EQ(loader.GetRootObject().value(QStringLiteral("name")).toString(), QStringLiteral("x"));

  QFile missing(folder.filePath(QStringLiteral("missing.cam")));
  cJsonLoader failed;
  EXPECT_FALSE(failed.LoadFile(missing));
  EXPECT_FALSE(failed.IsValid());
  EXPECT_EQ(failed.GetErrors(), QStringList{"Error opening file " + missing.fileName()});
}

namespace CamJobTest {
class cRecordingExporter : public CamExporter::ICamExporter {
public:
  cRecordingExporter(QStringList& log, QString name, QStringList files)
      : log(log), name(std::move(name)), files(std::move(files))
  {
  }
  QStringList GetOutputFiles() const override { return files; }
  void Export() override { log << name; }

private:
  QStringList& log;
  QString name;
  QStringList files;
};
}  // namespace CamJobTest
using namespace CamJobTest;

TEST(CamExporterRunner, ListsAndRunsTheExportersInTheOrderAdded)
{
  QStringList log;
  cCamExporterRunner runner;
  runner.AddExporters({std::make_shared<cRecordingExporter>(log, "top", QStringList{"a/top.gbr"}),
                       std::make_shared<cRecordingExporter>(log, "bottom", QStringList{"a/bot.gbr", "a/bot.txt"})});
  runner.AddExporters({std::make_shared<cRecordingExporter>(log, "drill", QStringList{"b/c/drill.xln"})});
  EXPECT_EQ(runner.GetOutputFiles(), QStringList({"a/top.gbr", "a/bot.gbr", "a/bot.txt", "b/c/drill.xln"}));
  EXPECT_TRUE(log.isEmpty());
  runner.Run();
  EXPECT_EQ(log, QStringList({"top", "bottom", "drill"}));
}

TEST(CamExporterRunner, OutputFoldersAreCreatedWithTheirParents)
{
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("gerber/layers/top.gbr"));
  EnsureOutputDirectory(file);
  EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("gerber/layers"))).isDir());
  EXPECT_FALSE(QFileInfo::exists(file));
  EnsureOutputDirectory(file);  // already there: nothing changes
  EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("gerber/layers"))).isDir());
}

TEST(CamJob, AJobThatCannotRunYetIsAnErrorNeverASuccess)
{
  cCamJob job;
  EXPECT_FALSE(job.Parse(QJsonObject{{"outputs", QJsonArray()}}));
  EXPECT_EQ(job.GetErrors(), QStringList{"This version of the CAM processor cannot run JSON CAM jobs yet."});
  EXPECT_TRUE(job.GetOutputParsers().empty());
}
