// The exporter runner of the CAM processor and the job document.
#include "file_contents.h"
#include "output/camjob.h"
#include "qt_print.h"
#include "scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace CamJobTest {
// Learns its file names only when asked to name them, as the real exporters do, and
// writes each file on export; a folder that does not exist makes it fail.
class cSpyExporter : public CamExporter::ICamExporter {
public:
  cSpyExporter(QStringList& log, QString name, QStringList files)
      : log(log), name(std::move(name)), namedFiles(std::move(files))
  {
  }
  void Export() override
  {
    for (const QString& path : outputFiles) {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly)) {
        log << name + " failed";
        return;
      }
      file.write(name.toUtf8());
    }
    log << name + " exported";
  }
  QStringList GetOutputFiles() const override { return outputFiles; }
  void SetOutputFileName() override
  {
    outputFiles = namedFiles;
    log << name + " named";
  }

private:
  QStringList& log;
  QString name;
  QStringList namedFiles;
  QStringList outputFiles;
};

using cExporters = std::vector<std::shared_ptr<CamExporter::ICamExporter>>;

// What a job run does with the runner once the exporters are added.
void CreateFoldersAndRun(cCamExporterRunner& runner)
{
  for (const QString& file : runner.GetOutputFiles())
    EnsureOutputDirectory(file);
  runner.Run();
}
}  // namespace CamJobTest
using namespace CamJobTest;

TEST(CamExporterRunner, NamesEachExporterAsItIsAddedAndRunsThemInThatOrder)
{
  QStringList log;
  cCamExporterRunner runner;
  EXPECT_EQ(runner.GetExporterCount(), 0);
  runner.AddExporters({std::make_shared<cSpyExporter>(log, "top", QStringList{"a/top.gbr"}),
                       std::make_shared<cSpyExporter>(log, "bottom", QStringList{"a/bot.gbr", "a/top.gbr"})});
  EXPECT_EQ(log, QStringList({"top named", "bottom named"}));
  // A Gerber output whose builder failed hands a null exporter: it is not counted,
  // named or run.
  runner.AddExporters({nullptr, std::make_shared<cSpyExporter>(log, "drill", QStringList{"b/c/drill.xln"}), nullptr});
  EXPECT_EQ(runner.GetExporterCount(), 3);
  EXPECT_EQ(runner.GetOutputFiles(), QStringList({"a/top.gbr", "a/bot.gbr", "a/top.gbr", "b/c/drill.xln"}));
  EXPECT_EQ(log, QStringList({"top named", "bottom named", "drill named"}));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  cScopedWorkingFolder inFolder(folder.path());
  CreateFoldersAndRun(runner);
  EXPECT_EQ(log.mid(3), QStringList({"top exported", "bottom exported", "drill exported"}));
}

TEST(CamExporterRunner, ListsTheFoldersOfTheOutputFilesOnce)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  cScopedWorkingFolder inFolder(folder.path());
  const QString here = QDir::currentPath();
  const struct {
    std::vector<QStringList> files;  // per exporter
    QStringList folders;
  } cases[] = {
      {{{"out/top.gbr"}, {"out/bot.gbr"}}, {here + "/out"}},
      {{{"out/top.gbr", "out/drill/d.xln"}, {"out/bot.gbr"}}, {here + "/out", here + "/out/drill"}},
      // Folders that differ in case are different folders here.
      {{{"A/x.gbr"}, {"a/y.gbr"}}, {here + "/A", here + "/a"}},
      {{{"plain.txt"}, {"/abs/olute/p.txt"}}, {here, "/abs/olute"}},
      {{{}, {}}, {}},
  };
  for (const auto& c : cases) {
    QStringList log;
    cExporters exporters;
    for (const QStringList& files : c.files)
      exporters.push_back(std::make_shared<cSpyExporter>(log, "x", files));
    cCamExporterRunner runner;
    runner.AddExporters(exporters);
    EXPECT_EQ(runner.GetOutputDirectories(), c.folders) << c.folders.join(' ').toStdString();
  }
}

TEST(CamExporterRunner, CreatesEveryFolderBeforeTheFirstExportAndGoesOnAfterAFailure)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString output = folder.filePath(QStringLiteral("out"));
  // A plain file where the second exporter needs a folder makes that exporter fail.
  ASSERT_TRUE(WriteFileBytes(folder.filePath(QStringLiteral("blocked")), "file"));
  QStringList log;
  const QString deep = output + "/a/b/c/top.gbr";
  const QString later = output + "/later/drill.xln";
  cCamExporterRunner runner;
  // The first exporter's file is three folders deep below a folder that is missing;
  // it looks for the last exporter's folder too when it runs.
  struct cFolderWatch : cSpyExporter {
    cFolderWatch(QStringList& log, const QString& file, QString watched)
        : cSpyExporter(log, "deep", {file}), log(log), watched(std::move(watched))
    {
    }
    void Export() override
    {
      log << (QFileInfo(watched).isDir() ? "later folder there" : "later folder missing");
      cSpyExporter::Export();
    }
    QStringList& log;
    QString watched;
  };
  runner.AddExporters({std::make_shared<cFolderWatch>(log, deep, output + "/later"),
                       std::make_shared<cSpyExporter>(log, "blocked", QStringList{folder.filePath("blocked/x.gbr")}),
                       std::make_shared<cSpyExporter>(log, "later", QStringList{later})});
  ASSERT_FALSE(QFileInfo::exists(output));
  CreateFoldersAndRun(runner);
  EXPECT_EQ(log.mid(3), QStringList({"later folder there", "deep exported", "blocked failed", "later exported"}));
  EXPECT_EQ(ReadFileBytes(deep), "deep");
  EXPECT_EQ(ReadFileBytes(later), "later");
}

TEST(CamExporterRunner, WithoutExportersNothingIsCreatedOrRun)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  cScopedWorkingFolder inFolder(folder.path());
  for (const cExporters& exporters : {cExporters(), cExporters{nullptr}}) {
    cCamExporterRunner runner;
    runner.AddExporters(exporters);
    EXPECT_EQ(runner.GetExporterCount(), 0);
    EXPECT_TRUE(runner.GetOutputFiles().isEmpty());
    EXPECT_TRUE(runner.GetOutputDirectories().isEmpty());
    CreateFoldersAndRun(runner);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  }
}

TEST(CamExporterRunner, OutputFoldersAreCreatedWithTheirParents)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("gerber/layers/top.gbr"));
  EnsureOutputDirectory(file);
  EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("gerber/layers"))).isDir());
  EXPECT_FALSE(QFileInfo::exists(file));
  EnsureOutputDirectory(file);  // already there: nothing changes
  EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("gerber/layers"))).isDir());
  // A bare file name has no folder to make.
  cScopedWorkingFolder inFolder(folder.path());
  EnsureOutputDirectory(QStringLiteral("plain.gbr"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"gerber"});
}

TEST(CamJob, AJobThatCannotRunYetIsAnErrorNeverASuccess)
{
  cCamJob job;
  EXPECT_FALSE(job.Parse(QJsonObject{{"outputs", QJsonArray()}}));
  EXPECT_EQ(job.GetErrors(), QStringList{"This version of the CAM processor cannot run JSON CAM jobs yet."});
  EXPECT_TRUE(job.GetOutputParsers().empty());
}
