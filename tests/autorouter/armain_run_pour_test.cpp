// AUTO on boards whose jobs restore their best result, with a ground pour or with a via
// cost far beyond what the setup dialogs offer: every run ends with the board there and
// its ratsnest as the job counted it; and a board of seven pours, whose optimize passes
// once routed one connection of GND back to its own pour for ever, ends as the same board
// without them does.
#include "autorouter/arparams.h"
#include "checks/calcrat.h"
#include "geometry/primitiv.h"
#include "checks/drc.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"

#include "ar_bga_auto.h"
#include "ar_crowded_board.h"
#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "../model/board_file.h"
#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace ArRunBoard;

namespace {

int OpenAirwires(tArRunBoard& board)
{
  CalculateRatsnest(board.board(), nullptr, nullptr);
  int open = 0;
  ForEachObject(board.board()->GetSignals(), [&](oAny* object) { open += board.Airwires(object->GetName()); });
  return open;
}

} // namespace

// The jobs run side by side on the pool and restore their best results from their own
// threads, which once painted the restored copper onto the editor's canvas from there,
// and a via cost of the whole 32 bits came out of the grid's scaling as the cheapest.
TEST(ArJobRunPour, RunsThatRestoreTheirBestResultEndWithTheRatsnestTheyCount)
{
  const struct {
    const char* name;
    bool pour;
    int vorUdodad;
    int32_t cfVia;
  } cases[] = {{"GND pour, classic job", true, 0, 8},
               {"GND pour, with the VorUdodad job", true, 1, 8},
               {"no pour, cfVia 2147483647", false, 0, INT32_MAX}};
  for (const auto& c : cases)
    for (uint32_t run = 0; run < 5; ++run) {
      SCOPED_TRACE(testing::Message() << c.name << ", run " << run + 1);
      tArRunBoard board(CrowdedThreePinBoardText(c.pour, 12 + run), QStringLiteral("crowded.brd"), 0);
      // A canvas on the screen has a display device the jobs' threads could reach.
      board.window->show();
      const int connections = OpenAirwires(board);
      ASSERT_GE(connections, 32);
      tArPassList& passes = board.board()->GetAutorouterParams().Passes();
      ASSERT_FALSE(passes.empty());
      passes.front().VorUdodadVariant = c.vorUdodad;
      passes.front().Efforts = 0;
      tArPassParams* route = FindPass(passes, 3);
      ASSERT_TRUE(route);
      route->cfVia = c.cfVia;
      cMessageAnswers answers;
      tAnsweredRun dialog;
      dialog.answer.onCanvas = true;
      board.Type(QStringLiteral("AUTO;"));
      ASSERT_FALSE(dialog.answer.routed.isEmpty());
      EXPECT_EQ(dialog.answer.states.front(), QStringLiteral("completed"));
      const int open = OpenAirwires(board);
      EXPECT_NEAR(dialog.answer.routed.front(), 100.0 * (connections - open) / connections, 0.05)
          << open << " airwires of " << connections << " connections left";
      if (c.cfVia == INT32_MAX) {
        const std::map<int, int> findings = ArDrcFindingsByKind(*board.drawing());
        EXPECT_EQ(findings.count(dkDrillDistance), 0u) << "vias laid side by side";
      }
      std::unique_ptr<oDrawing> back(LoadDrawingFromXml(board.path, board.Text(), nullptr));
      EXPECT_TRUE(back) << "the routed board reads back";
    }
}

