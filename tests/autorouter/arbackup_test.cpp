/*
 * Checks the autorouter's timed backups and the saving and restoring of its best result against a
 * real job file in a temporary folder. The fixture builds a small two-signal job and drives time
 * through a clock of its own, so intervals pass without waiting. Whether a write happened is read
 * from the file, by comparing its bytes or looking at the header's bestStateOffset. The restore
 * tests change the layout and matrix after a save and compare the job with what was there before.
 */
#include "autorouter/arbackup.h"
#include "ar_job_fixture.h"
#include "autorouter/armain.h"
#include "autorouter/arpaint.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "files.h"
#include "message_answers.h"
#include "messages.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kBackupGrid = 16000;
constexpr int kBackupCells = 60;

// A global because the statistics clock is a plain function pointer and can carry no state. It
// counts seconds and moves only when a test advances it.
int64_t g_backupNow = 0;
int64_t BackupClock() { return g_backupNow; }

bool WriteBackupBoard(cFile& file, cAutoMain&) { return file.Write("board\n", 1, 6); }

QByteArray BackupFileBytes(const QString& path)
{
  QFile file(path);
  // EXPECT rather than ASSERT, since ASSERT needs a void function; after a failed open the caller
  // gets an empty array.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

tHeader BackupHeaderOf(const QByteArray& bytes)
{
  // Zeroed first, so a file shorter than a header yields a bestStateOffset of 0, the same as a
  // file without a best result.
  tHeader header{};
  if (bytes.size() >= int(sizeof(tHeader)))
    std::memcpy(&header, bytes.constData(), sizeof(tHeader));
  return header;
}

int CountBackupWires(const tLayout& layout)
{
  int count = 0;
  for (const tSignal* s = layout.signalList; s; s = s->next)
    for (const tSegment* part = s->segments; part; part = part->next)
      for (const tWire* w = part->wires; w; w = w->next)
        ++count;
  return count;
}

// A two-layer job on a grid of 0.05 mm with a job file: signal 1 with a start and a
// target pad, signal 2 with a wire across the board, statistics in a Route pass.
struct tBackupJob : ::testing::Test {
  // Declared before the job, so the folder is destroyed after it.
  QTemporaryDir folder;
  cAutoMain job{0};
  tSignal* first = nullptr;
  tSignal* second = nullptr;

  void SetUp() override
  {
    // Reset for each test, since the global keeps the value the previous one left. The clock goes
    // in before the statistics and the pass are started below.
    g_backupNow = 1000000;
    SetStatisticsClock(&BackupClock);
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(ArSetupTwoLayers(job, kBackupGrid));
    tArPassParams& w = job.WorkingRecord();
    job.SetArea(0, 0, kBackupCells * kBackupGrid, kBackupCells * kBackupGrid);
    w.wireWidth = 32000;
    ASSERT_TRUE(InitStatistics(job, true));
    ASSERT_TRUE(BeginPass(job, QStringLiteral("Route"), 0));
    job.layout = NewLayout(job);
    // Created in reverse: the layout lists the newest signal first.
    second = NewSignal(job, *job.layout, 2, 0, false);
    // The wall stands in column 30 from row 5 to row 55, between the pads in columns 10 and 50 of
    // row 30.
    tSegment* wall = NewSegmentLocked(job, second->segments);
    AddWire(job, *wall, 30 * kBackupGrid, 5 * kBackupGrid, 30 * kBackupGrid, 55 * kBackupGrid, 32000, 0, false);
    first = NewSignal(job, *job.layout, 1, 0, false);
    uint16_t rotation = 0;
    tSegment* target = NewSegmentLocked(job, first->segments);
    AddPad(job, *target, 50 * kBackupGrid, 30 * kBackupGrid, 64000, 64000, 64000, 32000, 0, 0, rotation, 0);
    // Made after the target, so it becomes the head of the list; the tests rely on first->segments
    // being the start.
    tSegment* start = NewSegmentLocked(job, first->segments);
    AddPad(job, *start, 10 * kBackupGrid, 30 * kBackupGrid, 64000, 64000, 64000, 32000, 0, 0, rotation, 0);
    // Marks both segments as targets, then turns one into the start. The other order would
    // overwrite the start.
    SetSignalFlags(*first, kSegKindMask, kSegTarget);
    start->flags = SetFlags(start->flags, kSegKindMask, kSegStart);
    job.SetJobFileName(folder.filePath(QStringLiteral("backup job.job")));
    ASSERT_TRUE(CreateJobFile(job, &WriteBackupBoard));
    int columns = 0, rows = 0;
    GetGridSize(job, columns, rows);
    ASSERT_EQ(columns, kBackupCells);
    ASSERT_TRUE(job.matrix.AllocMatrix(columns, rows, job.LastRouterLayer()));
    // The interval is counted from here, so the tests can give times relative to g_backupNow.
    job.lastBackupTime = g_backupNow;
  }
  void TearDown() override { SetStatisticsClock(nullptr); }

  std::vector<uint8_t> MatrixBytes() const { return ArMatrixBytes(job.matrix); }
};

} // namespace

