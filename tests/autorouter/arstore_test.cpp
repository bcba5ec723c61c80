/*
 * Checks how a job file keeps the board copy and the routing state, mostly by comparing raw bytes
 * at the offsets its header gives. The fixture fills a job, names its file and creates it with a
 * board and a current state but no best state; its tests then save, reload, peek at or damage that
 * file. The board follows the 64-byte header and the states follow the board, the best one before
 * the current one. Messages are collected by cMessageAnswers, and since a job shows just its first
 * error, tests build a new cAutoMain for each further message they expect.
 */
#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "autorouter/arstruct.h"
#include "files.h"
#include "message_answers.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Its size fixes where the first state begins: 64 + kBoard.size().
const QByteArray kBoard("<board copy of the job>\n");

// Called by CreateJobFile when the board is due in the file. It writes no terminating zero, so the
// stored length equals kBoard.size().
bool WriteTestBoard(cFile& file, cAutoMain&) { return file.Write(kBoard.constData(), 1, size_t(kBoard.size())); }

QByteArray JobFileBytes(const QString& path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void PutJobFileBytes(const QString& path, const QByteArray& bytes)
{
  QFile file(path);
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

tHeader JobHeaderOf(const QByteArray& bytes)
{
  // A file shorter than a header gives all zeros, so the comparisons fail cleanly instead of
  // reading past the end.
  tHeader header{};
  if (bytes.size() >= int(sizeof(tHeader)))
    std::memcpy(&header, bytes.constData(), sizeof(tHeader));
  return header;
}

// The array is taken by value, so the caller's good bytes stay as they are and can be damaged
// afresh for each case. It must hold at least a whole header.
QByteArray WithHeader(QByteArray bytes, const tHeader& header)
{
  std::memcpy(bytes.data(), &header, sizeof(tHeader));
  return bytes;
}

// A job with a routing state worth storing: statistics with a pass, a signal with a
// wire and a via, and non-default control values.
void FillState(cAutoMain& job, int32_t wireX)
{
  // The statistics come first, because BeginPass and the connection count work on them.
  ASSERT_TRUE(InitStatistics(job, true));
  ASSERT_TRUE(BeginPass(job, QStringLiteral("Route"), 0));
  job.statistics->connections = 12;
  job.layout = NewLayout(job);
  ASSERT_TRUE(job.layout);
  tSignal* signal = NewSignal(job, *job.layout, 3, 1, false);
  tSegment* segment = NewSegment(job, signal->segments);
  AddWire(job, *segment, wireX, 100, wireX + 4000, 100, 120, 0, false);
  // The via sits where the wire ends, at wireX + 4000, 100.
  AddVia(job, *segment, wireX + 4000, 100, 300, 250, 150, 0, 1, 2);
  // Values that differ from a fresh tLoops, so that after a reload they can only have come from
  // the file.
  job.Loops.RouteBusses = 0;
  job.Loops.OptimizeNrSignal = 17;
  // Matches the two history entries filled below.
  job.ripupCount = 2;
  job.ripupHistory[0] = 3;
  job.ripupHistory[1] = 9;
}

// Each test gets its own folder and a newly created job file, so damage done by one does not reach
// the next.
struct tJobFileFixture : ::testing::Test {
  QTemporaryDir folder;
  QString path;
  cAutoMain job{1};
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    path = folder.filePath(QStringLiteral("my board_01.job"));
    // CreateJobFile takes no path, so the name must be set on the job first.
    job.SetJobFileName(path);
    FillState(job, 1000);
    ASSERT_TRUE(CreateJobFile(job, WriteTestBoard));
  }
};

} // namespace

