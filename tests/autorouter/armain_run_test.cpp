// The job run after AUTO: job files written and listed, the jobs on the pool while the
// routing variants dialog is open, the chosen variant onto the board, the status texts
// and the statistics files; reading job files back.
#include "autorouter/armain.h"
#include "autorouter/armain_run.h"
#include "autorouter/arstore.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/jobfiles.h"
#include "checks/calcrat.h"

#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "seeded_board.h"
#include "message_answers.h"
#include "status_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <map>

using namespace ArRunBoard;

namespace {

// The variants of a run as the AUTO command hands them over: numbered from 0, each with
// the board's parameters, named after the board file.
struct tArRunJobs {
  QList<cAutoMain*> jobs;
  QList<cAutoBGAMain*> bgaJobs;

  tArRunJobs(tArRunBoard& board, int count)
  {
    cAutoMain::ResetJobCounter();
    for (int i = 0; i < count; ++i) {
      cAutoMain* job = new cAutoMain();
      job->CopyPassesFrom(board.board()->GetAutorouterParams());
      job->SetJobFileName(JobFileBase(board.path) + QString::asprintf("_%02d.job", job->JobNumber()));
      jobs.append(job);
    }
  }
  ~tArRunJobs() { qDeleteAll(jobs); }
};

QString FileText(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

TEST(ArJobRun, AnAcceptedRunRoutesTheBoardAndKeepsOnlyTheSelectedJobsStatistics)
{
  struct tCase {
    const char* name;
    int row;
    uint32_t keepJobFiles;
  };
  const tCase cases[] = {{"End Job on the first variant", 0, 0}, {"Evaluate on the second", 1, 1}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tArRunBoard board;
    cMessageAnswers answers;
    cStatusTexts status;
    tAnsweredRun dialog;
    dialog.answer.row = c.row;
    dialog.answer.keepJobFiles = c.keepJobFiles;
    // Left from an earlier run: replaced.
    QFile(board.File(QStringLiteral("small_05.pro"))).open(QIODevice::WriteOnly);
    tArRunJobs run(board, 2);
    board.drawing()->BeginUndoStep(QStringLiteral("AUTO"));
    cRunAuto runner(&board.canvas(), 0, true, true, QString(), &run.jobs, &run.bgaJobs);
    runner.Execute();
    board.drawing()->EndUndoStep();

    EXPECT_EQ(dialog.answer.built, 1);
    EXPECT_TRUE(dialog.answer.started);
    EXPECT_TRUE(dialog.answer.autoFinish);
    EXPECT_FALSE(dialog.answer.bgaMode);
    EXPECT_EQ(dialog.answer.states, (QStringList{QStringLiteral("completed"), QStringLiteral("completed")}));
    EXPECT_EQ(runner.GetSelectedJob(), run.jobs[c.row]);
    for (const QString& name : {QStringLiteral("GND"), QStringLiteral("VCC"), QStringLiteral("DATA")}) {
      EXPECT_GT(board.CopperWires(name), 0) << name.toStdString();
      EXPECT_EQ(board.Airwires(name), 0) << name.toStdString();
    }
    EXPECT_TRUE(status.texts.contains(QStringLiteral("100.0% finished"))) << status.texts.join('|').toStdString();
    const QString statistics = FileText(board.File(QStringLiteral("small.pro")));
    EXPECT_TRUE(statistics.startsWith(QStringLiteral("Kelvo AutoRouter Statistics:"))) << statistics.toStdString();
    EXPECT_TRUE(statistics.contains(QStringLiteral("100.0% finished"))) << statistics.toStdString();
    QStringList expected{QStringLiteral("small.brd"), QStringLiteral("small.pro")};
    if (c.keepJobFiles)
      expected << QStringLiteral("small_00.job") << QStringLiteral("small_01.job");
    expected.sort();
    EXPECT_EQ(board.Files(), expected);
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  }
}

TEST(ArJobRun, ACancelledRunWritesEveryJobsStatisticsKeepsTheJobFilesAndLeavesTheBoard)
{
  tArRunBoard board;
  cStatusTexts status;
  tAnsweredRun dialog;
  dialog.answer.accept = false;
  QFile(board.File(QStringLiteral("small.pro"))).open(QIODevice::WriteOnly);
  const QString before = board.Text();
  tArRunJobs run(board, 3);
  board.drawing()->BeginUndoStep(QStringLiteral("AUTO"));
  cRunAuto runner(&board.canvas(), 0, true, true, QString(), &run.jobs, &run.bgaJobs);
  runner.Execute();
  board.drawing()->EndUndoStep();

  EXPECT_TRUE(status.texts.contains(QStringLiteral("Job terminated"))) << status.texts.join('|').toStdString();
  EXPECT_FALSE(status.texts.contains(QStringLiteral("100.0% finished")));
  EXPECT_EQ(board.Files(), (QStringList{"small.brd", "small_00.job", "small_00.pro", "small_01.job", "small_01.pro",
                                        "small_02.job", "small_02.pro"}));
  EXPECT_TRUE(FileText(board.File(QStringLiteral("small_01.pro"))).startsWith("Kelvo AutoRouter Statistics:"));
  EXPECT_EQ(board.Text(), before) << "nothing of the jobs reached the board";
}

TEST(ArJobRun, ModeMinusOneRunsAndShowsNothing)
{
  tArRunBoard board;
  cStatusTexts status;
  tAnsweredRun dialog;
  const QString before = board.Text();
  tArRunJobs run(board, 1);
  cRunAuto runner(&board.canvas(), -1, true, true, QString(), &run.jobs, &run.bgaJobs);
  runner.Execute();
  EXPECT_EQ(dialog.answer.built, 0);
  EXPECT_TRUE(status.texts.isEmpty()) << status.texts.join('|').toStdString();
  EXPECT_EQ(board.Files(), QStringList{"small.brd"});
  EXPECT_EQ(run.jobs.first()->GetState(), arsWaiting);
  EXPECT_EQ(board.Text(), before);
}

TEST(ArJobRun, OnlyTheSignalsNamedToTheCommandAreRouted)
{
  tArRunBoard board;
  tAnsweredRun dialog;
  // What AUTO VCC leaves: the routing mark on VCC alone.
  board.Signal(QStringLiteral("VCC"))->SetFlags(kArRoutingMark);
  tArRunJobs run(board, 1);
  board.drawing()->BeginUndoStep(QStringLiteral("AUTO"));
  cRunAuto runner(&board.canvas(), 0, true, true, QStringLiteral(" VCC"), &run.jobs, &run.bgaJobs);
  runner.Execute();
  board.drawing()->EndUndoStep();
  EXPECT_GT(board.CopperWires(QStringLiteral("VCC")), 0);
  EXPECT_EQ(board.Airwires(QStringLiteral("VCC")), 0);
  EXPECT_EQ(board.CopperWires(QStringLiteral("GND")), 0);
  EXPECT_EQ(board.CopperWires(QStringLiteral("DATA")), 0);
  EXPECT_FALSE(board.Signal(QStringLiteral("VCC"))->GetFlags() & kArRoutingMark) << "the marks are taken off";
}

TEST(ArJobRun, ABoardWithABlankInItsNameListsAndDeletesOnlyItsOwnFiles)
{
  tArRunBoard board({QStringLiteral("GND")}, QStringLiteral("my board.brd"));
  tAnsweredRun dialog;
  const QStringList strangers{"my_board_00.job", "my_board_00.pro", "board_00.job", "my_00.job", "my.pro"};
  for (const QString& name : strangers)
    QFile(board.File(name)).open(QIODevice::WriteOnly);
  tArRunJobs run(board, 2);
  board.drawing()->BeginUndoStep(QStringLiteral("AUTO"));
  {
    cRunAuto writer(&board.canvas(), 0, true, true, QString(), &run.jobs, &run.bgaJobs);
    ASSERT_TRUE(writer.WriteJobFiles());
  }
  EXPECT_EQ(ListJobFiles(board.path), (QStringList{"my board_00.job", "my board_01.job"}));
  cRunAuto runner(&board.canvas(), 0, true, true, QString(), &run.jobs, &run.bgaJobs);
  runner.Execute();
  board.drawing()->EndUndoStep();
  QStringList expected = strangers;
  expected << "my board.brd" << "my board.pro";
  expected.sort();
  EXPECT_EQ(board.Files(), expected);
}

TEST(ArJobRun, JobFilesAreReadBackWhenTheyAreValidAndNumbered)
{
  tArRunBoard board;
  tAnsweredRun dialog;
  dialog.answer.accept = false;
  {
    tArRunJobs run(board, 2);
    board.drawing()->BeginUndoStep(QStringLiteral("AUTO"));
    cRunAuto runner(&board.canvas(), 0, true, true, QString(), &run.jobs, &run.bgaJobs);
    runner.Execute();
    board.drawing()->EndUndoStep();
  }
  // A copy of a real job file without two digits, and a file that is no job file.
  ASSERT_TRUE(QFile::copy(board.File("small_01.job"), board.File("small_x1.job")));
  ASSERT_TRUE(QFile::copy(board.File("small_01.job"), board.File("small_1.job")));
  QFile broken(board.File("small_07.job"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a job file");
  broken.close();
  const QStringList names = ListJobFiles(board.path);
  EXPECT_EQ(names.size(), 5);

  QList<cAutoMain*> jobs;
  int count = 0;
  double best = 0.0;
  LoadJobFiles(QFileInfo(board.path).absolutePath(), names, jobs, count, best);
  ASSERT_EQ(jobs.size(), 2);
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(best, 100.0);
  EXPECT_EQ(jobs[0]->JobNumber(), 0);
  EXPECT_EQ(jobs[1]->JobNumber(), 1);
  EXPECT_EQ(dynamic_cast<cAutoVoronoiMain*>(jobs[1]), nullptr) << "no VorUdodad work is pending";
  EXPECT_EQ(jobs[1]->JobFileName(), board.File("small_01.job"));
  EXPECT_EQ(jobs[1]->GetPasses().size(), board.board()->GetAutorouterParams().GetPasses().size())
      << "the parameters of the stored board";
  EXPECT_EQ(jobs[1]->layout, nullptr) << "the state that was read is released";
  qDeleteAll(jobs);
}

TEST(ArJobRun, TheVariantsDialogClosesItselfWithTheBestAndThePoolSizeChangesNothing)
{
  QThreadPool* pool = QThreadPool::globalInstance();
  const int saved = pool->maxThreadCount();
  QStringList boards;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " pool threads");
    pool->setMaxThreadCount(threads);
    tArRunBoard board;
    cMessageAnswers answers;
    cStatusTexts status;
    board.Type(QStringLiteral("AUTO;"));
    EXPECT_TRUE(status.texts.contains(QStringLiteral("100.0% finished"))) << status.texts.join('|').toStdString();
    EXPECT_TRUE(ListJobFiles(board.path).isEmpty());
    EXPECT_EQ(pool->maxThreadCount(), threads) << "the limit stays after the run";
    for (const QString& name : {QStringLiteral("GND"), QStringLiteral("VCC"), QStringLiteral("DATA")})
      EXPECT_EQ(board.Airwires(name), 0) << name.toStdString();
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    const QString text = board.Text();
    boards << text.mid(text.indexOf(QStringLiteral("<signals>")));
  }
  pool->setMaxThreadCount(saved);
  EXPECT_EQ(boards[0], boards[1]);
}

TEST(ArJobRun, EveryVariantRoutesPairsAtAnyDistanceFromTheBoardEdgeOutsideItsClearance)
{
  // The first pad of the row lies that far from the left edge of the outline; every
  // distance leaves the pad's copper clear of the board-edge clearance (1.016 mm), so
  // every variant of every effort must route all three pairs.
  const double distances[] = {1.6, 2, 3, 4, 5, 6, 7, 8, 10};
  for (int effort : {0, 1, 2})
    for (double left : distances) {
      SCOPED_TRACE(testing::Message() << "effort " << effort << ", " << left << " mm from the edge");
      tArRunBoard board(BoardText({QStringLiteral("GND"), QStringLiteral("VCC"), QStringLiteral("DATA")}, left),
                        QStringLiteral("small.brd"), 0);
      board.board()->GetAutorouterParams().Passes().front().Efforts = effort;
      cMessageAnswers answers;
      tAnsweredRun dialog;
      board.Type(QStringLiteral("AUTO;"));
      EXPECT_EQ(dialog.answer.built, 1);
      ASSERT_FALSE(dialog.answer.routed.isEmpty());
      for (int i = 0; i < dialog.answer.routed.size(); ++i)
        EXPECT_DOUBLE_EQ(dialog.answer.routed[i], 100.0) << "variant " << i + 1;
      for (const QString& name : {QStringLiteral("GND"), QStringLiteral("VCC"), QStringLiteral("DATA")})
        EXPECT_EQ(board.Airwires(name), 0) << name.toStdString();
      EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    }
}

TEST(ArJobRun, APadThatHoldsNoGridCellCentreIsStillConnected)
{
  // With a 50 mil grid a 1 mm pad at these distances from the edge falls between two
  // columns of cell centres (at 6 mm the second pad does); the finer grids hold a centre
  // in every pad. The connection must still be made, its wires reaching both pads.
  const double grids[] = {406400, 203200, 160000};
  const double distances[] = {1.8, 2.0, 3.1, 3.4, 6, 8};
  for (double grid : grids)
    for (double left : distances) {
      SCOPED_TRACE(testing::Message() << "grid " << grid << ", " << left << " mm from the edge");
      tArRunBoard board(BoardText({QStringLiteral("GND")}, left), QStringLiteral("small.brd"), 0);
      tArPassParams& head = board.board()->GetAutorouterParams().Passes().front();
      head.AutoGrid = 0;
      head.VorUdodadVariant = 0;
      head.RoutingGrid = grid;
      cMessageAnswers answers;
      tAnsweredRun dialog;
      board.Type(QStringLiteral("AUTO;"));
      ASSERT_FALSE(dialog.answer.routed.isEmpty());
      for (int i = 0; i < dialog.answer.routed.size(); ++i)
        EXPECT_DOUBLE_EQ(dialog.answer.routed[i], 100.0) << "variant " << i + 1;
      EXPECT_EQ(board.Airwires(QStringLiteral("GND")), 0) << "the wires reach both pads";
      EXPECT_GT(board.CopperWires(QStringLiteral("GND")), 0);
      const std::map<int, int> findings = ArDrcFindingsByKind(*board.drawing());
      EXPECT_EQ(findings.count(cDrcPolygon::kindClearance), 0u);
      EXPECT_EQ(findings.count(cDrcPolygon::kindAirwire), 0u);
    }
}

namespace {

// Three through-hole pads of one signal S, a straight wire of S from the first to the
// second, the third above the wire's middle: the path to the third pad ends on the
// middle of the wire, exactly on its grid line.
QString TJunctionBoardText()
{
  return BoardFileTest::BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"), ArOutlinePlainText(40.64, 30.48));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"P\">\n"
                                "<pad name=\"1\" x=\"0\" y=\"0\" drill=\"0.8\" diameter=\"1.6\"/>\n"
                                "</package>\n</packages>\n</library>\n</libraries>\n"));
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n"
                                "<element name=\"J1\" library=\"lib\" package=\"P\" value=\"\" x=\"10.16\" y=\"10.16\"/>\n"
                                "<element name=\"J2\" library=\"lib\" package=\"P\" value=\"\" x=\"27.94\" y=\"10.16\"/>\n"
                                "<element name=\"J3\" library=\"lib\" package=\"P\" value=\"\" x=\"19.05\" y=\"22.86\"/>\n"
                                "</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"S\">\n<contactref element=\"J1\" pad=\"1\"/>\n"
                                "<contactref element=\"J2\" pad=\"1\"/>\n<contactref element=\"J3\" pad=\"1\"/>\n") +
                     ArWireText(10.16, 10.16, 27.94, 10.16, 1, 0.1524) + QStringLiteral("</signal>\n</signals>\n"));
    return body;
  });
}

} // namespace

