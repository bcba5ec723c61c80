/*
 * Checks the router's statistics, from counting connections and naming passes to the progress
 * line, the job file record and the text report. Tests that need a job build a tStatisticsJob,
 * which installs a clock driven by g_now and creates the first pass record. They set counters
 * directly or raise them through event calls such as ConnectionRouted, then compare the record,
 * the activity text or the bytes on disk. Time moves when a test changes g_now. SetStatisticsClock
 * takes no job, so the clock is shared by all jobs and two of these fixtures must not overlap.
 */
#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstruct.h"
#include "editor/drawwindow.h"
#include "files.h"
#include "message_answers.h"
#include "scoped_environment.h"

#include "../model/board_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Seconds handed out by FakeClock. The value outlives a test, so tStatisticsJob sets it again
// before anything reads it.
int64_t g_now = 0;
int64_t FakeClock() { return g_now; }

// Statistics whose clock is the test's.
struct tStatisticsJob {
  // The 7 returns as "_07" in the name of the per-job statistics file.
  cAutoMain job{7};
  tStatisticsJob()
  {
    // Time and clock are set before InitStatistics, so that a start time taken there is already
    // the fixed one.
    g_now = 1700000000;
    SetStatisticsClock(FakeClock);
    EXPECT_TRUE(InitStatistics(job, false));
  }
  // FakeClock must not stay installed for tests that run later in the same process.
  ~tStatisticsJob() { SetStatisticsClock(nullptr); }
  tArStatistics& Stats() { return *job.statistics; }
  // Follows the current pointer on each call, so after a BeginPass that adds a record it reaches
  // the new one. A reference kept from before still means the old pass.
  tPassDataRec& Pass() { return *job.statistics->current; }
};

QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Writes the name past BeginPass but with the same cut at 11 characters: "Optimize12345" becomes
// "Optimize123". The field is cleared first, so nothing of a longer earlier name remains behind a
// shorter one.
void SetName(tPassDataRec& pass, const char* name)
{
  std::memset(pass.name, 0, sizeof(pass.name));
  std::memcpy(pass.name, name, std::min<size_t>(std::strlen(name), 11));
}

} // namespace

TEST(ArStatistics, NewStatisticsStartZeroedWithTheBonusDefaults)
{
  tStatisticsJob t;
  EXPECT_EQ(t.Stats().first, t.Stats().current);
  // Low starts above high, which marks an empty range. With these defaults the statistics file has
  // no bonus line, as TheStatisticsFileOfAJob checks.
  EXPECT_EQ(t.Stats().bonusLow, 127);
  EXPECT_EQ(t.Stats().bonusHigh, -128);
  EXPECT_EQ(t.Stats().connections, 0u);
  EXPECT_EQ(t.Pass().name[0], 0);
  EXPECT_EQ(t.Pass().next, nullptr);
  // From here on Stats() and Pass() must not be called, as both dereference the freed record.
  FreeStatistics(t.job);
  EXPECT_EQ(t.job.statistics, nullptr);
  cFile unused(QString(), "wb");
  EXPECT_TRUE(WriteStatistics(t.job, unused)) << "nothing to write without a record";
}

