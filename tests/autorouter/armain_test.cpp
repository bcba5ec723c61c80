/*
 * Drives cAutoMain jobs directly, without the AUTO command or the variants dialog, and checks what
 * a job stores, signals, draws and picks next. Tests build a job on the stack, give it rules,
 * statistics or a layout made by hand, and compare the signals heard and the fields left behind. A
 * window attached with SetRouterDrawWindow decides whether texts and drawing signals go out, so
 * several tests compare the job with and without one. Jobs that really run go through the global
 * thread pool, and their results are read once the pool is idle. The last tests check the order in
 * which signals and their parts are taken for routing.
 */
#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "checks/designrules.h"
#include "checks/dfvias.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include "../model/board_file.h"
#include "message_answers.h"
#include "screenshot.h"

#include <QDir>
#include <QImage>
#include <QRunnable>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// What a job told its user interface, in order.
struct tJobListener {
  QStringList heard;
  // The connections capture this and have no context object, so destroying the listener does not
  // cut them: the job must not emit any of these signals after the listener is gone.
  explicit tJobListener(cAutoMain& job)
  {
    // A null text and an empty one would both read as '', so a null one gets the suffix " null";
    // clearing the activity is expected to send a null text.
    QObject::connect(&job, &cAutoMain::MsgActivitySignal, [this](const QString& text) {
      heard
          << QStringLiteral("activity '%1'%2").arg(text, text.isNull() ? QStringLiteral(" null") : QString());
    });
    QObject::connect(&job, &cAutoMain::MsgHeaderSignal,
                     [this](const QString& text) { heard << QStringLiteral("header '%1'").arg(text); });
    QObject::connect(&job, &cAutoMain::MsgProgressSignal, [this](int total, int done) {
      heard << QStringLiteral("progress %1/%2").arg(total).arg(done);
    });
    QObject::connect(&job, &cAutoMain::UpdateList, [this] { heard << QStringLiteral("list"); });
  }
};

} // namespace

// The counter moves with each construction, whether or not its value is used: first takes 0, given
// takes its own 7 while the counter steps from 1 to 2, and next therefore gets 2.
TEST(ArJob, JobNumbersComeFromTheCounterUnlessGiven)
{
  cAutoMain::ResetJobCounter();
  cAutoMain first;
  cAutoMain given(7);
  cAutoMain next;
  EXPECT_EQ(first.JobNumber(), 0);
  EXPECT_EQ(given.JobNumber(), 7);
  EXPECT_EQ(next.JobNumber(), 2) << "a given number advances the counter too";
  cAutoMain::ResetJobCounter();
  EXPECT_EQ(cAutoMain().JobNumber(), 0);
}

TEST(ArJob, TextsAreStoredAlwaysAndSignalledOnlyWithAWindow)
{
  cAutoMain job(0);
  tJobListener listener(job);
  job.SetHeader(QStringLiteral("Route"));
  EXPECT_TRUE(job.ReportActivity(QStringLiteral("working")));
  job.ReportProgress(10, 4);
  EXPECT_EQ(listener.heard, QStringList{QStringLiteral("list")})
      << "without a window only the job list hears";
  EXPECT_EQ(job.HeaderText(), QStringLiteral("Route: "));
  EXPECT_EQ(job.ActivityText(), QStringLiteral("working"));
  EXPECT_EQ(job.ProgressTotal(), 10);
  EXPECT_EQ(job.ProgressDone(), 4);

  // Attaching a window replays the stored state, so a display opened in the middle of a run does
  // not have to wait for the next report.
  cDrawWindow window;
  job.SetRouterDrawWindow(&window);
  // The first entry is the "list" heard before the window was attached; mid(1) leaves just what
  // attaching it caused.
  EXPECT_EQ(listener.heard.mid(1),
            (QStringList{QStringLiteral("activity 'working'"), QStringLiteral("header 'Route: '"),
                         QStringLiteral("progress 10/4")}))
      << "a window attached hears the stored texts";
  listener.heard.clear();
  // A new header also clears the activity text, since the old activity belonged to the previous
  // step; the listener hears this as a null activity after the header.
  job.SetHeader(QString());
  EXPECT_EQ(job.HeaderText(), QString()) << "no \": \" after an empty header";
  EXPECT_EQ(listener.heard, (QStringList{QStringLiteral("header ''"), QStringLiteral("activity '' null"),
                                         QStringLiteral("list")}));

  listener.heard.clear();
  job.SetRouterDrawWindow(nullptr);
  EXPECT_TRUE(listener.heard.isEmpty());
  EXPECT_EQ(job.RouterDrawWindow(), nullptr);
  // PollStop answers whether the job may go on, not whether it was stopped: true until
  // RequestStop, false from then on. ReportActivity returns the same answer, so a reporting loop
  // can use it to leave.
  EXPECT_TRUE(job.PollStop());
  job.RequestStop();
  EXPECT_FALSE(job.PollStop());
  EXPECT_FALSE(job.ReportActivity(QStringLiteral("stopping")));
  EXPECT_EQ(job.GetCurrentSignalName(1), QString()) << "no window shows a board";
}