TEST_F(tBackupJob, UnforcedBackupsWaitForTheIntervalForcedOnesNever)
{
  // Each step changes the state first, so a written backup shows in the file's bytes.
  struct tStep {
    int64_t secondsSinceStart;
    bool force;
    bool written;
  };
  // The interval is 600 s: 599 is too early, 600 writes, and 900 is only 300 s after that. The
  // forced backups at 901 and 902 ignore the interval but restart it, so 1500 (598 s after 902)
  // writes nothing and 1502 (600 s after) does.
  const tStep steps[] = {
      {59, false, false},  {599, false, false}, {600, false, true},  {900, false, false},
      {901, true, true},   {902, true, true},   {1500, false, false}, {1502, false, true},
  };
  const int64_t start = g_backupNow;
  QByteArray before = BackupFileBytes(job.JobFileName());
  for (const tStep& step : steps) {
    SCOPED_TRACE(testing::Message() << step.secondsSinceStart << " s, force " << step.force);
    g_backupNow = start + step.secondsSinceStart;
    ++job.Loops.OptimizeNrSignal;
    // True also when no backup was due; only a failed write gives false.
    ASSERT_TRUE(TimedJobBackup(job, step.force));
    const QByteArray after = BackupFileBytes(job.JobFileName());
    EXPECT_EQ(after != before, step.written);
    if (step.written)
      EXPECT_EQ(job.lastBackupTime, g_backupNow);
    before = after;
  }
}

TEST_F(tBackupJob, ABackupBringsThePassTimeUpToDateAndAForcedOneDropsTheBest)
{
  job.statistics->passStart = g_backupNow;
  ASSERT_TRUE(SaveBestData(job));
  EXPECT_NE(BackupHeaderOf(BackupFileBytes(job.JobFileName())).bestStateOffset, 0);
  // 660 s exceeds the 600 s interval, so the unforced backup is due, and it is also the pass time
  // expected, as passStart was set to the old time.
  g_backupNow += 660;
  ASSERT_TRUE(TimedJobBackup(job, false));
  EXPECT_EQ(job.statistics->current->seconds, 660);
  EXPECT_NE(BackupHeaderOf(BackupFileBytes(job.JobFileName())).bestStateOffset, 0)
      << "a periodic backup leaves the best result";
  ASSERT_TRUE(TimedJobBackup(job, true));
  EXPECT_EQ(BackupHeaderOf(BackupFileBytes(job.JobFileName())).bestStateOffset, 0);
}

TEST_F(tBackupJob, IntervalZeroNeverWritesAndAFailedWriteIsReported)
{
  job.saveInterval = 0;
  const QByteArray before = BackupFileBytes(job.JobFileName());
  g_backupNow += 100000;
  ++job.Loops.OptimizeNrSignal;
  // An interval of 0 switches backups off even when forced, and that counts as success.
  EXPECT_TRUE(TimedJobBackup(job, true));
  EXPECT_EQ(BackupFileBytes(job.JobFileName()), before);

  job.saveInterval = 10;
  job.SetJobFileName(folder.filePath(QStringLiteral("missing/backup.job")));
  // Each failed open asks whether to retry and then reports the error.
  cMessageAnswers answers;
  // Two failing calls follow with two messages each, hence four answers.
  for (int i = 0; i < 4; ++i)
    answers.Answer(mbNo);
  const int64_t last = job.lastBackupTime;
  EXPECT_FALSE(TimedJobBackup(job, true));
  EXPECT_FALSE(SaveBestData(job));
  EXPECT_EQ(job.lastBackupTime, last) << "only a written backup counts as one";
  EXPECT_TRUE(answers.Contains(QStringLiteral("missing/backup.job")));
}