TEST(ArStatistics, ConnectionsAreCountedFromTheLayoutSegments)
{
  tStatisticsJob t;
  t.job.InitPasses(false);
  // CountConnections takes the grid from the job's passes, so a pass has to exist first; the value
  // is expected back in routingGrid.
  t.job.Passes().front().RoutingGrid = 203200;
  tLayout* layout = NewLayout(t.job);
  uint16_t r = 0;
  tSignal* a = NewSignal(t.job, *layout, 1, 0, false);
  tSegment* joined = NewSegment(t.job, a->segments);
  // Pads within one segment are already joined, and n contacts make n - 1 connections. Three pads
  // give 2, counted both as connections and as predefined.
  for (int i = 0; i < 3; ++i)
    AddPad(t.job, *joined, i * 1000, 0, 10, 10, 10, 5, 1, 1, r, 0);
  // A single SMD joins nothing inside its segment, but linking this segment to the first adds 1,
  // so connections reach 2 + 1 = 3. The two vias count as predefinedVias and not as contacts.
  tSegment* second = NewSegment(t.job, a->segments);
  AddSmd(t.job, *second, 0, 5000, 10, 10, 0, 0, r, 0);
  AddVia(t.job, *second, 0, 6000, 10, 10, 5, 0, 1, 1);
  AddVia(t.job, *second, 0, 7000, 10, 10, 5, 0, 1, 1);
  // If this segment were visited, its via would raise predefinedVias from 2 to 3.
  tSegment* chained = nullptr;
  NewSegment(t.job, chained);
  AddVia(t.job, *chained, 0, 8000, 10, 10, 5, 0, 1, 1);
  second->chain = chained; // chained segments are not visited
  // A lone pad and, below, a signal without segments need no connection, yet both signals count
  // towards signalCount.
  tSignal* b = NewSignal(t.job, *layout, 2, 0, false);
  AddPad(t.job, *NewSegment(t.job, b->segments), 0, 0, 10, 10, 10, 5, 1, 1, r, 0);
  NewSignal(t.job, *layout, 3, 0, false);

  CountConnections(t.job, *layout);
  EXPECT_EQ(t.Stats().signalCount, 3u);
  EXPECT_EQ(t.Stats().connections, 3u) << "two joined contacts and one more segment";
  EXPECT_EQ(t.Stats().predefinedConnections, 2u);
  EXPECT_EQ(t.Stats().predefinedVias, 2u);
  EXPECT_EQ(t.Stats().layers, 16u);
  EXPECT_DOUBLE_EQ(t.Stats().routingGrid, 203200);
  // The layout was never handed to the job, so the test has to free it.
  FreeLayout(t.job, layout);
}

TEST(ArStatistics, TheProgressLineShowsTheCurrentPass)
{
  tStatisticsJob t;
  // The line shows connections, done and given up. Done is 90 routed + 10 predefined = 100, and
  // 100 of 120 gives 83.3%.
  t.Stats().connections = 120;
  t.Stats().predefinedConnections = 10;
  t.Stats().givenUp = 2;
  t.Pass().routed = 90;
  t.Pass().vias = 37;
  UpdateProgress(t.job);
  EXPECT_EQ(t.job.ActivityText(), QStringLiteral(" 83.3%  Vias: 37  Conn: 120/100/2"));
  EXPECT_EQ(t.job.ProgressTotal(), 120);
  EXPECT_EQ(t.job.ProgressDone(), 100);

  // The total and done columns show which flag moves the progress bar: with kStatShowSignals it
  // counts signals, 12 and 3, while the other two flags change the text and leave the bar on
  // connections, 120 and 100.
  const struct {
    uint8_t flags;
    const char* tail;
    int total, done;
  } cases[] = {
      {kStatShowRipup, "  Ripup: 4/3/-1", 120, 100},
      {kStatShowSignals, "  Signals: 12/3", 12, 3},
      {kStatShowMatrixCount, "  Signals: 12/3/5", 120, 100},
      {kStatShowRipup | kStatShowSignals | kStatShowMatrixCount, "  Ripup: 4/3/-1  Signals: 12/3/5", 12, 3},
  };
  t.Stats().signalCount = 12;
  t.Stats().signalsDone = 3;
  t.Stats().matrixCount = 5;
  t.Pass().ripups = 4;
  t.Stats().ripupLevel = 3;
  t.Stats().pendingRipups = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.flags));
    // Mode 0 replaces the flags. If they added up, the matrix case would still have
    // kStatShowSignals from the case before it and report 12 instead of 120.
    SetStatisticsFlags(t.job, c.flags, 0);
    UpdateProgress(t.job);
    EXPECT_EQ(t.job.ActivityText(), QStringLiteral(" 83.3%  Vias: 37  Conn: 120/100/2") + QLatin1String(c.tail));
    EXPECT_EQ(t.job.ProgressTotal(), c.total);
    EXPECT_EQ(t.job.ProgressDone(), c.done);
  }

  t.job.noProgress = true;
  t.Pass().routed = 0;
  UpdateProgress(t.job);
  EXPECT_EQ(t.job.ProgressDone(), 3) << "no progress is reported";
}