TEST(ArJob, NetClassValuesLoadOncePerClassAndTheBudgetFollowsTheGrid)
{
  // The job keeps a plain pointer to these rules, so they are declared before it and outlive it.
  cDesignRules rules;
  rules.msWidth = 1000;
  rules.msDrill = 2000;
  rules.mdDrill = 7000;
  // Both class values lie above the rules' minimums (9000 over 1000, 5000 over 2000), so the class
  // values are the ones expected to be loaded.
  rules.GetNetClass(1)->SetWidth(9000);
  rules.GetNetClass(1)->SetDrill(5000);
  cAutoMain job(0);
  job.designRules = &rules;
  EXPECT_TRUE(job.SelectNetClass(1));
  EXPECT_EQ(job.classWireWidth, 9000);
  EXPECT_EQ(job.classDrill, 5000);
  EXPECT_EQ(job.classViaDiameter1, rules.GetViaDiameter(1, 5000, 0, false));
  EXPECT_EQ(job.classViaDiameter2, rules.GetViaDiameter(2, 5000, 0, false));
  EXPECT_EQ(job.ruleDrillDistance, 7000);
  EXPECT_EQ(job.WorkingRecord().wireWidth, 9000) << "the working record follows the class";
  EXPECT_EQ(job.WorkingRecord().viaDrill, 5000);
  EXPECT_EQ(job.WorkingRecord().viaDiameterOuter, job.classViaDiameter1);
  EXPECT_EQ(job.WorkingRecord().viaDiameterInner, job.classViaDiameter2);
  // The rules change behind the job's back here. Selecting the class that is already current
  // returns false and keeps the loaded 9000; after ResetNetClass the same call loads again, and
  // the width of 1 is raised to the minimum of 1000. Code that edits the rules during a job has to
  // reset the class to have the change seen.
  rules.GetNetClass(1)->SetWidth(1);
  EXPECT_FALSE(job.SelectNetClass(1)) << "the current class is not loaded again";
  EXPECT_EQ(job.classWireWidth, 9000);
  job.ResetNetClass();
  EXPECT_TRUE(job.SelectNetClass(1));
  EXPECT_EQ(job.classWireWidth, 1000) << "the rules' minimum width holds";

  // Each argument counts one less than its factor: (99 + 1) * (49 + 1) * (1 + 1) = 10000, and
  // divided by 50 this gives a base limit of 200.
  job.SetSearchBudgetForGrid(99, 49, 1);
  EXPECT_EQ(job.searchBudget.baseLimit, 100 * 50 * 2 / 50);
  EXPECT_EQ(job.searchBudget.limit, 200);
  EXPECT_EQ(job.searchBudget.count, 0);
  job.SetSearchBudget(0);
  EXPECT_EQ(job.searchBudget.limit, 200) << "a base of 0 keeps the base limit";
}

