// AUTO BGA on a board with a real ball-grid array, with or without the BGA settings
// dialog: the escape job runs on the pool while the variants dialog waits for it, its
// escapes reach the board in the command's undo step, and the board keeps its design
// rules.
#include "autorouter/d_autodialogs.h"
#include "autorouter/jobfiles.h"
#include "checks/calcrat.h"

#include "ar_bga_auto.h"
#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "ar_thread_limits.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "screenshot.h"
#include "status_texts.h"

#include <QDialog>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>

using namespace ArRunBoard;

// Types AUTO BGA with its closing semicolon and no dialog answers queued, then compares the board
// before and after by text, copper counts, rule findings and the ink in two pictures. The "before"
// values are taken once the airwires are calculated, and UNDO comes last because it takes away the
// copper that the other checks look at.
TEST(ArJobRunBga, AutoBgaEscapesTheDeclaredBgaOntoTheBoardInOneUndoStep)
{
  ArThreadLimits limits;
  QThreadPool* pool = QThreadPool::globalInstance();
  // The program's own limit and the pool's are set to the same 3. It has to differ from 1, or the
  // check after the run could not tell a lifted one-thread limit from one that stayed.
  initialMaxThreads = 3;
  pool->setMaxThreadCount(3);
  tArRunBoard board(DeclaredBgaBoardText(tBgaBoardShape{6, 3}, QString()), QStringLiteral("bga.brd"), 0);
  ASSERT_NE(board.board(), nullptr);
  // The field of balls in the middle of the 26 mm board.
  board.canvas().SetViewArea(8 * 320000, 18 * 320000, 8 * 320000, 18 * 320000);
  // The airwires drawn before as after, so that the pictures differ by the escapes.
  CalculateRatsnest(board.board(), nullptr, nullptr);
  cMessageAnswers answers;
  cStatusTexts status;
  const QString before = board.Text();
  const tBoardCopper copperBefore = CountBoardCopper(*board.board());
  const std::map<int, int> findingsBefore = ArDrcFindingsByKind(*board.drawing());
  const QImage pictureBefore = SaveScreenshot(&board.canvas(), QStringLiteral("autorouter-bga-before-auto"));

  board.Type(QStringLiteral("AUTO BGA;"));
  EXPECT_EQ(board.window->GetCurrentCommand(), nullptr);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  // contains() compares whole list entries, so this looks for a status text that is exactly
  // "terminated", while filter() below also finds its words inside a longer text such as "100.0%
  // finished".
  EXPECT_FALSE(status.texts.contains(QStringLiteral("terminated"))) << status.texts.join('|').toStdString();
  EXPECT_EQ(pool->maxThreadCount(), 3) << "the one-thread limit of the escape run is lifted";
  EXPECT_TRUE(ListJobFiles(board.path).isEmpty());
  EXPECT_TRUE(ListJobFiles(board.path, QStringLiteral(".bga")).isEmpty());

  EXPECT_FALSE(status.texts.filter(QStringLiteral("% finished")).isEmpty()) << status.texts.join('|').toStdString();
  EXPECT_EQ(board.Files(), (QStringList{QStringLiteral("bga.brd"), QStringLiteral("bga.pro")}))
      << "neither the run's job file nor the escape job's first file is left";

  const tBoardCopper copperAfter = CountBoardCopper(*board.board());
  EXPECT_GT(copperAfter.wires, copperBefore.wires) << "the escapes are on the board";
  // Without airwires at the start, the comparison that follows would say nothing about connections
  // that the escapes could have made.
  EXPECT_GT(copperBefore.airwires, 0);
  EXPECT_LE(copperAfter.airwires, copperBefore.airwires) << "an escape adds no connection to make";
  const std::map<int, int> findings = ArDrcFindingsByKind(*board.drawing());
  // Clearance findings must be absent altogether, whatever the board had before. The other kinds
  // may only not grow: a kind with 2 findings before may have up to 2 now, and a kind missing from
  // the earlier map counts as 0. Airwires are left out here because they are compared above.
  EXPECT_EQ(findings.count(cDrcPolygon::kindClearance), 0u);
  for (const auto& finding : findings)
    if (finding.first != cDrcPolygon::kindAirwire)
      EXPECT_LE(finding.second, findingsBefore.count(finding.first) ? findingsBefore.at(finding.first) : 0)
          << "finding kind " << finding.first;
  // The view area is still the one set before the first picture, so both show the same part of the
  // board and their ink can be compared.
  const QImage pictureAfter = SaveScreenshot(&board.canvas(), QStringLiteral("autorouter-bga-after-auto"));
  EXPECT_GT(CountInk(pictureAfter), CountInk(pictureBefore)) << "the escape wires are drawn";

  board.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(board.Text(), before) << "one undo step takes the whole run back";
}

TEST(ArJobRunBga, AutoBgaEndedWithoutSemicolonAsksForTheSettingsFirst)
{
  // Each pass builds its own board, message answers and driver, so the cancelled pass starts
  // without copper or status texts from the accepted one.
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "settings accepted" : "settings cancelled");
    ArThreadLimits limits;
    tArRunBoard board(DeclaredBgaBoardText(tBgaBoardShape{6, 3}, QString()), QStringLiteral("bga.brd"), 0);
    ASSERT_NE(board.board(), nullptr);
    cMessageAnswers answers;
    cStatusTexts status;
    cModalDriver driver(120000);
    bool settingsShown = false;
    // Queued before the command is typed, because the dialog opens while Type() is still running.
    // If the dialog is another one than expected, it is rejected, so the command can end and
    // settingsShown reports the mismatch.
    driver.Queue([&](QWidget* shown) {
      auto* settings = dynamic_cast<cBgaDialog*>(shown);
      settingsShown = settings != nullptr;
      if (settings && accept)
        settings->accept();
      else if (auto* dialog = dynamic_cast<QDialog*>(shown))
        dialog->reject();
    });
    const QString before = board.Text();
    const int wiresBefore = CountBoardCopper(*board.board()).wires;
    board.Type(QStringLiteral("AUTO BGA"));
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(driver.Handled(), 1) << "the variants dialog closes by itself";
    EXPECT_EQ(board.window->GetCurrentCommand(), nullptr);
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    // Comparing with accept checks both directions: accepted settings must add wires, and
    // cancelled ones must not. The status text below is tested the same way.
    EXPECT_EQ(CountBoardCopper(*board.board()).wires > wiresBefore, accept);
    EXPECT_EQ(!status.texts.filter(QStringLiteral("% finished")).isEmpty(), accept)
        << status.texts.join('|').toStdString();
    EXPECT_TRUE(board.Files().filter(QStringLiteral(".job")).isEmpty());
    EXPECT_TRUE(board.Files().filter(QStringLiteral(".bga")).isEmpty()) << board.Files().join('|').toStdString();
    if (!accept)
      EXPECT_EQ(board.Text(), before) << "a cancelled setting changes nothing";
    // After cancelled settings the text was already equal to the first one, and UNDO must leave it
    // so.
    board.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(board.Text(), before);
  }
}
