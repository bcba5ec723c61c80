// What AUTO makes of the board's cut-outs: a cut-out only takes copper away from the
// pours around it, so routes cross it as if it were not there.
#include "autorouter/arparams.h"
#include "checks/calcrat.h"
#include "checks/designrules.h"
#include "checks/drc.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_list.h"
#include "model/o_signal.h"
#include "model/o_wire.h"

#include "../model/board_file.h"
#include "ar_bga_auto.h"
#include "ar_crowded_board.h"
#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "file_contents.h"
#include "message_answers.h"
#include "process_runner.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace ArRunBoard;

namespace {

constexpr double kUnitsPerMm = 320000.0;

QString Vertices(double x1, double y1, double x2, double y2)
{
  return QStringLiteral("<vertex x=\"%1\" y=\"%2\"/><vertex x=\"%3\" y=\"%2\"/><vertex x=\"%3\" y=\"%4\"/>"
                        "<vertex x=\"%1\" y=\"%4\"/>")
      .arg(x1)
      .arg(y1)
      .arg(x2)
      .arg(y2);
}

QString Cutout(double x1, double y1, double x2, double y2, int layer)
{
  return QStringLiteral("<polygon width=\"0.254\" layer=\"%1\" pour=\"cutout\">%2</polygon>\n")
      .arg(layer)
      .arg(Vertices(x1, y1, x2, y2));
}

// AUTO on the board as a user types it, the variants dialog taking the result of the
// job that routed most; the routed share of every job, the share taken, and the
// airwires left after RATSNEST.
struct tAutoRun {
  QList<double> routed;
  QStringList states;
  double taken = -1;
  int airwires = -1;
};

// With a layer given, the jobs route on that layer alone.
tAutoRun RunAuto(tArRunBoard& board, int vorUdodad, int onlyLayer = 0)
{
  tArPassList& passes = board.board()->GetAutorouterParams().Passes();
  EXPECT_FALSE(passes.empty());
  if (!passes.empty()) {
    passes.front().VorUdodadVariant = vorUdodad;
    if (onlyLayer)
      passes.front().PrefDir[onlyLayer == 1 ? 15 : 0] = ardNotRouted;
  }
  cMessageAnswers answers;
  tAnsweredRun dialog;
  dialog.answer.bestRow = true;
  board.Type(QStringLiteral("AUTO;"));
  tAutoRun run;
  run.routed = dialog.answer.routed;
  run.states = dialog.answer.states;
  if (dialog.answer.row < run.routed.size())
    run.taken = run.routed[dialog.answer.row];
  CalculateRatsnest(board.board(), nullptr, nullptr);
  run.airwires = CountBoardCopper(*board.board()).airwires;
  return run;
}

} // namespace

// The crowded board of three-pin signals routes whole without cut-outs; a cut-out over
// the board on the top, or on both sides, once left a quarter of it or all of it unrouted.
TEST(ArBoardCuts, ACutoutIsNoObstacle)
{
  const QString board = CrowdedThreePinBoardText(false, 12, 28);
  const int from = board.indexOf(QLatin1String("</plain>"));
  ASSERT_GT(from, 0);
  // The board's size from its outline: eight columns and eleven rows of 5.08 mm.
  const double width = 5.08 * 9, height = 5.08 * 12;
  const QString top = Cutout(2, 2, width - 2, height - 2, 1),
                bottom = Cutout(2, 2, width - 2, height - 2, 16);
  // A cut-out around the pad of the package, on both sides: the pour around the pad
  // keeps away from it, the pad itself is reached as before.
  const QString padCutouts = Cutout(-1.5, -1.5, 1.5, 1.5, 1) + Cutout(-1.5, -1.5, 1.5, 1.5, 16);
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"without cut-outs", board},
      {"a cut-out over the top", QString(board).insert(from, top)},
      {"cut-outs over both sides", QString(board).insert(from, top + bottom)},
      {"a cut-out around each pad in the package",
       QString(board).replace(QLatin1String("shape=\"round\"/>\n"),
                              QStringLiteral("shape=\"round\"/>\n") + padCutouts)},
      {"a signal's cut-outs over both sides",
       QString(board).replace(QLatin1String("<signal name=\"S0\">\n"),
                              QStringLiteral("<signal name=\"S0\">\n") + top + bottom)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) {
      ASSERT_NE(c.text, board) << "the case changes the board";
    }
    tArRunBoard run(c.text, QStringLiteral("cut.brd"), 0);
    ASSERT_TRUE(run.board());
    const tAutoRun result = RunAuto(run, 0);
    ASSERT_FALSE(result.routed.isEmpty());
    for (int job = 0; job < result.routed.size(); ++job) {
      EXPECT_EQ(result.states[job], QStringLiteral("completed")) << "job " << job;
      EXPECT_DOUBLE_EQ(result.routed[job], 100.0) << "job " << job;
    }
    EXPECT_EQ(result.airwires, 0);
    const std::map<int, int> findings = ArDrcFindingsByKind(*run.drawing());
    EXPECT_TRUE(findings.empty()) << findings.size() << " kinds of DRC findings, the first "
                                  << findings.begin()->first;
  }
}
