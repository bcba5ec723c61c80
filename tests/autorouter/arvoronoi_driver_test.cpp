/*
 * Checks VorUdodadPass from the outside: what it returns, which phases it announces, what it
 * writes to the signals and which pending flag it leaves in the job file. tVorDriverBoard prepares
 * a job on a real board and records the phase names as the job emits them; the tests add their own
 * listeners, some of which call back into the job while the pass runs. Two tests build a small
 * layout by hand instead, for the board with nothing to route and for the order of the final
 * routing.
 */
#include "autorouter/arjob.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "autorouter/arvoronoi.h"
#include "autorouter/arvoronoi_route.h"
#include "editor/drawwindow.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "../model/board_file.h"
#include "message_answers.h"

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The order counts: the stop test uses the index as the phase to stop in and compares the recorded
// names with a prefix of this list. It also serves as a filter, so other activity texts are
// ignored.
const QStringList kVorPhaseNames = {
    QStringLiteral("Preprocessing"),           QStringLiteral("Merging polygons"),
    QStringLiteral("Making signals"),          QStringLiteral("Connecting contacts"),
    QStringLiteral("Removing stray segments"), QStringLiteral("Calculating capacity"),
    QStringLiteral("Removing tail segments"),  QStringLiteral("Evaluate length"),
};

bool VorDriverBoardWriter(cFile& file, cAutoMain& job) { return cAutoMain::WriteJobBoard(file, job); }
// Writes nothing and reports success, for the job built by hand that has no board behind it.
bool VorDriverNoBoard(cFile&, cAutoMain&) { return true; }

// Counts the parts of a signal that are not yet joined: 2 means one connection is open, 1 that all
// is connected, 0 that the signal has no segments. Pieces linked through chain are not counted.
int VorDriverParts(const tSignal* signal)
{
  int n = 0;
  for (const tSegment* s = signal->segments; s; s = s->next)
    ++n;
  return n;
}

// Two SMD parts and a connector with two open signals and one already routed, set up as
// a job with its job file and statistics, shown in a window that hears the job.
struct tVorDriverBoard {
  // Members are destroyed from last to first, so the job goes before the directory, the windows
  // and the drawing it was prepared on. Keep it declared after them.
  BoardFileTest::tLoadedBoard loaded;
  cMessageAnswers answers;
  cDrawWindow window;
  cDrawWindow routerWindow;
  QTemporaryDir dir;
  cAutoVoronoiMain job{0};
  QStringList phases;

