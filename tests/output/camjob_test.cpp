// The exporter runner of the CAM processor and the job document.
#include "file_contents.h"
#include "output/camjob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