TEST(ArStatistics, MatrixCountShowsWhileTheMatrixIsBuilt)
{
  tStatisticsJob t;
  t.Stats().signalCount = 12;
  t.Stats().matrixCount = 9;
  // Starts the count again from zero, dropping the 9, and turns its display on without a call to
  // SetStatisticsFlags.
  BeginMatrixCount(t.job);
  EXPECT_EQ(t.Stats().matrixCount, 0u);
  for (int i = 0; i < 5; ++i)
    MatrixSignalPainted(t.job);
  UpdateProgress(t.job);
  EXPECT_TRUE(t.job.ActivityText().endsWith(QLatin1String("  Signals: 12/0/5")))
      << t.job.ActivityText().toStdString();
  EndMatrixCount(t.job);
  UpdateProgress(t.job);
  EXPECT_FALSE(t.job.ActivityText().contains(QLatin1String("Signals")));
  // Mode 1 turns flags on and mode 2 turns the given ones off, so of the two set here the signals
  // flag remains.
  SetStatisticsFlags(t.job, kStatShowRipup | kStatShowSignals, 1);
  SetStatisticsFlags(t.job, kStatShowRipup, 2);
  EXPECT_EQ(t.Stats().displayFlags, kStatShowSignals);
}

TEST(ArStatistics, WithoutConnectionsTheResolutionIsZero)
{
  tStatisticsJob t;
  t.Pass().routed = 5;
  t.Stats().pendingConnections = 2;
  // With no connections there is nothing to divide by, and the result is 0 although work has been
  // counted. The progress line still shows that work as 5 routed + 2 pending = 7.
  EXPECT_EQ(GetResolution(t.job, t.Pass()), 0.0);
  UpdateProgress(t.job);
  EXPECT_TRUE(t.job.ActivityText().startsWith(QLatin1String("  0.0%  Vias: 0  Conn: 0/7/0")))
      << t.job.ActivityText().toStdString();
  t.Stats().connections = 20;
  t.Stats().predefinedConnections = 3;
  // (5 + 2 + 3) of 20 is 50%.
  EXPECT_DOUBLE_EQ(GetResolution(t.job, t.Pass()), 50.0) << "routed, pending and predefined connections";
}