TEST_F(tBackupJob, ARestoreBringsBackTheBestLayoutAndMatrixButKeepsTheRipupFigures)
{
  // What the restore should rebuild: everything but the signal being routed.
  SetSignalFlags(*first, kSegPresent, 0);
  BuildMatrix(job, *job.layout);
  SetSignalFlags(*first, kSegPresent, kSegPresent);
  const std::vector<uint8_t> expected = MatrixBytes();
  // Building the matrix made every segment an obstacle; the attempt starts again.
  SetSignalFlags(*first, kSegKindMask, kSegTarget);
  first->segments->flags = SetFlags(first->segments->flags, kSegKindMask, kSegStart);
  // Saved with the best result as 1 and raised to 7 below, so finding 7 after the restore shows
  // that the current figure was kept, not the saved one.
  job.statistics->current->ripups = 1;
  ASSERT_TRUE(SaveBestData(job));
  const int wiresAtBest = CountBackupWires(*job.layout);

  // The failed attempt: signal 2 rerouted around, a wire of signal 1, rip-up effort.
  AddWire(job, *second->segments, 0, 2 * kBackupGrid, 40 * kBackupGrid, 2 * kBackupGrid, 32000, 1, false);
  AddWire(job, *first->segments, 10 * kBackupGrid, 30 * kBackupGrid, 20 * kBackupGrid, 30 * kBackupGrid, 32000, 0,
          false);
  ASSERT_TRUE(AddSignalToMatrix(job, *second));
  job.statistics->current->ripups = 7;
  job.statistics->current->maxLevel = 3;
  job.statistics->current->maxTotal = 5;
  // Makes sure the attempt really altered the matrix; otherwise the comparison after the restore
  // would prove nothing.
  ASSERT_NE(MatrixBytes(), expected);

  tSignal* signal = nullptr;
  tSegment* segment = nullptr;
  // The restore replaces the layout, so first and second must not be used from here on; the checks
  // go through job.layout and the returned signal.
  ASSERT_TRUE(RestoreBestData(job, signal, segment));
  ASSERT_TRUE(job.layout);
  EXPECT_EQ(CountBackupWires(*job.layout), wiresAtBest);
  ASSERT_TRUE(signal);
  EXPECT_EQ(signal->number, 1);
  EXPECT_EQ(segment, signal->segments);
  EXPECT_EQ(job.ActivityText(), QStringLiteral("Restoring Best Data..."));
  EXPECT_EQ(job.statistics->current->ripups, 7);
  EXPECT_EQ(job.statistics->current->maxLevel, 3);
  EXPECT_EQ(job.statistics->current->maxTotal, 5);
  // The signal to be routed is absent from the matrix, although its segments are flagged present
  // again below.
  EXPECT_EQ(MatrixBytes(), expected);
  for (const tSegment* part = signal->segments; part; part = part->next)
    EXPECT_TRUE(part->flags & kSegPresent);
}

TEST_F(tBackupJob, ARestoreWithoutABestResultOrStartFails)
{
  tSignal* signal = nullptr;
  tSegment* segment = nullptr;
  EXPECT_FALSE(RestoreBestData(job, signal, segment)) << "the file holds no best result";
  // A failed restore has already dropped the old layout, which is why a new one is created next.
  EXPECT_FALSE(job.layout) << "the job has no layout to route on";

  // A best result whose layout has no start segment.
  job.layout = NewLayout(job);
  NewSegmentLocked(job, NewSignal(job, *job.layout, 1, 0, false)->segments);
  ASSERT_TRUE(SaveBestData(job));
  EXPECT_FALSE(RestoreBestData(job, signal, segment));
  EXPECT_FALSE(signal);
}

TEST_F(tBackupJob, TheFirstStartIsFoundInLayoutOrder)
{
  tSignal* signal = nullptr;
  tSegment* segment = nullptr;
  ASSERT_TRUE(FindFirstStart(job, signal, segment));
  EXPECT_EQ(signal, first);
  EXPECT_EQ(segment, first->segments);

  // A start in the first segment of the second signal comes after those of the first.
  SetSignalFlags(*second, kSegKindMask, kSegStart);
  ASSERT_TRUE(FindFirstStart(job, signal, segment));
  EXPECT_EQ(signal, first);
  // Takes the start away from signal 1, so the search has to go on to signal 2.
  SetSignalFlags(*first, kSegKindMask, kSegTarget);
  ASSERT_TRUE(FindFirstStart(job, signal, segment));
  EXPECT_EQ(signal, second);
  EXPECT_EQ(segment, second->segments);

  SetSignalFlags(*second, kSegKindMask, kSegObstacle);
  EXPECT_FALSE(FindFirstStart(job, signal, segment));
  // Both outputs still held signal 2 from the last search; a failed one clears them.
  EXPECT_FALSE(signal);
  EXPECT_FALSE(segment);
}