  // The checks are EXPECT and not ASSERT because a constructor can't use the return inside ASSERT.
  tVorDriverBoard()
  {
    QFile file(QStringLiteral(KELVO_TEST_DATA_DIR "/autorouter/data/vor-obstacles.brd"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    loaded = BoardFileTest::LoadBoard(QString::fromUtf8(file.readAll()));
    EXPECT_TRUE(loaded.Board()) << loaded.report.toStdString();
    for (int i = 0; i < 8; ++i)
      answers.Answer(0x4000);
    window.SetDrawing(loaded.drawing.get());
    cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
    job.SetJobFileName(dir.filePath(QStringLiteral("vor.job")));
    job.CopyPassesFrom(loaded.Board()->GetAutorouterParams());
    loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
    EXPECT_TRUE(PrepareJob(job, &window, false, 0.0, true));
    loaded.drawing->EndUndoStep();
    EXPECT_TRUE(InitStatistics(job, true));
    CountConnections(job, *job.layout);
    // Zero goes into the file written next, so a 1 read later shows that the pass itself has
    // stored the job.
    job.vorUdodadPending = 0;
    EXPECT_TRUE(CreateJobFile(job, VorDriverBoardWriter));
    job.SetRouterDrawWindow(&routerWindow);
    // Connected last, so that activity texts sent during the set-up are not recorded.
    QObject::connect(&job, &cAutoMain::MsgActivitySignal, [this](const QString& text) {
      if (kVorPhaseNames.contains(text))
        phases << text;
    });
  }
  ~tVorDriverBoard()
  {
    job.SetRouterDrawWindow(nullptr);
    window.SetDrawing(nullptr);
  }
  tSignal* Signal(int number) const
  {
    for (tSignal* s = job.layout->signalList; s; s = s->next)
      if (s->number == number)
        return s;
    return nullptr;
  }
  // Reads the file anew on each call, so it tells what was stored and not what the job holds in
  // memory.
  int32_t PendingInFile() const { return ReadVorUdodadPending(job.JobFileName()); }
};

} // namespace

TEST(VorDriver, ABoardAlreadyRoutedIsStoredOnceAndLeftAlone)
{
  for (const bool withFile : {true, false}) {
    SCOPED_TRACE(withFile);
    // The failing store of the run without a file tells the user too.
    cMessageAnswers answers;
    QTemporaryDir dir;
    cAutoVoronoiMain job(0);
    job.layout = NewLayout(job);
    ASSERT_TRUE(InitStatistics(job, true));
    // Signal 1 gets no segment, signals 2 and 3 get one each. None has two parts to join, which is
    // what makes the board count as routed.
    for (int i = 0; i < 3; ++i) {
      tSignal* s = NewSignal(job, *job.layout, i + 1, 0, false);
      if (i > 0)
        NewSegment(job, s->segments);
    }
    job.vorUdodadPending = 0;
    if (withFile) {
      job.SetJobFileName(dir.filePath(QStringLiteral("routed.job")));
      ASSERT_TRUE(CreateJobFile(job, VorDriverNoBoard));
      ASSERT_EQ(ReadVorUdodadPending(job.JobFileName()), 0);
    }
    // The message of the failing store goes to stdout. The pass still returns true in that case.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(job.VorUdodadPass(job.layout->signalList));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, withFile ? "" : "Can't save job file\n");
    EXPECT_EQ(job.ActivityText(), QStringLiteral("Board already routed. Nothing to do."));
    if (withFile)
      EXPECT_EQ(ReadVorUdodadPending(job.JobFileName()), 1) << "stored with the pass pending";
    EXPECT_TRUE(job.layers.isEmpty()) << "no layers made";
    EXPECT_EQ(job.forwardProgress, 1) << "the refresh gate never closed";
    EXPECT_EQ(QString::fromLatin1(job.statistics->current->name), QStringLiteral("VorUdodad"));
  }
}

TEST(VorDriver, AStopInAnyPhaseEndsThePassWithThePassPendingInTheFile)
{
  for (int stopAt = 0; stopAt < kVorPhaseNames.size(); ++stopAt) {
    SCOPED_TRACE(kVorPhaseNames[stopAt].toStdString());
    // Each round needs a new board, since a stopped job keeps its refresh gate closed.
    tVorDriverBoard b;
    QObject::connect(&b.job, &cAutoMain::MsgActivitySignal, [&](const QString& text) {
      if (text == kVorPhaseNames[stopAt])
        b.job.RequestStop();
    });
    EXPECT_FALSE(b.job.VorUdodadPass(b.job.layout->signalList));
    // The phase in which the stop comes is still announced, but none after it: stopAt 2 gives the
    // first three names, up to "Making signals".
    EXPECT_EQ(b.phases, kVorPhaseNames.mid(0, stopAt + 1));
    EXPECT_EQ(b.PendingInFile(), 1);
    EXPECT_EQ(b.job.forwardProgress, 0) << "the gate stays closed for the job's life";
    EXPECT_EQ(VorDriverParts(b.Signal(2)), 2) << "nothing written";
    EXPECT_EQ(VorDriverParts(b.Signal(3)), 2);
  }
}

TEST(VorDriver, ThePassRoutesEverySignalWritesItsWiresAndClearsThePendingFlag)
{
  tVorDriverBoard b;
  int heldBack = 0;
  int refreshes = 0;
  bool running = true;
  QObject::connect(&b.job, &cAutoMain::MsgHeaderSignal, [&](const QString&) { ++refreshes; });
  QObject::connect(&b.job, &cAutoMain::MsgActivitySignal, [&](const QString& text) {
    if (!running || (text != QStringLiteral("Connecting contacts") && text != QStringLiteral("Evaluate length")))
      return;
    // RefreshStatus is called from inside the pass. If the header count stays the same, the
    // refresh was held back and adds 1, so the two phases chosen give 2.
    const int before = refreshes;
    b.job.RefreshStatus();
    heldBack += refreshes == before;
  });
  EXPECT_TRUE(b.job.VorUdodadPass(b.job.layout->signalList));
  running = false;
  EXPECT_EQ(heldBack, 2) << "refreshes emit nothing while the phases run";
  EXPECT_EQ(b.phases, kVorPhaseNames);
  const int before = refreshes;
  b.job.RefreshStatus();
  EXPECT_EQ(refreshes, before + 1) << "and again afterwards";
  EXPECT_EQ(b.job.HeaderText(), QStringLiteral("VorUdodad: "));

  EXPECT_EQ(b.PendingInFile(), 0);
  EXPECT_TRUE(b.job.layers.isEmpty()) << "the run's structures are freed";
  EXPECT_TRUE(b.job.routerSignals.isEmpty());
  for (int number : {2, 3}) {
    SCOPED_TRACE(number);
    const tSignal* s = b.Signal(number);
    ASSERT_EQ(VorDriverParts(s), 1);
    EXPECT_TRUE(s->segments->flags & kSegNewPath);
    int wires = 0;
    // A routed signal is one segment with its pieces linked through chain, so the new wires are
    // counted over the whole chain.
    for (const tSegment* part = s->segments; part; part = part->chain)
      for (const tWire* w = part->wires; w; w = w->next)
        wires += (w->flags & kObjNew) != 0;
    EXPECT_GT(wires, 0);
  }
  EXPECT_EQ(b.job.statistics->current->routed, 2);
  EXPECT_EQ(b.job.statistics->signalsDone, 2u);
  EXPECT_GE(b.job.statistics->connections, 2u);
}

TEST(VorDriver, ExcludedSignalsAreNotRoutedButCountInTheEvaluation)
{
  tVorDriverBoard b;
  b.Signal(3)->keep = 1;
  QStringList progress;
  bool evaluating = false;
  QObject::connect(&b.job, &cAutoMain::MsgActivitySignal, [&](const QString& text) {
    // Only a phase name changes the switch; other texts leave it as it is. Progress sent by the
    // phases before the evaluation is thereby left out.
    if (kVorPhaseNames.contains(text))
      evaluating = text == QStringLiteral("Evaluate length");
  });
  QObject::connect(&b.job, &cAutoMain::MsgProgressSignal, [&](int total, int done) {
    if (evaluating)
      progress << QStringLiteral("%1/%2").arg(total).arg(done);
  });
  EXPECT_TRUE(b.job.VorUdodadPass(b.job.layout->signalList));
  // The excluded signal is in the total and in the steps done: without it the list would be just
  // "1/1".
  EXPECT_EQ(progress, (QStringList{QStringLiteral("2/1"), QStringLiteral("2/2")}));
  EXPECT_EQ(VorDriverParts(b.Signal(2)), 1);
  EXPECT_EQ(VorDriverParts(b.Signal(3)), 2) << "excluded: left open";
  EXPECT_EQ(b.job.statistics->current->routed, 1);
}

TEST(VorDriver, FinalRoutingTakesTheShortestEvaluatedSignalsFirstAndThoseWithoutAWayLast)
{
  struct tCase {
    const char* name;
    std::vector<double> lengths; // negative: no variant
    std::vector<bool> excluded;
    // Positions in lengths, in the order expected for routing. In the second case the 10s at 1 and
    // 3 come first, then the 20s at 0 and 2.
    std::vector<int> order;
  };
  const tCase cases[] = {
      {"by length", {30, 10, 20}, {false, false, false}, {1, 2, 0}},
      {"equal lengths keep the list order", {20, 10, 20, 10}, {false, false, false, false}, {1, 3, 0, 2}},
      {"no way found goes last", {-1, 50, -1, 5}, {false, false, false, false}, {3, 1, 0, 2}},
      {"excluded ones are left out", {10, 5, 7}, {false, true, false}, {2, 0}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cAutoVoronoiMain job(0);
    job.layout = NewLayout(job);
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      tSignal* s = NewSignal(job, *job.layout, int(i + 1), 0, c.excluded[i]);
      job.routerSignals.append(new cRouterSignal(s));
      // A negative length leaves the signal without a variant, just as when the evaluation finds
      // no way.
      if (c.lengths[i] >= 0)
        NewVariant(*job.routerSignals.back())->length = c.lengths[i];
    }
    std::vector<int> order;
    // indexOf takes the list's own pointer type, so the const of the loop variable is cast away;
    // the signal is not changed.
    for (const cRouterSignal* s : OrderByEvaluatedLength(job))
      order.push_back(int(job.routerSignals.indexOf(const_cast<cRouterSignal*>(s))));
    EXPECT_EQ(order, c.order);
  }
}