TEST(ArStatistics, TheSignalBeingRoutedIsNamedFromItsFifthSecondOn)
{
  cMessageAnswers answers;
  QFile fixture(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(QString::fromUtf8(fixture.readAll()));
  ASSERT_TRUE(loaded.Board()) << loaded.report.toStdString();
  cDrawWindow canvas;
  // The signal's name is found through the window that shows the board, so the drawing must be in
  // the canvas before the canvas is given to the job.
  canvas.SetDrawing(loaded.drawing.get());

  tStatisticsJob t;
  t.Stats().connections = 10;
  // Notes the time at which work on the signal began; the steps below count from this moment.
  SetCurrentSignal(t.job, 1);
  const QString base = QStringLiteral("  0.0%  Vias: 0  Conn: 10/0/0");
  const struct {
    int64_t after;
    const char* tail;
  } steps[] = {{0, ""}, {4, ""}, {5, " (5s )"}, {61, " (61s )"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.after);
    g_now = 1700000000 + s.after;
    UpdateProgress(t.job);
    EXPECT_EQ(t.job.ActivityText(), base + QLatin1String(s.tail)) << "no window shows the board: no name";
  }

  t.job.SetRouterDrawWindow(&canvas);
  // Setting the same signal again restarts its time. Without this call the line would show 66s,
  // the 61 from the last step and 5 more.
  SetCurrentSignal(t.job, 1);
  g_now += 5;
  UpdateProgress(t.job);
  EXPECT_TRUE(t.job.ActivityText().endsWith(QLatin1String(" (5s GND)"))) << t.job.ActivityText().toStdString();
  // Signal 0 means none, so even 100 seconds later no time is shown.
  SetCurrentSignal(t.job, 0);
  g_now += 100;
  UpdateProgress(t.job);
  EXPECT_EQ(t.job.ActivityText(), base) << "no signal is being worked on";
  // Both links are taken down while job, canvas and drawing still exist.
  t.job.SetRouterDrawWindow(nullptr);
  canvas.SetDrawing(nullptr);
}

TEST(ArStatistics, PassesContinueOrBeginByName)
{
  tStatisticsJob t;
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("Route"), kStatShowRipup));
  EXPECT_EQ(t.job.HeaderText(), QStringLiteral("Route: "));
  EXPECT_EQ(t.Stats().first, t.Stats().current) << "the unnamed first record takes the first name";
  ConnectionRouted(t.job);
  ConnectionRouted(t.job);
  ViaPlaced(t.job);
  CountGivenUp(t.job);
  SignalDone(t.job);
  // A name equal to the current pass continues it: no record is added and the counts stay, but the
  // display flags are replaced.
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("Route"), 0));
  EXPECT_EQ(t.Stats().first, t.Stats().current);
  EXPECT_EQ(t.Pass().routed, 2);
  EXPECT_EQ(t.Stats().givenUp, 1u) << "the same pass keeps its counts";
  EXPECT_EQ(t.Stats().displayFlags, 0);

  // Moves the clock so that passStart can equal g_now below only if the new pass took a fresh
  // start time.
  g_now += 30;
  // A new name appends a record. Routed and vias go on from the previous pass, because the board
  // keeps them, while givenUp and signalsDone start again at 0.
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("Optimize1"), 0));
  ASSERT_NE(t.Stats().first, t.Stats().current);
  EXPECT_EQ(t.Stats().first->next, t.Stats().current);
  EXPECT_STREQ(t.Pass().name, "Optimize1");
  EXPECT_EQ(t.Pass().routed, 2) << "carried over from Route";
  EXPECT_EQ(t.Pass().vias, 1);
  EXPECT_EQ(t.Stats().givenUp, 0u);
  EXPECT_EQ(t.Stats().signalsDone, 0u);
  EXPECT_EQ(t.Stats().passStart, g_now);

  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("AVeryLongPassName"), 0));
  EXPECT_STREQ(t.Pass().name, "AVeryLongPa");
  // Names are compared after the cut to 11 characters, so this one continues the pass before it
  // and the list stays at three records.
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("AVeryLongPassNameToo"), 0));
  EXPECT_EQ(t.Pass().next, nullptr);
  EXPECT_STREQ(t.Stats().first->next->next->name, "AVeryLongPa") << "names equal in their first 11 characters";
  EXPECT_EQ(t.Stats().first->next->next->next, nullptr);
}