// A connection the job counts routed is connected on the board: the new wire that ends
// on the middle of the old one splits it there, so the board's own ratsnest leaves no
// airwire. The VorUdodad job, which joins its paths otherwise, is switched off.
TEST(ArJobRun, APathThatEndsOnTheMiddleOfAWireOfItsSignalConnectsToIt)
{
  tArRunBoard board(TJunctionBoardText(), QStringLiteral("tj.brd"), 0);
  tArPassParams& head = board.board()->GetAutorouterParams().Passes().front();
  head.AutoGrid = 0;
  head.VorUdodadVariant = 0;
  head.RoutingGrid = 406400;
  head.PrefDir[0] = 0;
  head.PrefDir[15] = 2;
  cMessageAnswers answers;
  tAnsweredRun dialog;
  board.Type(QStringLiteral("AUTO;"));
  ASSERT_FALSE(dialog.answer.routed.isEmpty());
  for (int i = 0; i < dialog.answer.routed.size(); ++i)
    EXPECT_DOUBLE_EQ(dialog.answer.routed[i], 100.0) << "variant " << i + 1;
  CalculateRatsnest(board.board(), nullptr, nullptr);
  EXPECT_EQ(board.Airwires(QStringLiteral("S")), 0) << board.Text().toStdString();
  EXPECT_GT(board.CopperWires(QStringLiteral("S")), 2) << "the old wire stays whole";
}

