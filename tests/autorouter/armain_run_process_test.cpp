// kelvo -C runs AUTO headless: the variants dialog closes itself with the best variant,
// the written board has every connection routed and keeps the design rules.
#include "autorouter/arparams.h"
#include "checks/calcrat.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_bga_auto.h"
#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "file_contents.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// What a run leaves behind, held in memory: the folder it ran in is deleted before the caller sees
// this. The drawing is owned here and is null when the board file could not be loaded, so each
// test asserts it before use.
struct tAutoRunOutcome {
  cProcessResult process;
  std::unique_ptr<oDrawing> drawing;
  QStringList files;
  QString statistics;
  // The statistics files of the single jobs (small_00.pro, ...), one after the other.
  QString jobStatistics;
};

// The board is small.brd, by default the three pairs of the run tests.
tAutoRunOutcome RunAutoInKelvo(const QString& commands, const std::function<void(const QString& folder)>& prepare,
                               const QString& boardText = ArRunBoard::BoardText({"GND", "VCC", "DATA"}))
{
  // The temporary folder goes when this function returns, so the board, the file list and the
  // statistics are all read before that.
  tAutoRunOutcome outcome;
  QTemporaryDir home;
  const QString file = QDir(home.path()).filePath(QStringLiteral("small.brd"));
  EXPECT_TRUE(WriteFileBytes(file, boardText.toUtf8()));
  // Runs once the board is in place and before the process starts, so a control file written here
  // is there when AUTO LOAD asks for it.
  prepare(home.path());
  cProcessOptions options;
  options.home = home.path();
  // The folder is home and working directory at once, so the bare control file names in the
  // commands need no path.
  options.workingDirectory = home.path();
  options.timeoutMs = 240000;
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  // Qt's offscreen platform lets the program run on a machine without a display.
  options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
  outcome.process = RunKelvo({QStringLiteral("-C"), commands, file}, options);
  QString report;
  // The board is loaded from disk, not taken from the process, so the checks see what a reader of
  // the file would see. A run that never reaches WRITE leaves the board text put there above.
  outcome.drawing.reset(LoadDrawingFromXml(file, QString::fromUtf8(ReadFileBytes(file)), &report));
  // Only names that begin with small are listed: route.ctl and grid.ctl do not show up in the
  // checks for leftover files.
  outcome.files = QDir(home.path()).entryList({QStringLiteral("small*")}, QDir::Files, QDir::Name);
  outcome.statistics = QString::fromLocal8Bit(ReadFileBytes(QDir(home.path()).filePath(QStringLiteral("small.pro"))));
  // Sorted by name, so small_00.pro comes before small_01.pro; small.pro has no underscore and
  // does not match.
  for (const QString& name : QDir(home.path()).entryList({QStringLiteral("small_*.pro")}, QDir::Files, QDir::Name))
    outcome.jobStatistics += QString::fromLocal8Bit(ReadFileBytes(QDir(home.path()).filePath(name)));
  return outcome;
}

// Airwires left once the ratsnest is calculated again.
int AirwiresAfterRatsnest(oBoard& board)
{
  // Counting alone would trust the airwires stored in the file; they are calculated anew first,
  // which changes the board passed in.
  CalculateRatsnest(&board, nullptr, nullptr);
  return CountBoardCopper(board).airwires;
}

// Counts clearance findings alone, so connections still open do not fail a test that only asks for
// kept distances. A kind without an entry in the map counts as 0.
int ClearanceFindings(oDrawing& drawing)
{
  const std::map<int, int> findings = ArDrcFindingsByKind(drawing);
  const auto clearance = findings.find(cDrcPolygon::kindClearance);
  return clearance == findings.end() ? 0 : clearance->second;
}

} // namespace

