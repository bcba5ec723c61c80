// The job run after AUTO: job files written and listed, the jobs on the pool while the
// routing variants dialog is open, the chosen variant onto the board, the status texts
// and the statistics files; reading job files back.
#include "autorouter/armain.h"
#include "autorouter/armain_run.h"
#include "autorouter/arstore.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/jobfiles.h"
#include "checks/calcrat.h"
#include "cstools.h"

#include "ar_drc_findings.h"
#include "ar_run_board.h"
#include "seeded_board.h"
#include "message_answers.h"
#include "status_texts.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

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
// middle of the wire, exactly on its grid line. With a curve the wire is an arc of that
// many degrees between the same two pads.
QString TJunctionBoardText(double curve = 0)
{
  QString wire = ArWireText(10.16, 10.16, 27.94, 10.16, 1, 0.1524);
  if (curve != 0)
    wire.replace(QLatin1String("/>"), QStringLiteral(" curve=\"%1\"/>").arg(curve));
  return BoardFileTest::BoardDocument([&wire](const QString& empty) {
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
                     wire + QStringLiteral("</signal>\n</signals>\n"));
    return body;
  });
}

std::vector<const oWire*> CopperWiresOf(const oSignal* signal, bool arcs)
{
  std::vector<const oWire*> wires;
  if (!signal)
    return wires;
  for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current(); it.Next())
    if (const oWire* wire = child->ToWire())
      if (wire->GetLayer() >= 1 && wire->GetLayer() <= 16 && wire->IsArc() == arcs)
        wires.push_back(wire);
  return wires;
}

int AirwiresOf(const oSignal* signal)
{
  int count = 0;
  if (signal)
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oWire* wire = child->ToWire())
        count += wire->IsAirWire();
  return count;
}

struct tArcGeometry {
  double cx = 0, cy = 0, r = 0;
};

tArcGeometry GeometryOf(const oWire& arc)
{
  tArcGeometry g;
  arc.GetArcCenter(g.cx, g.cy, &g.r);
  return g;
}