namespace {

// A job file with no board in it, so that the job's state can be saved.
bool WriteNoBoard(cFile&, cAutoMain&)
{
  // Nothing is written, but success is reported, as CreateJobFile takes this function as its board
  // writer.
  return true;
}

// The directory is deleted together with this object, so it has to outlive the jobs that write
// into it.
struct tJobFileDir {
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Runs the job on the global pool and waits for it.
void RunOnPool(cAutoMain& job)
{
  // The jobs live on the stack, so the pool must not delete them after the run; this has to be set
  // before start hands the job over.
  job.setAutoDelete(false);
  QThreadPool::globalInstance()->start(&job);
  // Waits for everything on the global pool, not just this job. Handlers connected without a
  // context object run on the worker thread, so what they recorded may be read only after this
  // returns.
  QThreadPool::globalInstance()->waitForDone();
}

} // namespace

TEST(ArJob, StateNamesResultTextsAndTheOnceOnlyMessages)
{
  cAutoMain job(0);
  const char* names[] = {"waiting", "running", "completed", "interrupted", "error", "unknown", "unknown"};
  for (int state = 0; state <= 6; ++state) {
    // States 0 to 4 have names; 5 lies past the last one and the seventh round sets -1, so both
    // ends of the range are seen to give "unknown".
    job.SetState(state == 6 ? -1 : state);
    EXPECT_EQ(job.GetStateName(), QString::fromLatin1(names[state])) << state;
  }
  job.SetHeader(QStringLiteral("Route"));
  EXPECT_EQ(job.GetResultText(), QStringLiteral("Route:  0  Vias: 0")) << "no statistics";
  EXPECT_EQ(job.GetRoutedPercent(), 0.0);
  ASSERT_TRUE(InitStatistics(job, true));
  // The current pass is taken out just for the next check and put back at once, because the lines
  // below write through it.
  tPassDataRec* pass = job.statistics->current;
  job.statistics->current = nullptr;
  EXPECT_EQ(job.GetResultText(), QString()) << "statistics without a current pass";
  job.statistics->current = pass;
  // 3 routed of 8 connections are 37.5%, and the 5 vias of the pass plus 2 pending ones are shown
  // as 7.
  job.statistics->connections = 8;
  job.statistics->pendingVias = 2;
  job.statistics->current->routed = 3;
  job.statistics->current->vias = 5;
  EXPECT_EQ(job.GetResultText(), QStringLiteral("Route:   37.5%  Vias: 7"));
  EXPECT_DOUBLE_EQ(job.GetRoutedPercent(), 37.5);

  cMessageAnswers answers;
  answers.Answer(0x10000);
  // Question and error are remembered separately, and for all jobs together, since both functions
  // are static: the second question returns the first answer without being shown, and the second
  // error is dropped.
  EXPECT_EQ(cAutoMain::AskJobQuestion(0x14002, QStringLiteral("first?")), 0x10000);
  EXPECT_EQ(cAutoMain::AskJobQuestion(0x14002, QStringLiteral("second?")), 0x10000)
      << "the first answer stands";
  cAutoMain::ReportJobError(QStringLiteral("error one"));
  cAutoMain::ReportJobError(QStringLiteral("error two"));
  EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("first?"), QStringLiteral("error one")}));
  // Never used by name: its construction alone clears what has been asked and reported, so the
  // next question and error are shown again.
  cAutoMain next;
  answers.Clear();
  answers.Answer(0x4000);
  EXPECT_EQ(cAutoMain::AskJobQuestion(0x14002, QStringLiteral("third?")), 0x4000) << "a new job asks again";
  cAutoMain::ReportJobError(QStringLiteral("error three"));
  EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("third?"), QStringLiteral("error three")}));
}