TEST(ArStatistics, EventsKeepPendingAndPassCountsApart)
{
  tStatisticsJob t;
  t.Pass().routed = 10;
  t.Pass().vias = 6;
  // Moves 2 vias and 3 connections from the pass to the pending counts: vias 6 - 2 = 4, routed 10
  // - 3 = 7. Routing one moves it back, so routed plus pending stays at 10.
  BeginReroute(t.job, 2, 3);
  EXPECT_EQ(t.Stats().pendingVias, 2u);
  EXPECT_EQ(t.Stats().pendingConnections, 3u);
  EXPECT_EQ(t.Pass().vias, 4);
  EXPECT_EQ(t.Pass().routed, 7);
  ConnectionRouted(t.job);
  ViaPlaced(t.job);
  EXPECT_EQ(t.Stats().pendingConnections, 2u);
  EXPECT_EQ(t.Stats().pendingVias, 1u);
  EXPECT_EQ(t.Pass().routed, 8);
  EXPECT_EQ(t.Pass().vias, 5);
  ConnectionRemoved(t.job);
  EXPECT_EQ(t.Stats().pendingConnections, 3u);
  EXPECT_EQ(t.Pass().routed, 7);

  t.Pass().routed = 0;
  ConnectionRemoved(t.job);
  EXPECT_EQ(t.Pass().routed, 0) << "never below zero";
  // The pending counts are unsigned. At 0 they must stay there, as one step down would wrap to a
  // huge number; givenUp is checked for the same below.
  t.Stats().pendingConnections = 0;
  ConnectionRouted(t.job);
  EXPECT_EQ(t.Stats().pendingConnections, 0u);
  EXPECT_EQ(t.Pass().routed, 1);
  UncountGivenUp(t.job);
  EXPECT_EQ(t.Stats().givenUp, 0u);

  t.Pass().vias = 5;
  t.Pass().routed = 5;
  // The level is replaced and the second number is summed: 2, then 5, then 1. So the last level is
  // 2 and the highest 3, and pendingRipups ends at 1 with a maxTotal of 5. The last two numbers
  // are vias and connections taken from the pass.
  ReportRipup(t.job, 3, 2, 1, 1, 2);
  ReportRipup(t.job, 1, 3, 1, 0, 0);
  ReportRipup(t.job, 2, -4, 1, 0, 0);
  EXPECT_EQ(t.Stats().ripupLevel, 2);
  EXPECT_EQ(t.Stats().pendingRipups, 1);
  EXPECT_EQ(t.Pass().ripups, 3);
  EXPECT_EQ(t.Pass().vias, 4);
  EXPECT_EQ(t.Pass().routed, 3);
  EXPECT_EQ(t.Pass().maxLevel, 3);
  EXPECT_EQ(t.Pass().maxTotal, 5);

  StartPassClock(t.job);
  g_now += 12;
  AccumulatePassTime(t.job);
  // Each call adds the time since the one before, 12 + 3 = 15. Measured from the start both times,
  // it would be 12 + 15 = 27.
  g_now += 3;
  AccumulatePassTime(t.job);
  EXPECT_EQ(t.Pass().seconds, 15);
  StartPassClock(t.job);
  EXPECT_EQ(t.Stats().passStart, g_now);
}

TEST(ArStatistics, TheRecordReadsBackFromTheJobFile)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("stat.job"));
  tStatisticsJob t;
  t.Stats().connections = 77;
  // Too large for 32 bits, so a narrower field in the file would show.
  t.Stats().jobStart = 1234567890123;
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("Route"), 0));
  t.Pass().routed = 11;
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("Optimize1"), 0));
  t.Pass().seconds = 99;
  {
    cFile file(path, "wb");
    ASSERT_TRUE(WriteStatistics(t.job, file));
    // Closed within the block, so that the bytes are on disk before they are read back, and
    // checked because a write may fail as late as here.
    ASSERT_EQ(file.Close(), feNone);
  }
  const QByteArray bytes = ReadAll(path);
  // 116 bytes of statistics and 40 for each of the two passes, 196 in all.
  EXPECT_EQ(bytes.size(), 116 + 2 * 40);

  cAutoMain reader(1);
  {
    cFile file(path, "rb");
    ASSERT_TRUE(ReadStatistics(reader, file));
  }
  ASSERT_TRUE(reader.statistics);
  EXPECT_EQ(reader.statistics->connections, 77u);
  EXPECT_EQ(reader.statistics->jobStart, 1234567890123);
  ASSERT_TRUE(reader.statistics->first);
  EXPECT_STREQ(reader.statistics->first->name, "Route");
  EXPECT_EQ(reader.statistics->first->routed, 11);
  ASSERT_EQ(reader.statistics->current, reader.statistics->first->next) << "the last one read is current";
  EXPECT_STREQ(reader.statistics->current->name, "Optimize1");
  EXPECT_EQ(reader.statistics->current->seconds, 99);
  EXPECT_EQ(reader.statistics->current->next, nullptr);

  cMessageAnswers answers;
  // The cuts fall inside the statistics (0, 100), right behind them (116), inside the first pass
  // (150), between the passes (156) and one byte before the end (195). A cut between records must
  // fail too, since the data before it announces another pass.
  for (int length : {0, 100, 116, 150, 116 + 40, 195}) {
    SCOPED_TRACE(length);
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(bytes.left(length));
    cut.close();
    cFile file(path, "rb");
    EXPECT_FALSE(ReadStatistics(reader, file));
    ASSERT_TRUE(reader.statistics) << "the job keeps what it had";
    EXPECT_EQ(reader.statistics->connections, 77u);
  }
}