// The signal's arcs as two arcs of the circle given, joined at one point away from both
// of the original ends, which are theirs; that point is returned.
tPoint ExpectSplitArc(const oSignal* signal, const tArcGeometry& circle, tPoint a, tPoint b, double tolerance)
{
  const std::vector<const oWire*> arcs = CopperWiresOf(signal, true);
  EXPECT_EQ(arcs.size(), 2u) << "the arc met in its middle is split there";
  if (arcs.size() != 2)
    return tPoint();
  for (const oWire* arc : arcs) {
    const tArcGeometry g = GeometryOf(*arc);
    EXPECT_NEAR(g.cx, circle.cx, tolerance);
    EXPECT_NEAR(g.cy, circle.cy, tolerance);
    EXPECT_NEAR(g.r, circle.r, tolerance);
  }
  // The end the two share and the ends they keep of the original arc.
  tPoint shared;
  int sharedCount = 0;
  std::vector<tPoint> others;
  for (tPoint p : {arcs[0]->OneEnd(), arcs[0]->OtherEnd()})
    if (p == arcs[1]->OneEnd() || p == arcs[1]->OtherEnd()) {
      shared = p;
      ++sharedCount;
    }
  EXPECT_EQ(sharedCount, 1) << "the two arcs meet at one end";
  for (const oWire* arc : arcs)
    for (tPoint p : {arc->OneEnd(), arc->OtherEnd()})
      if (p != shared)
        others.push_back(p);
  EXPECT_TRUE(others.size() == 2 && ((others[0] == a && others[1] == b) || (others[0] == b && others[1] == a)))
    << "the pieces keep the arc's own ends";
  EXPECT_NE(shared, a);
  EXPECT_NE(shared, b);
  EXPECT_NEAR(std::hypot(shared.x - circle.cx, shared.y - circle.cy), circle.r, 2.0)
    << "the split point lies on the arc's circle";
  return shared;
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

// An arc is met away from its ends only within the router's straight-piece view of it:
// the arc is split at its own point there and the new path ends on that point, so the
// connection the job counts routed is connected on the board, and stays so once read back.
TEST(ArJobRun, APathThatEndsOnTheMiddleOfAnArcOfItsSignalSplitsTheArcThere)
{
  // With the VorUdodad variant on, row 0 is the VorUdodad job and row 1 the grid job. The
  // VorUdodad job takes the 120 degree arc's inner pad straight to the first pad and
  // leaves the arc as it is.
  struct tCase {
    double curve;
    int vorUdodad;
    int row;
    bool meetsArc;
  };
  const tCase cases[] = {{60, 0, 0, true},  {-60, 0, 0, true}, {120, 0, 0, true}, {60, 1, 0, true},
                         {-60, 1, 0, true}, {120, 1, 0, false}, {120, 1, 1, true}};
  const tPoint first(RoundToInt(10.16 * 320000), RoundToInt(10.16 * 320000));
  const tPoint second(RoundToInt(27.94 * 320000), RoundToInt(10.16 * 320000));
  // Centre and radius of the pieces follow from ends on whole units.
  const double tolerance = 0.001 * 320000;
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "curve " << c.curve << ", VorUdodad " << c.vorUdodad << ", row " << c.row);
    tArRunBoard board(TJunctionBoardText(c.curve), QStringLiteral("tj.brd"), 0);
    const std::vector<const oWire*> before = CopperWiresOf(board.Signal(QStringLiteral("S")), true);
    ASSERT_EQ(before.size(), 1u);
    const tArcGeometry circle = GeometryOf(*before.front());
    tArPassParams& head = board.board()->GetAutorouterParams().Passes().front();
    head.AutoGrid = 0;
    head.VorUdodadVariant = c.vorUdodad;
    head.RoutingGrid = 406400;
    head.PrefDir[0] = 0;
    head.PrefDir[15] = 2;
    cMessageAnswers answers;
    tAnsweredRun dialog;
    dialog.answer.row = c.row;
    board.Type(QStringLiteral("AUTO;"));
    ASSERT_GT(dialog.answer.routed.size(), c.row);
    EXPECT_DOUBLE_EQ(dialog.answer.routed[c.row], 100.0);
    CalculateRatsnest(board.board(), nullptr, nullptr);
    const QString text = board.Text();
    EXPECT_EQ(board.Airwires(QStringLiteral("S")), 0) << text.toStdString();
    tPoint split;
    if (c.meetsArc) {
      split = ExpectSplitArc(board.Signal(QStringLiteral("S")), circle, first, second, tolerance);
      int ending = 0;
      for (const oWire* wire : CopperWiresOf(board.Signal(QStringLiteral("S")), false))
        ending += wire->OneEnd() == split || wire->OtherEnd() == split;
      EXPECT_EQ(ending, 1) << "the new path ends on the split point\n" << text.toStdString();
    } else {
      const std::vector<const oWire*> arcs = CopperWiresOf(board.Signal(QStringLiteral("S")), true);
      ASSERT_EQ(arcs.size(), 1u) << text.toStdString();
      EXPECT_EQ(arcs.front()->OneEnd(), first);
      EXPECT_EQ(arcs.front()->OtherEnd(), second);
    }

    BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(text);
    ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
    const oSignal* again = loaded.Board()->FindSignal(QStringLiteral("S"));
    if (c.meetsArc)
      EXPECT_EQ(ExpectSplitArc(again, circle, first, second, tolerance), split);
    else
      EXPECT_EQ(CopperWiresOf(again, true).size(), 1u);
    EXPECT_EQ(CopperWiresOf(again, false).size(), CopperWiresOf(board.Signal(QStringLiteral("S")), false).size());
    CalculateRatsnest(loaded.Board(), nullptr, nullptr);
    EXPECT_EQ(AirwiresOf(again), 0);
  }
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