TEST(ArJob, RunEndsCompletedWithAWritableJobFileAndInErrorWithout)
{
  tJobFileDir files;
  struct tCase {
    const char* name;
    bool writable;
    bool stop;
    int state;
  };
  // A stop request is no error: the stopped job also ends as completed, and the difference shows
  // in RunResult and in the stopped mark of the statistics.
  const tCase cases[] = {
      {"nothing to do", true, false, arsCompleted},
      {"stopped before it ran", true, true, arsCompleted},
      {"the job file cannot be written", false, false, arsError},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cAutoMain job(1);
    // The directory "missing" is never created, so opening the job file there fails during the
    // run.
    job.SetJobFileName(c.writable ? files.Path("b_01.job") : files.Path("missing/b_01.job"));
    ASSERT_TRUE(InitStatistics(job, true));
    job.layout = NewLayout(job);
    if (c.writable)
      ASSERT_TRUE(CreateJobFile(job, WriteNoBoard));
    // With no processing left the run goes straight to its end, so the test covers how a job
    // finishes and not the routing.
    job.Loops.JobNeedsProcessing = 0;
    if (c.stop)
      job.RequestStop();
    QStringList heard;
    // Both handlers read the state while the signal is sent, which pins the order: the state is
    // already running (1) at started, and already final at finished.
    QObject::connect(&job, &cAutoMain::started,
                     [&] { heard << QStringLiteral("started %1").arg(job.GetState()); });
    QObject::connect(&job, &cAutoMain::finished,
                     [&] { heard << QStringLiteral("finished %1").arg(job.GetState()); });
    RunOnPool(job);
    EXPECT_EQ(job.GetState(), c.state);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("started 1"), QStringLiteral("finished %1").arg(c.state)}));
    // The result is 1 for a run that went through, -2 for one that was stopped and -1 for one that
    // failed.
    EXPECT_EQ(job.RunResult(), c.state == arsError ? -1 : c.stop ? -2 : 1);
    EXPECT_EQ(job.statistics->stopped, c.writable && c.stop ? 1 : 0);
    EXPECT_NE(job.statistics->jobEnd, 0) << "every run records when it ended, one that failed too";
    EXPECT_TRUE(job.StopRequested() == c.stop) << "the stop flag is never cleared";
  }
}

TEST(ArJob, DrawLayoutReadsWholeRecordsWhileAWorkerAddsWires)
{
  cAutoMain job(0);
  job.ResetLayerMap();
  cDrawWindow window;
  job.layout = NewLayout(job);
  ASSERT_TRUE(job.layout);
  tSignal* signal = NewSignal(job, *job.layout, 1, 0, false);
  tSegment* segment = NewSegmentLocked(job, signal->segments);
  segment->flags |= kSegNewPath;
  // Without kObjNew this wire counts as old copper, so DrawLayout has to leave it out; that is why
  // the last walk expects kWires and not one more.
  AddWire(job, *segment, 0, 0, 0, 0, 1000, 0, false)->flags &= uint8_t(~kObjNew);
  EXPECT_EQ(job.DrewLayout(), false);
  job.SetRouterDrawWindow(&window);
  constexpr int kWires = 1500;
  int torn = 0, seen = 0, walks = 0;
  // Each wire's box follows from its number, so a record put together from two wires is noticed.
  // Wire 7 runs from (21, 7) to (2021, 7) with width 1000: left -479, right 2521, bottom -493, top
  // 507. That is 3000 wide and 1000 high, and bottom + 500 = 7 = (left + 500) / 3.
  QObject::connect(&job, &cAutoMain::Update, [&](const cBox& box) {
    ++seen;
    // Every wire runs 2000 to the right of its start at a height of its own.
    if (box.right - box.left != 2000 + 1000 || box.top - box.bottom != 1000 ||
        box.bottom + 500 != (box.left + 500) / 3)
      ++torn;
  });
  struct tAdder : QRunnable {
    cAutoMain& job;
    tSegment& segment;
    tAdder(cAutoMain& j, tSegment& s) : job(j), segment(s) {}
    void run() override
    {
      for (int i = 1; i <= kWires; ++i)
        AddWire(job, segment, 3 * i, i, 3 * i + 2000, i, 1000, 0, false);
    }
  } adder(job, *segment);
  // The adder is a local object, so the pool must not delete it.
  adder.setAutoDelete(false);
  QThreadPool::globalInstance()->start(&adder);
  // A timeout of 0 polls without blocking, so this thread keeps walking the layout while the
  // worker extends it. The number of walks depends on timing and is therefore reported but not
  // checked; torn adds up over all of them.
  while (!QThreadPool::globalInstance()->waitForDone(0)) {
    seen = 0;
    job.DrawLayout(0);
    ++walks;
  }
  // The worker is done by now, so the count of this walk is exact.
  seen = 0;
  job.DrawLayout(1);
  EXPECT_EQ(torn, 0) << "after " << walks << " walks";
  EXPECT_EQ(seen, kWires) << "the old wire is no routed one";
  EXPECT_TRUE(job.DrewLayout());

  seen = 0;
  // A negative mode emits no Update, yet DrewLayout still reports true afterwards.
  job.DrawLayout(-1);
  EXPECT_EQ(seen, 0) << "a negative mode only walks";
  EXPECT_TRUE(job.DrewLayout());
  job.SetRouterDrawWindow(nullptr);
  job.DrawLayout(0);
  EXPECT_EQ(seen, 0) << "without a window nothing is drawn";
}

