// The built program pastes without anybody at it: in a -C run, CUT and PASTE go
// through the clipboard of the process, and the saved board holds a second copy of
// what the group held, moved by the paste's point.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"
#include "written_design_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace PasteProcessTest {

struct tElement {
  QString package;
  double x = 0;
  double y = 0;
};

// The package and origin of every element of a board file, in file order.
QVector<tElement> ElementsOf(const QString& text)
{
  static const QRegularExpression element(
      QStringLiteral("<element name=\"[^\"]*\" library=\"[^\"]*\" package=\"([^\"]*)\"[^>]* x=\"([-0-9.]+)\" "
                     "y=\"([-0-9.]+)\""));
  QVector<tElement> elements;
  for (auto it = element.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    elements.append({match.captured(1), match.captured(2).toDouble(), match.captured(3).toDouble()});
  }
  return elements;
}

} // namespace PasteProcessTest

using namespace PasteProcessTest;

TEST(PasteProcess, AGroupCutAndPastedInAScriptRunIsSavedTwice)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  // The board alone: without its schematic the pads may be pasted.
  const QString board = work.filePath(QStringLiteral("design.brd"));
  WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  const QVector<tElement> before = ElementsOf(QString::fromUtf8(ReadFileBytes(board)));
  ASSERT_FALSE(before.isEmpty());

  const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QStringLiteral("GROUP ALL; CUT (0 0); PASTE (50 0); WRITE; QUIT"), board},
               commands_test::HeadlessRunOptions(home.path())));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();

  const QVector<tElement> after = ElementsOf(QString::fromUtf8(ReadFileBytes(board)));
  ASSERT_EQ(after.size(), 2 * before.size()) << run.standardError.constData();
  for (int i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].package, before[i].package) << i;
    EXPECT_DOUBLE_EQ(after[i].x, before[i].x) << i << ": the original stays";
    EXPECT_EQ(after[before.size() + i].package, before[i].package) << i;
    EXPECT_DOUBLE_EQ(after[before.size() + i].x, before[i].x + 50) << i;
    EXPECT_DOUBLE_EQ(after[before.size() + i].y, before[i].y) << i;
  }
}

namespace PasteProcessTest {

// A run under a memory limit of about 8 GB: an array of copies on one spot once took
// memory with the square of the copies. The time limit is the watchdog of a run that
// does not end.
cProcessResult RunWithinMemory(const QString& commands, const QString& file, const QString& home, int timeoutMs)
{
  cProcessOptions options = commands_test::HeadlessRunOptions(home);
  options.timeoutMs = timeoutMs;
  options.workingDirectory = QFileInfo(file).absolutePath();
  return commands_test::ExpectRunEnded(RunProcess(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("ulimit -v 8000000; exec \"$0\" -C \"$1\" \"$2\""), KelvoBinary(), commands,
       file},
      options));
}

int CountOf(const QString& text, const QString& what)
{
  return int(text.count(what));
}

// A run that ended as usual and said the error list was full at 300 findings, with
// more than a thousand left out.
void ExpectTheListFull(const cProcessResult& run)
{
  static const QRegularExpression leftOut(
      QStringLiteral("The error list is full: it holds (\\d+) errors, (\\d+) more were left out."));
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString said = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  const QRegularExpressionMatch match = leftOut.match(said);
  ASSERT_TRUE(match.hasMatch()) << said.toStdString();
  EXPECT_EQ(match.captured(1).toInt(), 300);
  EXPECT_GT(match.captured(2).toInt(), 1000);
}

} // namespace PasteProcessTest

// Forty copies of the test board on one spot, whose rules list at most 300 findings:
// the live check of the paste fills the list and says how many it left out, the board
// is saved with its copies, and the DRC of the saved board lists 300 findings and says
// the same of the rest; the findings are listed by a user program.
TEST(PasteProcess, AnArrayOfCopiesOnOneSpotFillsTheListAndSaysHowManyItLeftOut)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  const QString board = work.filePath(QStringLiteral("design.brd"));
  WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  WriteFileBytes(work.filePath(QStringLiteral("few.dru")), "maxErrors = 300\n");
  const QString pasted = work.filePath(QStringLiteral("pasted.brd"));

  const cProcessResult paste = RunWithinMemory(
      QStringLiteral("DRC MERGE '%1'; GRID MM 1; GROUP ALL; COPY; PASTE @array@ 40 1 1 0 (60 60); WRITE '@%2'; QUIT")
          .arg(work.filePath(QStringLiteral("few.dru")), pasted),
      board, home.path(), 120000);
  ASSERT_NO_FATAL_FAILURE(ExpectTheListFull(paste));
  const QString saved = QString::fromUtf8(ReadFileBytes(pasted));
  EXPECT_EQ(CountOf(saved, QStringLiteral("<element ")), 2 + 40 * 2) << "the board and its forty copies";
  EXPECT_DESIGN_FILE_READS(pasted);

  WriteFileBytes(work.filePath(QStringLiteral("count.ulp")),
                 "int n = 0;\nboard(B) { B.errors(E) n++; output(argv[1], \"wt\") printf(\"%d\\n\", n); }\n");
  const QString found = work.filePath(QStringLiteral("found.txt"));
  const cProcessResult check =
      RunWithinMemory(QStringLiteral("DRC; RUN '%1' '%2'; QUIT").arg(work.filePath(QStringLiteral("count.ulp")), found), pasted, home.path(), 120000);
  ASSERT_NO_FATAL_FAILURE(ExpectTheListFull(check));
  EXPECT_EQ(ReadFileBytes(found).trimmed(), QByteArray("300"));
}