namespace {

struct tPourRun {
  cProcessResult process;
  std::unique_ptr<oDrawing> drawing;
  QString statistics;
};

// kelvo -C with the commands on a copy of the board text, as board.brd in a folder of its
// own; the process runner's watchdog ends a run that does not end.
tPourRun RunKelvoOn(const QByteArray& boardText, const QString& commands, const QString& written)
{
  tPourRun run;
  QTemporaryDir home;
  const QString file = QDir(home.path()).filePath(QStringLiteral("board.brd"));
  EXPECT_TRUE(WriteFileBytes(file, boardText));
  cProcessOptions options;
  options.home = home.path();
  options.workingDirectory = home.path();
  options.timeoutMs = 300000;
  options.environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("offscreen");
  // The editor's window stays while the commands run, as it does for a user.
  options.environment[QStringLiteral("KELVO_TEST_CLOSE_WINDOWS_MS")] = QString();
  run.process = RunKelvo({QStringLiteral("-C"), commands, file}, options);
  const QString out = QDir(home.path()).filePath(written);
  QString report;
  run.drawing.reset(LoadDrawingFromXml(out, QString::fromUtf8(ReadFileBytes(out)), &report));
  run.statistics = QString::fromLocal8Bit(ReadFileBytes(QDir(home.path()).filePath(QStringLiteral("board.pro"))));
  return run;
}

QString FinalLine(const QString& statistics)
{
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Final *: *([0-9.]+% finished)")).match(statistics);
  return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TEST(ArJobRunPour, AutoInTheConsoleEndsOnBoardsWithPours)
{
  const QByteArray seven = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/seven-pours-60.brd"));
  ASSERT_FALSE(seven.isEmpty());
  QString plain = QString::fromUtf8(seven);
  plain.remove(QRegularExpression(QStringLiteral("<polygon[^>]*>.*?</polygon>\n?"),
                                  QRegularExpression::DotMatchesEverythingOption));
  ASSERT_NE(plain.size(), seven.size());
  const struct {
    const char* name;
    QByteArray text;
    // Every connection routed before AUTO: the job has only the pours' own to make.
    bool routed;
  } cases[] = {{"seven bottom pours of GND", seven, true},
               {"the same board without its pours", plain.toUtf8(), true},
               {"a GND pour over a crowded board", CrowdedThreePinBoardText(true, 12).toUtf8(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tPourRun run = RunKelvoOn(c.text, QStringLiteral("AUTO; WRITE @out.brd; QUIT"), QStringLiteral("out.brd"));
    ASSERT_FALSE(run.process.timedOut) << "AUTO did not end";
    ASSERT_FALSE(run.process.crashed) << run.process.standardError.toStdString();
    EXPECT_EQ(run.process.exitCode, 0) << run.process.standardError.toStdString();
    ASSERT_TRUE(run.drawing) << "the written board reads back: " << run.process.standardError.toStdString();
    const QString final = FinalLine(run.statistics);
    EXPECT_FALSE(final.isEmpty()) << run.statistics.toStdString();
    if (c.routed) {
      EXPECT_EQ(final, QStringLiteral("100.0% finished")) << run.statistics.toStdString();
      // The pours join what they cover once they are filled, as RATSNEST fills them.
      run.drawing->GetBoard()->CalculatePolygons(true, 0, true, IdentityTransformation);
      CalculateRatsnest(run.drawing->GetBoard(), nullptr, nullptr);
      EXPECT_EQ(CountBoardCopper(*run.drawing->GetBoard()).airwires, 0);
    }
  }
}

// The crowded board of 28 three-pin signals with its GND pour over the whole bottom, the
// pour poured again around the job's copper: the job finishes at least what it finishes
// without the pour, GND's pads stay on its pour, and the check finds nothing more.
TEST(ArJobRunPour, AGroundPourOverACrowdedBoardCostsItNoConnection)
{
  for (int vorUdodad : {0, 1}) {
    SCOPED_TRACE(vorUdodad ? "VorUdodad first" : "classic job");
    double completion[2] = {0, 0};
    std::map<int, int> findings[2];
    for (const bool pour : {false, true}) {
      tArRunBoard board(CrowdedThreePinBoardText(pour, 12, 28), QStringLiteral("crowded.brd"), 0);
      const int connections = OpenAirwires(board);
      ASSERT_GE(connections, 56);
      tArPassList& passes = board.board()->GetAutorouterParams().Passes();
      ASSERT_FALSE(passes.empty());
      passes.front().VorUdodadVariant = vorUdodad;
      passes.front().Efforts = 0;
      cMessageAnswers answers;
      tAnsweredRun dialog;
      board.Type(QStringLiteral("AUTO;"));
      ASSERT_FALSE(dialog.answer.routed.isEmpty());
      const int open = OpenAirwires(board);
      completion[pour] = 100.0 * (connections - open) / connections;
      findings[pour] = ArDrcFindingsByKind(*board.drawing());
      if (pour) {
        EXPECT_EQ(board.Airwires(QStringLiteral("GND")), 0) << "every GND pad on its pour";
      }
    }
    EXPECT_GE(completion[1], completion[0]);
    for (const auto& [kind, count] : findings[1]) {
      const auto other = findings[0].find(kind);
      EXPECT_LE(count, other == findings[0].end() ? 0 : other->second) << "findings of kind " << kind;
    }
  }
}