TEST(ArJob, TheDisplayObjectDrawsTheRoutedObjectsAsTheCanvasHighlight)
{
  cAutoMain job(0);
  job.layout = NewLayout(job);
  tSignal* signal = NewSignal(job, *job.layout, 1, 0, false);
  tSegment* segment = NewSegmentLocked(job, signal->segments);
  segment->flags |= kSegNewPath;
  // Layers count from 0 in the layout and from 1 on the board: 15 here is drawn as layer 16, and
  // the via from 0 to 15 as 1-16.
  AddWire(job, *segment, 0, 0, 320000, 0, 64000, 15, false);
  AddVia(job, *segment, 320000, 0, 160000, 150000, 96000, 0, 15, 1);
  // Shares the segment with the routed objects, so just its kObjRippedUp flag can keep it out of
  // the drawing.
  AddWire(job, *segment, 0, 0, 0, 320000, 64000, 0, false)->flags |= kObjRippedUp;
  tArPassParams allLayers;
  ASSERT_TRUE(job.SetupLayers(allLayers)) << "every layer of any direction is routed";
  // Constructing the display object registers it with the job; attaching a window later makes it
  // that window's highlight.
  cTempAutoObject display(&job);
  EXPECT_EQ(job.DisplayObject(), &display);
  EXPECT_EQ(display.GetBoundingBox(), cBox(-640000000, -640000000, 640000000, 640000000));

  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("b"), emBoard);
  cDrawWindow window;
  window.SetSurfaceSize(400, 300);
  window.SetDrawing(&drawing);
  QStringList drawn;
  QObject::connect(&job, &cAutoMain::DrawWire, [&](oWire& wire) {
    drawn << QStringLiteral("wire layer %1 width %2").arg(wire.layer).arg(wire.width);
  });
  QObject::connect(&job, &cAutoMain::DrawVia, [&](oVia& via) {
    drawn << QStringLiteral("via %1 drill %2").arg(FormatViaSpan(via.GetSpan())).arg(via.GetDrill());
  });
  job.SetRouterDrawWindow(&window);
  EXPECT_EQ(window.GetHighlightObject(), &display);
  // Drops whatever attaching the window has drawn, so that the list holds the objects of one
  // repaint.
  drawn.clear();
  window.SetViewArea(-320000, 640000, -320000, 640000);
  const QImage picture = window.RenderPicture();
  QDir(QStringLiteral(KELVO_SCREENSHOT_DIR)).mkpath(QStringLiteral("."));
  picture.save(QStringLiteral(KELVO_SCREENSHOT_DIR "/autorouter_job_display.png"));
  EXPECT_GT(CountInk(picture), 1000) << "the routed wire and via show";
  EXPECT_EQ(drawn, (QStringList{QStringLiteral("wire layer 16 width 64000"),
                                QStringLiteral("via 1-16 drill 96000")}))
      << "a repaint asks the job for its routed objects, the ripped-up wire not among them";
  EXPECT_FALSE(display.DrewNothing());
  window.SetHighlightObject(nullptr, 0);
  window.SetDrawing(nullptr);
}

