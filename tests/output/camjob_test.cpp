// The exporter runner of the CAM processor and the job document.
#include "cam_ui/parser/symbolreplacer.h"
#include "file_contents.h"
#include "model/o_board.h"
#include "output/camjob.h"
#include "qt_print.h"
#include "scoped_environment.h"

#include "cam_demo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

// The pours are calculated once for the run: every exporter runs in the same kept-pours
// run, and the next run of the runner is another one.
TEST(CamExporterRunner, RunsAllExportersInOneKeptPoursRun)
{
  struct cRunWatch : CamExporter::ICamExporter {
    explicit cRunWatch(std::vector<uint64_t>& runs) : runs(runs) {}
    void Export() override { runs.push_back(cKeptPoursScope::CurrentRun()); }
    QStringList GetOutputFiles() const override { return {}; }
    void SetOutputFileName() override {}
    std::vector<uint64_t>& runs;
  };
  std::vector<uint64_t> runs;
  cCamExporterRunner runner;
  runner.AddExporters({std::make_shared<cRunWatch>(runs), std::make_shared<cRunWatch>(runs)});
  runner.Run();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NE(runs[0], 0u);
  EXPECT_EQ(runs[1], runs[0]);
  EXPECT_EQ(cKeptPoursScope::CurrentRun(), 0u);
  runner.Run();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_NE(runs[2], runs[0]);
  EXPECT_EQ(runs[3], runs[2]);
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

namespace CamJobTest {
// A job as the templates write it, around the sections given (the inside of
// "outputs"), with the header keys of the changes replaced; a null value removes one.
QJsonObject Job(const QString& sections, const QJsonObject& changes = QJsonObject())
{
  QJsonObject job{{"type", "Kelvo CAM job"},
                  {"timestamp", "2018-09-15T00:00:00"},
                  {"version", "9.2.0"},
                  {"units", "metric"},
                  {"output_type", "directory"},
                  {"author", QJsonObject{{"name", "Test"}, {"email", "test@example.org"}}},
                  {"description", QJsonObject{{"EN", "A job of the tests."}}}};
  job.insert("outputs", QJsonDocument::fromJson(("[" + sections + "]").toUtf8()).array());
  for (auto it = changes.begin(); it != changes.end(); ++it) {
    if (it.value().isNull())
      job.remove(it.key());
    else
      job.insert(it.key(), it.value());
  }
  return job;
}

const QString GoodDrawing =
    QStringLiteral(R"({"output_type": "drawing", "filename_prefix": "d", "outputs": []})");
const QString GoodAssembly =
    QStringLiteral(R"({"output_type": "assembly", "filename_prefix": "a", "outputs": []})");
const QString BadDrill = QStringLiteral(R"({"output_type": "drill", "outputs": []})");
const QString DrillError = QStringLiteral("Drills section does not specify output precision");
}  // namespace CamJobTest

TEST(CamJob, ParsesTheHeaderAndTheOutputsOrSaysWhyNot)
{
  const QString unitsError = QStringLiteral("Invalid units option should be a string (imperial, metric)");
  const struct {
    const char* what;
    QJsonObject job;
    bool verdict;
    QStringList errors;
    int parsers;
  } cases[] = {
      {"two sections", Job(GoodDrawing + "," + GoodAssembly), true, {}, 2},
      {"no outputs", Job(QString()), true, {}, 0},
      // Texts that do not stop the parse are dropped when it succeeds.
      {"unknown output type", Job(R"({"output_type": "pdf"})"), true, {}, 0},
      {"timestamp no text", Job(GoodDrawing, {{"timestamp", 5}}), true, {}, 1},
      {"units MM", Job(GoodDrawing, {{"units", "MM"}}), false, {unitsError}, 0},
      {"units mm and no author", Job(GoodDrawing, {{"units", "mm"}, {"author", QJsonValue()}}), false, {unitsError},
       0},
      // A job without an author fails without a word.
      {"no author", Job(GoodDrawing, {{"author", QJsonValue()}}), false, {}, 0},
      {"failing output after texts",
       Job(R"({"output_type": "Gerber"}, )" + BadDrill + "," + GoodDrawing, {{"type", 1}}),
       false,
       {"Invalid type should be a string", "Invalid output type (Gerber)", DrillError},
       0},
  };
  for (const auto& c : cases) {
    cCamJob job;
    EXPECT_EQ(job.Parse(c.job), c.verdict) << c.what;
    EXPECT_EQ(job.GetErrors(), c.errors) << c.what;
    EXPECT_EQ(int(job.GetOutputParsers().size()), c.parsers) << c.what;
    EXPECT_EQ(job.GetDescription(), QStringLiteral("A job of the tests.")) << c.what;
  }
}

TEST(CamJob, AFailedParseKeepsTheParsersOfTheGoodOneBefore)
{
  cCamJob job;
  ASSERT_TRUE(job.Parse(Job(GoodDrawing + "," + GoodAssembly)));
  const auto first = job.GetOutputParsers();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_FALSE(job.Parse(Job(GoodDrawing + "," + BadDrill, {{"timestamp", 1}})));
  const QStringList second{
      "Invalid timestamp should be a string with format 2017-08-23T23:51:48.607Z", DrillError};
  EXPECT_EQ(job.GetErrors(), second);
  EXPECT_EQ(job.GetOutputParsers(), first);
  // Each parse starts without the texts of the one before.
  EXPECT_FALSE(job.Parse(Job(BadDrill)));
  EXPECT_EQ(job.GetErrors(), QStringList{DrillError});
  ASSERT_TRUE(job.Parse(Job(GoodAssembly)));
  EXPECT_TRUE(job.GetErrors().isEmpty());
  ASSERT_EQ(job.GetOutputParsers().size(), 1u);
  EXPECT_NE(job.GetOutputParsers()[0], first[1]);
}

TEST(CamJob, SharesItsPlaceholderTableAndHandsOnTheSettingsAndWarnings)
{
  QString report;
  const auto board = output_test::LoadBoardText(output_test::CamDemoText(), &report);
  ASSERT_TRUE(board) << qPrintable(report);
  const QString gerber = QStringLiteral(R"({"output_type": "gerber", "filename_prefix": "%N",
      "format_specifier": {"integer": 3, "decimal": 4}, "generate_job_file": false, "version": "RS274X",
      "outputs": [{"polarity": "positive", "layers": [1], "name": "Top", "filename_format": "%PREFIX/top.gbr",
        "config": {"file_function": "copper", "layer": 1, "layer_details": "signal", "layer_type": "top"}}]})");
  const QString warning =
      QStringLiteral("Copper layer 16 specified in layer stack, not referenced by any Gerber output item");

  // Without a board "%N" keeps the value the table had.
  const auto replacer = std::make_shared<SymbolReplacer>();
  replacer->SetBoardName(QStringLiteral("earlier"));
  cCamJob boardless;
  boardless.SetSymbolReplacer(replacer);
  // (A Gerber output names its files while it parses, which sets "%N" of its own.)
  ASSERT_TRUE(boardless.Parse(Job(GoodDrawing)));
  EXPECT_EQ(replacer->Expand(QStringLiteral("%N")), QStringLiteral("earlier"));
  EXPECT_TRUE(boardless.GetWarnings().empty());

  for (bool fails : {false, true}) {
    cCamJob job;
    job.SetBoard(board.get());
    job.SetOutputDirectory(QStringLiteral("/out"));
    job.SetSymbolReplacer(replacer);
    // Warnings come in both outcomes, the failing drill output's (a span that no
    // file covers) too.
    EXPECT_EQ(job.Parse(Job(fails ? gerber + "," + BadDrill : gerber)), !fails);
    ASSERT_EQ(job.GetWarnings().size(), fails ? 2u : 1u);
    EXPECT_EQ(job.GetWarnings()[0].text, warning);
    if (fails)
      continue;
    ASSERT_EQ(job.GetOutputParsers().size(), 1u);
    const auto exporters = job.GetOutputParsers()[0]->CreateExporters();
    ASSERT_EQ(exporters.size(), 1u);
    exporters[0]->SetOutputFileName();
    EXPECT_EQ(exporters[0]->GetOutputFiles(), QStringList{"/out/cam-demo/top.gbr"});
  }
}