TEST_F(tJobFileFixture, StatesMoveAsTheRouterSavesThem)
{
  const QByteArray created = JobFileBytes(path);
  const tHeader fresh = JobHeaderOf(created);
  EXPECT_EQ(std::memcmp(fresh.text, "Kelvo AutoRouter Job File.\r\n", 28), 0);
  EXPECT_EQ(fresh.endOfText, 0x1A);
  EXPECT_EQ(fresh.formatWord, 0x60160501u);
  EXPECT_EQ(fresh.boardOffset, 64);
  EXPECT_EQ(fresh.boardLength, kBoard.size());
  EXPECT_EQ(created.mid(64, kBoard.size()), kBoard);
  EXPECT_EQ(fresh.currentStateOffset, 64 + kBoard.size());
  EXPECT_EQ(fresh.bestStateOffset, 0);
  // The current state is the last thing in the file, so its length is the file size less its
  // offset.
  const int stateLength = created.size() - fresh.currentStateOffset;
  ASSERT_GT(stateLength, 0);

  // The best state takes over the offset of the current one, and the current state is written
  // again behind it. Right after the call both hold the same bytes.
  ASSERT_TRUE(SaveBestState(job));
  const QByteArray withBest = JobFileBytes(path);
  const tHeader best = JobHeaderOf(withBest);
  EXPECT_EQ(best.bestStateOffset, fresh.currentStateOffset) << "the best state goes where the current one was";
  EXPECT_EQ(best.currentStateOffset, best.bestStateOffset + stateLength);
  EXPECT_EQ(withBest.mid(best.bestStateOffset, stateLength), withBest.mid(best.currentStateOffset, stateLength));
  EXPECT_EQ(withBest.mid(64, kBoard.size()), kBoard);

  // A periodic save of a changed state rewrites the current state only.
  FreeLayout(job, job.layout);
  // A signal without wires or vias makes the new state differ from the saved best one, so an
  // overwrite of the wrong state would show.
  job.layout = NewLayout(job);
  NewSignal(job, *job.layout, 3, 1, false);
  job.vorUdodadPending = 1;
  ASSERT_TRUE(SaveJobState(job, false));
  const QByteArray periodic = JobFileBytes(path);
  const tHeader afterPeriodic = JobHeaderOf(periodic);
  EXPECT_EQ(afterPeriodic.bestStateOffset, best.bestStateOffset);
  EXPECT_EQ(afterPeriodic.currentStateOffset, best.currentStateOffset);
  EXPECT_EQ(afterPeriodic.vorUdodadPending, 1);
  EXPECT_EQ(periodic.mid(best.bestStateOffset, stateLength), withBest.mid(best.bestStateOffset, stateLength))
      << "the best state is untouched";
  EXPECT_NE(periodic.mid(best.currentStateOffset), withBest.mid(best.currentStateOffset));

  // With true the state is written at the best state's offset, and the best offset becomes 0,
  // which means there is none.
  ASSERT_TRUE(SaveJobState(job, true));
  const tHeader committed = JobHeaderOf(JobFileBytes(path));
  EXPECT_EQ(committed.currentStateOffset, best.bestStateOffset) << "commit writes the state where the best one was";
  EXPECT_EQ(committed.bestStateOffset, 0);

  // Without a best state nothing is read, but the flags of the file reach the job.
  cAutoMain reader(2);
  reader.SetJobFileName(path);
  // True asks for the best state, which the commit has just removed; false, further down, asks for
  // the current one.
  EXPECT_FALSE(LoadJobState(reader, true));
  EXPECT_EQ(reader.vorUdodadPending, 1);
  EXPECT_EQ(reader.layout, nullptr);
  EXPECT_TRUE(LoadJobState(reader, false));
  ASSERT_TRUE(reader.layout);
  EXPECT_NE(reader.layout->signalList, nullptr);
}