TEST(ArJob, NetClassKeysAndTheRoutingMark)
{
  cDesignRules rules;
  rules.mdWireWire = 1000;
  rules.msWidth = 100;
  rules.GetNetClass(1)->SetWidth(300);
  rules.GetNetClass(1)->SetClearance(1, 2000);
  cAutoMain job(0);
  // A key is the class number + 32 * clearance + 16 * width. Class 0 uses the rules' own values:
  // 32000 + 1600 = 33600. Class 1 gives 1 + 64000 + 4800 = 68801. Wider and farther spaced classes
  // thus get larger keys, which SelectNextSignal takes first.
  job.FillNetClassKeys(rules);
  ASSERT_EQ(int(job.NetClassKeys().size()), rules.GetNetClassCount());
  EXPECT_EQ(job.NetClassKeys()[0], 0 + 32 * 1000 + 16 * 100);
  EXPECT_EQ(job.NetClassKeys()[1], 1 + 32 * 2000 + 16 * 300);
  job.FillNetClassKeys(rules);
  EXPECT_EQ(int(job.NetClassKeys().size()), rules.GetNetClassCount()) << "filled anew, not appended";

  BoardFileTest::tLoadedBoard loaded =
      BoardFileTest::LoadBoard(BoardFileTest::BoardDocument([](const QString& empty) {
        QString body = empty;
        body.replace(QLatin1String("<signals>\n</signals>\n"),
                     QStringLiteral("<signals>\n<signal name=\"A\"/>\n<signal name=\"B\"/>\n</signals>\n"));
        return body;
      }));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  // Gives each signal's name with + if it carries the routing mark and - if not, in the order of
  // the board's list.
  auto marks = [&] {
    QStringList out;
    ForEachObject(loaded.Board()->GetSignals(), [&](oAny* s) {
      out << QStringLiteral("%1%2")
                 .arg(s->ToSignal()->GetName())
                 .arg(s->GetFlags() & kArRoutingMark ? "+" : "-");
    });
    return out;
  };
  cAutoMain::MarkAllSignals(loaded.drawing.get(), true);
  EXPECT_EQ(marks(), (QStringList{QStringLiteral("A+"), QStringLiteral("B+")}));
  cAutoMain::MarkAllSignals(loaded.drawing.get(), false);
  EXPECT_EQ(marks(), (QStringList{QStringLiteral("A-"), QStringLiteral("B-")}));
  // A null drawing has to be accepted; the check is that the call returns.
  cAutoMain::MarkAllSignals(nullptr, true);
}

TEST(ArJob, RefreshesReEmitTheStoredTextsOnlyWithAWindowAndPrintInfoListsTheLoops)
{
  cAutoMain job(0);
  tJobListener listener(job);
  job.SetHeader(QStringLiteral("Busses"));
  job.ReportActivity(QStringLiteral("bus 3"));
  job.ReportProgress(7, 2);
  // SetHeader tells the job list even without a window, so that entry is removed before the
  // refreshes are tested.
  listener.heard.clear();
  job.RefreshTexts();
  job.RefreshStatus();
  EXPECT_TRUE(listener.heard.isEmpty());
  cDrawWindow window;
  job.SetRouterDrawWindow(&window);
  // Attaching the window sends the stored texts itself; clearing them here leaves those of
  // RefreshTexts alone.
  listener.heard.clear();
  job.RefreshTexts();
  // RefreshTexts sends a blank activity before the stored one and no progress. RefreshStatus sends
  // activity, header and progress, the same order as attaching a window.
  EXPECT_EQ(listener.heard.join(QLatin1Char('|')),
            QStringLiteral("header 'Busses: '|activity ' '|activity 'bus 3'"));
  listener.heard.clear();
  job.RefreshStatus();
  EXPECT_EQ(listener.heard.join(QLatin1Char('|')),
            QStringLiteral("activity 'bus 3'|header 'Busses: '|progress 7/2"));
  job.SetRouterDrawWindow(nullptr);

  // Two counters are set to values of their own, to show that they are printed under the right
  // names; the other lines show the values a new job starts with.
  job.Loops.NrBusses = 4;
  job.Loops.OptimizeNrSignal = 5;
  testing::internal::CaptureStdout();
  job.PrintInfo();
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "---------- cAutoMain::PrintInfo -----------\nJobNeedsProcessing = 1\nFindBusses = 1\nRouteBusses = 1\n"
      "RouteLayout = 1\nOptimizeLayout = 1\nNrBusses = 4\nPriority = 0\nOptimizeNrPass = 0\n"
      "OptimizeNrSignal = 5\n");
}

