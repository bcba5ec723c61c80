// AUTO on nine ball-grid boards of a public routing benchmark, converted with rules that
// let a wire pass between two balls and a via stand between four (0.1 mm clearance,
// 0.3 mm vias with 0.15 mm drills, a 0.15 mm routing grid): five fields of 64 balls at
// 0.8 mm pitch and four of 32, each ball an element of its own. Per board: the
// completion, the time of AUTO and its ratio to the board's load measured in the same
// run, the vias and the design rule check's findings. KELVO_AUTO_BENCH_THREADS sets the
// pool (every core the process may run on by default), KELVO_BALLGRID_BOARDS picks
// boards by their numbers ("214,233" ...).
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_auto_outcome.h"
#include "file_contents.h"
#include "threadwork.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const std::vector<int>& BallGridBoards()
{
  static const std::vector<int> boards = {214, 242, 246, 251, 264, 233, 267, 280, 284};
  return boards;
}

std::vector<int> ChosenBallGridBoards()
{
  std::vector<int> chosen;
  for (const QByteArray& word : qgetenv("KELVO_BALLGRID_BOARDS").split(',')) {
    bool ok = false;
    const int number = word.trimmed().toInt(&ok);
    if (ok)
      chosen.push_back(number);
  }
  return chosen.empty() ? BallGridBoards() : chosen;
}

QString BallGridFindingsText(const tArAutoOutcome& outcome)
{
  QStringList kinds;
  for (const auto& kind : outcome.findings)
    kinds << QStringLiteral("%1:%2").arg(kind.first).arg(kind.second);
  return kinds.isEmpty() ? QStringLiteral("none") : kinds.join(QLatin1Char(' '));
}

} // namespace

TEST(ArBallGridBenchmark, DISABLED_AutoOnTheNineBallGridBoardsAgainstTheirLoad)
{
  const QByteArray threadsText = qgetenv("KELVO_AUTO_BENCH_THREADS");
  const int threads = threadsText.toInt() > 0 ? threadsText.toInt() : ProcessorsForThisProgram();
  {
    // The first load of a run also warms what every later one finds ready.
    const QByteArray first = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/ballgrid-267.brd"));
    QString report;
    std::unique_ptr<oDrawing> warm(LoadDrawingFromXml(QStringLiteral("warm.brd"), QString::fromUtf8(first), &report));
  }
  QStringList rows;
  for (const int number : ChosenBallGridBoards()) {
    const QString name = QStringLiteral("ballgrid-%1.brd").arg(number);
    const QByteArray bytes = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/") + name);
    ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
    const QString text = QString::fromUtf8(bytes);
    QString report;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<oDrawing> drawing(LoadDrawingFromXml(name, text, &report));
    const double loadMs = double(clock.nsecsElapsed()) / 1e6;
    ASSERT_TRUE(drawing && drawing->GetBoard()) << report.toStdString();
    const int balls = int(text.count(QRegularExpression(QStringLiteral("dx=\"0\\.378\""))));
    const tArAutoOutcome outcome = ArRunAuto(text, threads, true);
    static const QRegularExpression percentText(QStringLiteral("(\\d+(\\.\\d+)?) ?% finished"));
    const QRegularExpressionMatch percent = percentText.match(outcome.finished);
    const QString completion = percent.hasMatch() ? percent.captured(1) + QLatin1Char('%') : QStringLiteral("-");
    std::printf("%s (%d balls): load %.1f ms, AUTO %.0f ms on %d pool threads (%.0fx the load), %s, %d vias, DRC %d (%s)\n",
                qPrintable(name), balls, loadMs, outcome.ms, threads, loadMs > 0 ? outcome.ms / loadMs : 0.0,
                qPrintable(completion), outcome.vias, outcome.Findings(), qPrintable(BallGridFindingsText(outcome)));
    std::fflush(stdout);
    rows << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7")
                .arg(number)
                .arg(balls)
                .arg(completion)
                .arg(outcome.ms / 1000, 0, 'f', 1)
                .arg(loadMs > 0 ? outcome.ms / loadMs : 0.0, 0, 'f', 0)
                .arg(outcome.vias)
                .arg(outcome.Findings());
    EXPECT_FALSE(outcome.finished.isEmpty()) << name.toStdString();
  }
  std::printf("board | balls | finished | AUTO s | x load | vias | DRC\n");
  for (const QString& row : rows)
    std::printf("%s\n", qPrintable(row));
}