TEST_F(tJobFileFixture, SavedStateReadsBackToTheSameBytes)
{
  // With a best state present, the comparison covers each part a job file can have.
  ASSERT_TRUE(SaveBestState(job));
  const QByteArray before = JobFileBytes(path);
  ReleaseJobState(job);
  EXPECT_EQ(job.layout, nullptr);
  EXPECT_EQ(job.statistics, nullptr);
  // ReleaseJobState frees the layout and the statistics. Loops and rip-up count are reset by hand,
  // so the old values cannot pass for loaded ones.
  job.Loops = tLoops();
  job.ripupCount = 0;
  ASSERT_TRUE(LoadJobState(job, false));
  ASSERT_TRUE(job.statistics);
  EXPECT_EQ(job.statistics->connections, 12u);
  EXPECT_EQ(job.Loops.RouteBusses, 0);
  EXPECT_EQ(job.Loops.OptimizeNrSignal, 17);
  EXPECT_EQ(job.ripupCount, 2);
  EXPECT_EQ(job.ripupHistory[1], 9);
  ASSERT_TRUE(SaveJobState(job, false));
  // Links are written as marks, not addresses, so the reloaded state gives the file back.
  const QByteArray after = JobFileBytes(path);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "the whole file, the statistics' and layout's links included";
  const int state = JobHeaderOf(after).currentStateOffset;
  EXPECT_EQ(after.left(state), before.left(state)) << "header, board and best state";
  // These are the last bytes of the state. Comparing them separately tells a fault in the history
  // or loops from one in the layout.
  const int tail = 1 + 128 + int(sizeof(tLoops));
  EXPECT_EQ(after.right(tail), before.right(tail)) << "rip-up history and loops";

  cAutoMain peeker(3);
  peeker.SetJobFileName(path);
  EXPECT_TRUE(PeekJobFile(peeker));
  ASSERT_TRUE(peeker.statistics);
  EXPECT_EQ(peeker.statistics->connections, 12u);
  EXPECT_EQ(peeker.layout, nullptr) << "a peek reads the statistics only";
}

TEST_F(tJobFileFixture, RefusedHeadersNameTheirFault)
{
  const QByteArray good = JobFileBytes(path);
  const tHeader header = JobHeaderOf(good);
  const QString order = QStringLiteral("Job File '%1' cannot be used on this machine due to incompatible byte order.");
  const QString size = QStringLiteral(
      "Job File '%1' cannot be used with this executable of Kelvo due to incompatible integer size (32<->64).");
  const QString invalid = QStringLiteral("Invalid Job File: %1");
  // The first three rows change the format word alone, and the word selects the message. The other
  // four keep the good word but give a board length or state offset that is negative or runs past
  // the end: a board as long as the whole file cannot fit behind a 64-byte header.
  const struct {
    uint32_t word;
    int32_t boardLength, currentOffset;
    QString message;
  } rows[] = {
      {0xE0160581, header.boardLength, header.currentStateOffset, order},
      {0x20160501, header.boardLength, header.currentStateOffset, size},
      {0x60160502, header.boardLength, header.currentStateOffset, invalid},
      {0x60160501, good.size(), header.currentStateOffset, invalid},
      {0x60160501, -1, header.currentStateOffset, invalid},
      {0x60160501, header.boardLength, good.size() + 1, invalid},
      {0x60160501, header.boardLength, -64, invalid},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(row.word, 0, 16).arg(row.boardLength).arg(row.currentOffset).toStdString());
    tHeader changed = header;
    changed.formatWord = row.word;
    changed.boardLength = row.boardLength;
    changed.currentStateOffset = row.currentOffset;
    PutJobFileBytes(path, WithHeader(good, changed));
    cAutoMain fresh(4); // each job shows its first error again
    fresh.SetJobFileName(path);
    cMessageAnswers answers;
    bool readerRan = false;
    // The reader lambda captures nothing, so it reaches the row's flag through a static pointer,
    // which is set anew for each row.
    static bool* ran;
    ran = &readerRan;
    EXPECT_FALSE(ReadJobBoard(fresh, [](cFile&, int32_t, cAutoMain&) { return *ran = true; }));
    EXPECT_FALSE(readerRan) << "the reader never sees a refused file";
    EXPECT_EQ(answers.Texts(), QStringList{row.message.arg(path)});
    EXPECT_FALSE(IsJobFile(path));
    EXPECT_FALSE(LoadJobState(fresh, false));
    EXPECT_EQ(fresh.layout, nullptr);
    // Saving must check the header too, or it would write at offsets taken from a damaged one.
    EXPECT_FALSE(SaveJobState(fresh, false));
    EXPECT_EQ(JobFileBytes(path), WithHeader(good, changed)) << "nothing is written into a refused file";
    EXPECT_EQ(answers.Texts().size(), 1) << "one message per job";
  }

  // Everything changed here lies outside the format word, so the file still counts as a job file
  // and its pending flag can be read.
  tHeader damaged = header;
  std::memcpy(damaged.text, "Something else entirely", 23);
  damaged.endOfText = 0;
  damaged.majorVersion = 1;
  damaged.vorUdodadPending = 1;
  PutJobFileBytes(path, WithHeader(good, damaged));
  cMessageAnswers answers;
  EXPECT_TRUE(IsJobFile(path)) << "only the format word decides";
  EXPECT_EQ(ReadVorUdodadPending(path), 1);
  // Has a No ready in case the missing file leads to a question. The result is then 0, and the
  // file is not reported as an invalid job file.
  answers.Answer(mbNo);
  EXPECT_EQ(ReadVorUdodadPending(folder.filePath(QStringLiteral("missing.job"))), 0);
  EXPECT_TRUE(answers.Texts().filter(QStringLiteral("Job File")).isEmpty());
}