TEST(ArJobRunProcess, AutoOnTheCommandLineRoutesTheBoardWithOrWithoutAControlFile)
{
  struct tCase {
    const char* name;
    const char* commands;
    bool controlFile;
  };
  const tCase cases[] = {
      {"stored parameters", "AUTO; WRITE; QUIT", false},
      {"control file", "AUTO LOAD route.ctl; AUTO; WRITE; QUIT", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    const tAutoRunOutcome outcome = RunAutoInKelvo(QString::fromLatin1(c.commands), [&](const QString& folder) {
      // Without a control file the folder holds just the board, and AUTO runs on the parameters
      // stored in it.
      if (!c.controlFile)
        return;
      // The route pass of the file pays more for a via than the board's own.
      cArParams defaults;
      defaults.InitPasses(true);
      tArPassList passes = defaults.GetPasses();
      // The value serves as a mark to be found again in the written board. It goes into all
      // passes, though one pass is looked at afterwards.
      for (tArPassParams& pass : passes)
        pass.cfVia = 77;
      // A failed assertion leaves only this lambda, not the test: the process is still started and
      // the later checks run too.
      ASSERT_TRUE(WriteControlFile(QDir(folder).filePath(QStringLiteral("route.ctl")), passes, true));
    });
    EXPECT_EQ(outcome.process.exitCode, 0) << outcome.process.standardError.toStdString();
    EXPECT_FALSE(outcome.process.timedOut);
    ASSERT_TRUE(outcome.drawing && outcome.drawing->GetBoard());
    oBoard& board = *outcome.drawing->GetBoard();
    EXPECT_EQ(AirwiresAfterRatsnest(board), 0);
    EXPECT_EQ(ClearanceFindings(*outcome.drawing), 0);
    EXPECT_TRUE(outcome.statistics.startsWith(QStringLiteral("Kelvo AutoRouter Statistics:")));
    EXPECT_TRUE(outcome.statistics.contains(QStringLiteral("100.0% finished"))) << outcome.statistics.toStdString();
    EXPECT_TRUE(outcome.files.filter(QStringLiteral(".job")).isEmpty()) << outcome.files.join('|').toStdString();
    EXPECT_TRUE(outcome.files.filter(QStringLiteral("_")).isEmpty()) << "no per-job statistics either";
    EXPECT_TRUE(outcome.files.contains(QStringLiteral("small.pro")));
    const tArPassParams* route = FindPass(board.GetAutorouterParams().GetPasses(), 3);
    ASSERT_NE(route, nullptr);
    // Compares two truths, so it checks both ways: 77 must come back with the control file and
    // must not be there without it. The first case thus shows that 77 is not simply what the board
    // had.
    EXPECT_EQ(route->cfVia == 77, c.controlFile) << "the board keeps the parameters it was routed with";
  }
}

TEST(ArJobRunProcess, AutoBgaOnTheCommandLineWritesTheEscapesAndLeavesNoJobFile)
{
  const QString text = DeclaredBgaBoardText(tBgaBoardShape{6, 3}, QString());
  std::unique_ptr<oDrawing> unrouted;
  {
    QString report;
    unrouted.reset(LoadDrawingFromXml(QStringLiteral("small.brd"), text, &report));
    ASSERT_TRUE(unrouted && unrouted->GetBoard()) << report.toStdString();
  }
  // Counted in the same way as after the run, with a fresh ratsnest, so that the two numbers can
  // be compared.
  const int airwiresBefore = AirwiresAfterRatsnest(*unrouted->GetBoard());
  const tAutoRunOutcome outcome =
      RunAutoInKelvo(QStringLiteral("AUTO BGA; WRITE; QUIT"), [](const QString&) {}, text);
  EXPECT_EQ(outcome.process.exitCode, 0) << outcome.process.standardError.toStdString();
  EXPECT_FALSE(outcome.process.timedOut);
  ASSERT_TRUE(outcome.drawing && outcome.drawing->GetBoard());
  oBoard& board = *outcome.drawing->GetBoard();
  EXPECT_GT(CountBoardCopper(board).wires, 0) << "the escapes were written";
  // Escapes need not complete a connection, so the count may stay equal; it must not grow.
  EXPECT_LE(AirwiresAfterRatsnest(board), airwiresBefore);
  EXPECT_EQ(ClearanceFindings(*outcome.drawing), 0);
  for (const char* left : {".job", ".bga", "_"})
    EXPECT_TRUE(outcome.files.filter(QString::fromLatin1(left)).isEmpty()) << outcome.files.join('|').toStdString();
  EXPECT_TRUE(outcome.files.contains(QStringLiteral("small.pro")));
  EXPECT_TRUE(outcome.statistics.startsWith(QStringLiteral("Kelvo AutoRouter Statistics:")));
}

// A 600 x 600 mm board on a 1 mil grid needs more cells than the routing matrix holds:
// that limit, not the memory, stops the job. The run says so with the cells needed and
// the limit, on its error output and in the statistics, writes nothing, ends with exit
// code 1, and the statistics give the time the job stopped as its end.
TEST(ArJobRunProcess, ABoardTooLargeForTheGridSaysSoAndEndsWithExitOne)
{
  QString text = ArRunBoard::BoardText({"GND"});
  // The closing tag with its line break is 9 characters, so the range ends just behind it and the
  // outline text has to bring both tags itself.
  const int from = text.indexOf(QStringLiteral("<plain>\n")), to = text.indexOf(QStringLiteral("</plain>\n")) + 9;
  ASSERT_GT(from, 0);
  text.replace(from, to - from, ArOutlinePlainText(600, 600));
  const tAutoRunOutcome outcome = RunAutoInKelvo(
      QStringLiteral("AUTO LOAD grid.ctl; AUTO; WRITE; QUIT"),
      [](const QString& folder) {
        cArParams defaults;
        defaults.InitPasses(true);
        tArPassList passes = defaults.GetPasses();
        // At 320000 units per mm, 8128 units are 0.0254 mm, or 1 mil: 600 / 0.0254 gives the 23622
        // cells a side expected below, above the limit of 16378.
        passes.front().RoutingGrid = 8128;
        passes.front().AutoGrid = 0;
        passes.front().VorUdodadVariant = 0;
        ASSERT_TRUE(WriteControlFile(QDir(folder).filePath(QStringLiteral("grid.ctl")), passes, true));
      },
      text);
  const QString errors = QString::fromLocal8Bit(outcome.process.standardError);
  EXPECT_FALSE(outcome.process.timedOut);
  EXPECT_EQ(outcome.process.exitCode, 1) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QLatin1String("larger routing grid"))) << errors.toStdString();
  EXPECT_TRUE(errors.contains(QLatin1String("23622 x 23622"))) << "the cells needed: " << errors.toStdString();
  EXPECT_TRUE(errors.contains(QLatin1String("16378"))) << "the limit: " << errors.toStdString();
  EXPECT_FALSE(errors.contains(QLatin1String("Out of memory"))) << errors.toStdString();
  // Every job's statistics, one file each.
  const QString statistics = outcome.jobStatistics;
  ASSERT_TRUE(statistics.contains(QLatin1String("Kelvo AutoRouter Statistics:"))) << outcome.files.join('|').toStdString();
  EXPECT_FALSE(statistics.contains(QLatin1String("Out of memory"))) << statistics.toStdString();
  EXPECT_TRUE(statistics.contains(QLatin1String("larger routing grid"))) << statistics.toStdString();
  // An end time left at zero would print as a date in 1970, the start of Unix time.
  EXPECT_FALSE(statistics.contains(QLatin1String("1970"))) << statistics.toStdString();
  ASSERT_TRUE(outcome.drawing && outcome.drawing->GetBoard());
  EXPECT_EQ(CountBoardCopper(*outcome.drawing->GetBoard()).wires, 0);
}