// Three hundred copies on one spot make findings with the square of the copies, far more
// than the list takes: the live check of the paste stops once it has left out a bound of
// them and says "at least" so many more; the copies are all pasted and saved. It once
// went on counting what it left out, for an hour at a paste of thousands.
TEST(PasteProcess, TheLiveCheckOfAPasteStopsOnceTheFullListLeftOutABound)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  const QString board = work.filePath(QStringLiteral("design.brd"));
  WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  WriteFileBytes(work.filePath(QStringLiteral("few.dru")), "maxErrors = 300\n");
  const QString pasted = work.filePath(QStringLiteral("pasted.brd"));
  const cProcessResult paste = PasteProcessTest::RunWithinMemory(
      QStringLiteral("DRC MERGE '%1'; GRID MM 1; GROUP ALL; COPY; PASTE @array@ 300 1 1 0 (60 60); WRITE '@%2'; QUIT")
          .arg(work.filePath(QStringLiteral("few.dru")), pasted),
      board, home.path(), 300000);
  EXPECT_EQ(paste.exitCode, 0) << paste.standardError.constData();
  const QString said = QString::fromLocal8Bit(paste.standardOutput + paste.standardError);
  static const QRegularExpression atLeast(
      QStringLiteral("The error list is full: it holds (\\d+) errors, at least (\\d+) more were left out."));
  const QRegularExpressionMatch match = atLeast.match(said);
  ASSERT_TRUE(match.hasMatch()) << said.toStdString();
  EXPECT_EQ(match.captured(1).toInt(), 300);
  EXPECT_GE(match.captured(2).toInt(), 100000);
  const QString saved = QString::fromUtf8(ReadFileBytes(pasted));
  EXPECT_EQ(PasteProcessTest::CountOf(saved, QStringLiteral("<element ")), 2 + 300 * 2) << "the board and its copies";
  EXPECT_DESIGN_FILE_READS(pasted);
}

// An array whose copies would hold more objects than one paste may make is refused
// before anything is copied, with the numbers; the board stays as it was.
TEST(PasteProcess, AnArrayOfTooManyObjectsIsRefused)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  const QString board = work.filePath(QStringLiteral("design.brd"));
  WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  const QString pasted = work.filePath(QStringLiteral("pasted.brd"));
  const cProcessResult run = RunWithinMemory(
      QStringLiteral("GRID MM 1; GROUP ALL; COPY; PASTE @array@ 9999 1 1 0 (60 60); WRITE '@%1'; QUIT").arg(pasted),
      board, home.path(), 60000);
  // The refused paste fails the run.
  EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
  const QString said = QString::fromLocal8Bit(run.standardOutput + run.standardError);
  EXPECT_TRUE(said.contains(QStringLiteral("\nThe PASTE command failed\n"))) << said.toStdString();
  EXPECT_TRUE(said.contains(
      QRegularExpression(QStringLiteral("Too many objects: 9999 copies of \\d+ objects would make more than 250000 "
                                        "objects in one paste."))))
      << said.toStdString();
  EXPECT_EQ(CountOf(QString::fromUtf8(ReadFileBytes(pasted)), QStringLiteral("<element ")), 2);
  EXPECT_DESIGN_FILE_READS(pasted);
}

// A paste taken back by UNDO leaves nothing of its signals behind: the wires drawn over
// where it lay, once the paste's redo step is dropped, met its deleted tracks.
TEST(PasteProcess, WiresDrawnWhereAnUndonePasteLayEndTheRunAsUsual)
{
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  const QString board = work.filePath(QStringLiteral("design.brd"));
  WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd")));
  const QString drawn = work.filePath(QStringLiteral("drawn.brd"));
  const cProcessResult run = RunWithinMemory(
      QStringLiteral("GRID MM 1; GROUP ALL; COPY; PASTE (60 60); UNDO; LAYER 1; WIRE 'X' 0.2 (40 40) (90 90); "
                     "WIRE 'Y' 0.2 (40 41) (90 91); WRITE '@%1'; QUIT")
          .arg(drawn),
      board, home.path(), 60000);
  EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
  const QString saved = QString::fromUtf8(ReadFileBytes(drawn));
  EXPECT_EQ(CountOf(saved, QStringLiteral("<element ")), 2) << "the paste is undone";
  EXPECT_TRUE(saved.contains(QStringLiteral("<signal name=\"X\"")) && saved.contains(QStringLiteral("<signal name=\"Y\"")));
  EXPECT_DESIGN_FILE_READS(drawn);
}