// On generated boards of two- and three-contact signals, with the VorUdodad job off and
// on, what the job counts routed is connected on the board: the connections its routed
// figure leaves open are exactly the airwires the board's own ratsnest gives afterwards.
TEST(ArJobRun, TheRoutedFigureOfAGeneratedBoardIsTheBoardsOwnRatsnest)
{
  struct tCase {
    uint32_t seed;
    int nets;
    int vorUdodad;
  };
  const tCase cases[] = {{1, 12, 0}, {2, 12, 0}, {3, 12, 0}, {4, 12, 0}, {1, 40, 0}, {2, 12, 1}, {1, 40, 1}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", " << c.nets << " nets, VorUdodad " << c.vorUdodad);
    tArRunBoard board(MakeSeededRoutingBoardText(c.seed, c.nets), QStringLiteral("generated.brd"), 0);
    CalculateRatsnest(board.board(), nullptr, nullptr);
    int connections = 0;
    ForEachObject(board.board()->GetSignals(), [&](oAny* object) { connections += board.Airwires(object->GetName()); });
    ASSERT_GT(connections, c.nets);
    tArPassParams& head = board.board()->GetAutorouterParams().Passes().front();
    head.VorUdodadVariant = c.vorUdodad;
    head.Efforts = 0;
    cMessageAnswers answers;
    tAnsweredRun dialog;
    board.Type(QStringLiteral("AUTO;"));
    ASSERT_FALSE(dialog.answer.routed.isEmpty());
    CalculateRatsnest(board.board(), nullptr, nullptr);
    int open = 0;
    ForEachObject(board.board()->GetSignals(), [&](oAny* object) { open += board.Airwires(object->GetName()); });
    const double routed = dialog.answer.routed.front();
    EXPECT_NEAR(routed, 100.0 * (connections - open) / connections, 0.05)
      << open << " airwires of " << connections << " connections left";
    if (routed == 100.0)
      EXPECT_EQ(open, 0);
  }
}