TEST(ArSelection, TheNextSignalByPriorityAndClassKey)
{
  struct tEntry {
    int16_t priority;
    uint8_t netClass;
    uint8_t keep;
  };
  struct tCase {
    const char* name;
    std::vector<tEntry> entries; // in list order
    int chosen;                  // index into signals, -1 for none
  };
  // The rules in order of weight: a negative priority marks a bus group and beats any key, then
  // the larger class key wins, then the smaller priority, and on a full tie the later signal in
  // the list. So 90 with key 200 beats 10 with key 100, while -3 with key 100 beats 10 with key
  // 200.
  const tCase cases[] = {
      {"equal priority and key: the later signal", {{40, 0, 0}, {40, 0, 0}}, 1},
      {"a larger key before a smaller priority", {{10, 0, 0}, {90, 1, 0}}, 1},
      {"equal keys: the smaller priority", {{90, 0, 0}, {10, 0, 0}, {50, 0, 0}}, 1},
      {"a bus group before any key", {{10, 1, 0}, {-3, 0, 0}}, 1},
      {"equal priority, smaller key stays behind", {{-3, 1, 0}, {-3, 0, 0}}, 0},
      {"kept and finished signals are skipped", {{5, 0, 1}, {kNoConnection, 1, 0}, {70, 0, 0}}, 2},
      {"nothing left", {{kNoConnection, 0, 0}, {1, 0, 1}}, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cAutoMain job(0);
    job.layout = NewLayout(job);
    // Class 1 has the larger key.
    const_cast<std::vector<int32_t>&>(job.NetClassKeys()) = {100, 200};
    std::vector<tSignal*> made;
    // New signals go to the head: create backwards to get the list order.
    for (int i = int(c.entries.size()) - 1; i >= 0; --i) {
      tSignal* s = NewSignal(job, *job.layout, i + 1, c.entries[i].netClass, c.entries[i].keep != 0);
      s->nextConnection = c.entries[i].priority;
      // Signals are created from last to first, so inserting at the front keeps made[i] matched
      // with entries[i].
      made.insert(made.begin(), s);
    }
    tSignal* chosen = SelectNextSignal(job);
    EXPECT_EQ(chosen, c.chosen < 0 ? nullptr : made[c.chosen]);
  }
}

TEST(ArSelection, TheNextPartIsTheSmallestAirwireBusGroupsFirst)
{
  cAutoMain job(0);
  job.layout = NewLayout(job);
  tSignal* signal = NewSignal(job, *job.layout, 1, 0, false);
  auto part = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t group) {
    tSegment* s = NewSegmentLocked(job, signal->segments);
    s->left = x1, s->bottom = y1, s->right = x2, s->top = y2, s->group = group;
    return s;
  };
  // Starts as true, so the false expected after the first call shows that SelectNextPart writes it
  // even when a single part is left.
  bool several = true;
  tSegment* lone = part(0, 0, 10, 10, 0);
  EXPECT_EQ(SelectNextPart(*signal, false, several), lone);
  EXPECT_FALSE(several) << "one part left: nothing to route";

  // Listed after the other one of its size: it wins the tie by lying lower left.
  tSegment* sameSizeLowerLeft = part(1, 1, 4, 4, 0);
  // Both small parts have 3 by 3 boxes and beat the 10 by 10 one; between the two, the corner at
  // (1, 1) comes before (5, 5).
  tSegment* small = part(5, 5, 8, 8, 0);
  EXPECT_EQ(SelectNextPart(*signal, false, several), sameSizeLowerLeft);
  EXPECT_TRUE(several);
  // A part that was given up is skipped from here on, so the other 3 by 3 part follows.
  sameSizeLowerLeft->flags |= kSegGivenUp;
  EXPECT_EQ(SelectNextPart(*signal, false, several), small);

  // The pieces of a ripped-up connection come first, even with a larger box.
  tSegment* ripped = part(0, 0, 500, 500, -4);
  // The negative group outweighs size: a 500 by 500 box is taken before the 3 by 3 one.
  EXPECT_EQ(SelectNextPart(*signal, false, several), ripped);
  EXPECT_TRUE(several);
  ripped->flags |= kSegGivenUp;
  small->flags |= kSegGivenUp;
  // With the other three given up one candidate remains. Parts given up do not count as partners,
  // so several turns false although four parts are still in the list.
  EXPECT_EQ(SelectNextPart(*signal, false, several), lone);
  EXPECT_FALSE(several);
  FreeLayout(job, job.layout);
}