TEST(ArStatistics, StatisticsFileNamesAndDurations)
{
  // The extension gives way to ".pro". The number is padded to two digits but not cut, so 123
  // stays whole, and the dot in the folder "/b.x" is not taken for an extension.
  EXPECT_EQ(StatisticsFileName(QStringLiteral("/b/my board.brd"), 7, false), QStringLiteral("/b/my board.pro"));
  EXPECT_EQ(StatisticsFileName(QStringLiteral("/b/my board.brd"), 7, true), QStringLiteral("/b/my board_07.pro"));
  EXPECT_EQ(StatisticsFileName(QStringLiteral("/b.x/board"), 123, true), QStringLiteral("/b.x/board_123.pro"));
  // Below a day the form is hours, minutes and seconds. From 86400 on it is days, hours and
  // minutes with the seconds dropped, not rounded: 2d 03:15:40 becomes "2d 03:15".
  const struct {
    int64_t seconds;
    const char* text;
  } durations[] = {{0, "00:00:00"},      {59, "00:00:59"},      {3661, "01:01:01"},
                   {86399, "23:59:59"},  {86400, "1d 00:00"},   {90061, "1d 01:01"},
                   {2 * 86400 + 3 * 3600 + 15 * 60 + 40, "2d 03:15"}};
  for (const auto& d : durations)
    EXPECT_EQ(FormatDuration(d.seconds), QLatin1String(d.text)) << d.seconds;
}