TEST_F(tJobFileFixture, OfSeveralRefusedFilesOnlyTheFirstIsShown)
{
  const QByteArray good = JobFileBytes(path);
  tHeader wrong = JobHeaderOf(good);
  wrong.formatWord = 0x60160502;
  QStringList paths;
  for (int i = 0; i < 3; ++i) {
    // Three different names, b_00 to b_02, so the single message cannot come from recognising the
    // same file again.
    paths << folder.filePath(QStringLiteral("b_%1.job").arg(i, 2, 10, QLatin1Char('0')));
    PutJobFileBytes(paths.last(), WithHeader(good, wrong));
  }
  cMessageAnswers answers;
  cAutoMain list(5);
  for (const QString& refused : paths)
    EXPECT_FALSE(IsJobFile(refused));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Invalid Job File: %1").arg(paths[0])});
  // IsJobFile takes no job, so building one is what allows the next message, even though the
  // earlier job still exists.
  cAutoMain next(6);
  EXPECT_FALSE(IsJobFile(paths[2]));
  EXPECT_EQ(answers.Texts().size(), 2) << "a new job shows the next one";
}

TEST_F(tJobFileFixture, BoardIsHandedToTheReaderWithItsLength)
{
  // Static so that the lambda can reach it without a capture, and cleared because it keeps its
  // content if the test is repeated.
  static QByteArray seen;
  seen.clear();
  // The file arrives positioned at the start of the board, so the reader can take its length of
  // bytes without seeking.
  EXPECT_TRUE(ReadJobBoard(job, [](cFile& file, int32_t length, cAutoMain&) {
    seen.resize(length);
    return file.Read(seen.data(), 1, size_t(length));
  }));
  EXPECT_EQ(seen, kBoard);
  EXPECT_FALSE(ReadJobBoard(job, [](cFile&, int32_t, cAutoMain&) { return false; })) << "the reader's answer counts";
}

TEST(ArJobStore, SaveOnAPoolThreadNeverOpensAWindow)
{
  QTemporaryDir folder;
  cAutoMain job(8);
  // Nothing can be opened below a plain file, whoever runs the test.
  PutJobFileBytes(folder.filePath(QStringLiteral("plain")), "x");
  job.SetJobFileName(folder.filePath(QStringLiteral("plain/board_08.job")));
  FillState(job, 0);
  cMessageAnswers answers;
  const QList<QWidget*> windowsBefore = QApplication::topLevelWidgets();
  // Both start as true, so the checks below also fail if the worker never ran.
  bool saved = true, created = true;
  QThreadPool pool;
  pool.start(QRunnable::create([&] {
    saved = SaveJobState(job, false);
    created = CreateJobFile(job, WriteTestBoard);
  }));
  // The lambda writes to local variables by reference, so they may be read, or go out of scope,
  // only after this wait.
  pool.waitForDone();
  EXPECT_FALSE(saved);
  EXPECT_FALSE(created);
  // Checked before events are processed: until then the failure may be queued but not shown.
  EXPECT_TRUE(answers.Texts().isEmpty()) << "nothing is asked or shown on the worker";
  EXPECT_EQ(QApplication::topLevelWidgets(), windowsBefore);
  // Delivers what the worker queued for this thread; without it the message would not yet have
  // arrived.
  QCoreApplication::processEvents();
  const QStringList shown = answers.Texts();
  EXPECT_FALSE(shown.isEmpty()) << "the failure reaches the user-interface thread";
  EXPECT_TRUE(shown.filter(QStringLiteral("Retry?")).isEmpty()) << "no retry question";
}