TEST(ArStatistics, TheStatisticsFileOfAJob)
{
  // The zone is read again once the variable is back as it was.
  struct tZoneReset {
    ~tZoneReset() { tzset(); }
  } zoneReset;
  // Declared after zoneReset and so destroyed before it: TZ is restored first, then tzset reads
  // it.
  cScopedEnvironment zone("TZ", QStringLiteral("UTC"));
  tzset();
  QTemporaryDir folder;
  const QString board = folder.filePath(QStringLiteral("my board.brd"));
  tStatisticsJob t;
  tArStatistics& s = t.Stats();
  s.signalCount = 12;
  s.connections = 120;
  s.predefinedConnections = 10;
  s.predefinedVias = 4;
  s.layers = 2;
  // Shown as 50 mil in the report, which makes 8128 units per mil.
  s.routingGrid = 406400;
  s.routerMemory = 123456;
  s.jobStart = 1700000000;
  // 90126 s is 1 day, 1 hour, 2 minutes and 6 seconds, so 22:13:20 becomes 23:15:26 on the next
  // day.
  s.jobEnd = 1700000000 + 90126;
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("Route"), 0));
  t.Pass().seconds = 90061;
  t.Pass().routed = 90;
  t.Pass().vias = 37;
  t.Pass().ripups = 3;
  t.Pass().maxLevel = 2;
  t.Pass().maxTotal = 5;
  // maxLevel and maxTotal are not set for this pass. The zeros expected in its column show that
  // they are not carried over from Route as routed and vias are.
  ASSERT_TRUE(BeginPass(t.job, QStringLiteral("Optimize1"), 0));
  t.Pass().seconds = 65;
  t.Pass().routed = 95;
  t.Pass().vias = 30;
  t.Pass().ripups = 0;

  ASSERT_TRUE(WriteStatisticsFile(t.job, board, QStringLiteral("Route done"), false));
  // The report writes dates in the system's short format, so the expected text is built the same
  // way instead of holding fixed dates.
  const QString day1 = QLocale::system().toString(QDate(2023, 11, 14), QLocale::ShortFormat);
  const QString day2 = QLocale::system().toString(QDate(2023, 11, 15), QLocale::ShortFormat);
  // Values are right-aligned in columns of ten characters. The resolutions include the 10
  // predefined connections: 100 of 120 is 83.3% and 105 of 120 is 87.5%.
  const QByteArray expected = QStringLiteral("Kelvo AutoRouter Statistics:\n"
                                             "\n"
                                             "Job           : %1\n"
                                             "\n"
                                             "Start at      : 22:13:20 (%2)\n"
                                             "End at        : 23:15:26 (%3)\n"
                                             "Elapsed time  : 1d 01:02\n"
                                             "\n"
                                             "Signals       :    12   RoutingGrid: 50 mil  Layers: 2\n"
                                             "Connections   :   120   predefined:  10 ( 4 Vias )\n"
                                             "\n"
                                             "Router memory :   123456\n"
                                             "\n"
                                             "Passname          :     Route Optimize1\n"
                                             "\n"
                                             "Time per pass     :  1d 01:01  00:01:05\n"
                                             "Number of Ripups  :         3         0\n"
                                             "max. Level        :         2         0\n"
                                             "max. Total        :         5         0\n"
                                             "\n"
                                             "Routed            :        90        95\n"
                                             "Vias              :        37        30\n"
                                             "Resolution        :    83.3 %    87.5 %\n"
                                             "\n"
                                             "Final             : Route done\n")
                                  .arg(board, day1, day2)
                                  .toLocal8Bit();
  const QString pro = folder.filePath(QStringLiteral("my board.pro"));
  EXPECT_EQ(ReadAll(pro), expected);
  EXPECT_FALSE(ReadAll(pro).contains("Bonus memory"));
  EXPECT_FALSE(ReadAll(pro).contains("interrupted"));

  s.bonusLow = 5;
  s.bonusHigh = 9;
  s.stopped = 1;
  s.connections = 0;
  // Eleven characters do not fit a column of ten. The name is written whole and touches its
  // neighbour, hence "RouteOptimize123" below.
  SetName(t.Pass(), "Optimize12345");
  ASSERT_TRUE(WriteStatisticsFile(t.job, board, QStringLiteral("stopped"), true));
  const QByteArray perJob = ReadAll(folder.filePath(QStringLiteral("my board_07.pro")));
  EXPECT_TRUE(perJob.contains("Router memory :   123456\nBonus memory  :   5 .. 9\n\nJob has been interrupted!\n\n"
                              "Passname          :     RouteOptimize123\n"))
      << perJob.constData();
  EXPECT_TRUE(perJob.contains("Resolution        :     0.0 %     0.0 %\n")) << "nothing to connect";

  // Hidden files are listed too, so a leftover whose name begins with a dot would be found.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("my board.pro"), QStringLiteral("my board_07.pro")}))
      << "no temporary file is left beside them";

  FreeStatistics(t.job);
  // Without a record the call still succeeds and replaces the earlier report with the heading and
  // "Error".
  ASSERT_TRUE(WriteStatisticsFile(t.job, board, QStringLiteral("x"), false));
  EXPECT_EQ(ReadAll(pro), QByteArray("Kelvo AutoRouter Statistics:\n\nError\n"));

  cMessageAnswers answers;
  EXPECT_FALSE(WriteStatisticsFile(t.job, folder.filePath(QStringLiteral("missing/board.brd")), QString(), false));
}
