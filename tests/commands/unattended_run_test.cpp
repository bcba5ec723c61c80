// kelvo -C runs with nobody at them (standard input closed or given up front, no
// display): every question is asked once, the end of input takes the safe answer, a
// QUIT whose save question went unanswered ends the run without writing, and a run
// whose commands are done or cancelled without QUIT ends instead of waiting.
#include "file_contents.h"
#include "headless_run.h"
#include "process_runner.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace unattended_run_test {

// The design board with an approved finding that no check will find again: a whole
// DRC drops it, which is a change of the board.
QByteArray BoardWithStaleApproval()
{
  QByteArray board = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  board.replace("</board>", "<errors>\n<approved hash=\"5,1,00000000000000ff\"/>\n</errors>\n</board>");
  return board;
}

QStringList FolderEntries(const QTemporaryDir& folder)
{
  return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace unattended_run_test

using namespace unattended_run_test;

// Each question is asked once; the run ends by itself with the exit code of how it
// ended, and the board, the file "taken.brd" beside it and the folder stay as they were
// (out.brd is the copy a run was told to write).
TEST(UnattendedRun, EveryQuestionIsAskedOnceAndTheRunEndsWithoutTouchingTheFiles)
{
  const QByteArray plain = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.brd"));
  const struct {
    const char* name;
    QByteArray board;
    const char* commands;
    bool noPrompts;
    QByteArray input;
    int exitCode;
    // The prompt and the answer the run took, once; empty: nothing asked.
    const char* prompt;
    bool notSaved;
  } cases[] = {
      {"an edit, then QUIT", plain, "WIRE 'A' (0 0) (10 0); WRITE 'out.brd'; QUIT", false, "", 1,
       "[Yes No Cancel](y): Cancel\n", true},
      {"the same without prompts", plain, "WIRE 'A' (0 0) (10 0); WRITE 'out.brd'; QUIT", true, "", 1, "", true},
      {"a DRC that drops a stale approval", BoardWithStaleApproval(), "DRC; QUIT", false, "", 1,
       "[Yes No Cancel](y): Cancel\n", true},
      // With QUIT still waiting the box offers to cancel it too; that Cancel is only
      // the box's answer, and the commands after it still come. The command that
      // failed fails the run.
      {"an error box", plain, "LOCK a b c; WRITE 'out.brd'; QUIT", false, "", 1, "[Ok Cancel](o): Cancel\n", false},
      // Without QUIT the run ends once its commands are done.
      {"no QUIT at all", plain, "WINDOW FIT; GRID MM", false, "", 1, "", false},
      // Nothing waits behind the last command: its error box has only its own button.
      {"an error box last", plain, "GRID MM; LOCK a b c", false, "", 1, "[Ok](o): Ok\n", false},
      // A typed Cancel drops the commands that wait, QUIT among them.
      {"a cancelled queue", plain, "WRITE 'taken.brd'; QUIT", false, "c\n", 1, "[Yes No Cancel](n): ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir work, home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    const QString board = work.filePath(QStringLiteral("small.brd"));
    ASSERT_TRUE(WriteFileBytes(board, c.board));
    ASSERT_TRUE(WriteFileBytes(work.filePath(QStringLiteral("taken.brd")), "keep"));
    const QString commands = QString::fromLatin1(c.commands);
    QStringList arguments{QStringLiteral("-C"), commands, board};
    if (c.noPrompts)
      arguments.prepend(QStringLiteral("-N"));
    cProcessOptions options = commands_test::HeadlessRunOptions(home.path());
    options.input = c.input;
    options.workingDirectory = work.path();
    const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(arguments, options));
    const QByteArray errors = run.standardError;
    EXPECT_EQ(run.exitCode, c.exitCode) << errors.constData();
    const QByteArray prompt(c.prompt);
    if (prompt.isEmpty()) {
      EXPECT_FALSE(errors.contains("](")) << errors.constData();
    } else {
      const QByteArray list = prompt.left(prompt.indexOf(':') + 2);
      EXPECT_EQ(errors.count(list), 1) << errors.constData();
      EXPECT_TRUE(errors.contains(prompt)) << errors.constData();
    }
    const QByteArray notSaved = QDir::toNativeSeparators(board).toLocal8Bit() + " not saved\n";
    EXPECT_EQ(errors.contains(notSaved), c.notSaved) << errors.constData();
    EXPECT_EQ(ReadFileBytes(board), c.board);
    EXPECT_EQ(ReadFileBytes(work.filePath(QStringLiteral("taken.brd"))), QByteArray("keep"));
    // No backup, no temporary file and no lock file stays behind.
    QStringList expected{QStringLiteral("small.brd"), QStringLiteral("taken.brd")};
    if (commands.contains(QLatin1String("out.brd")))
      expected.prepend(QStringLiteral("out.brd"));
    EXPECT_EQ(FolderEntries(work), expected);
  }
}

// A command that reaches a modal dialog: nobody can answer it, so it is rejected at
// once with a note on standard error, the command takes its refusal path and the
// rest of the line runs. Rejecting the connection of two generated nets and the name
// of a new package variant changes nothing; a rejected bus dialog keeps the bus it
// ends, under the command's name, as Cancel in a window does.
TEST(UnattendedRun, ModalDialogsAreRejectedAndTheRunGoesOn)
{
  const QByteArray schematic = ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.sch"));
  QByteArray twoGenerated = schematic;
  twoGenerated.replace("<net name=\"GND\" class=\"0\">",
                       "<net name=\"N$2\" class=\"0\">\n<segment>\n<wire x1=\"50.8\" y1=\"25.4\" x2=\"60.96\" "
                       "y2=\"25.4\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n<net name=\"GND\" class=\"0\">");
  const QByteArray drawnBus = "<bus name=\"D[0..3]\">\n<segment>\n<wire x1=\"25.4\" y1=\"101.6\" x2=\"76.2\" "
                              "y2=\"101.6\" width=\"0.762\" layer=\"92\"/>\n</segment>\n</bus>\n";
  QByteArray withBus = schematic;
  withBus.replace("</busses>", drawnBus + "</busses>");
  const struct {
    const char* file;
    QByteArray content;
    const char* commands;
    const char* dialog;
    QByteArray saved;
  } cases[] = {
      // From the end of N$1 to the end of N$2.
      {"two.sch", twoGenerated, "NET (1.2 1) (2 1); WRITE; QUIT", "Connect Net Segments?", twoGenerated},
      {"bus.sch", schematic, "BUS D[0..3] (1 4) (3 4) (3 4); WRITE; QUIT", "Bus", withBus},
      // The variant 0805 exists: the command asks for another name.
      {"lib.lbr", ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/model/data/design.lbr")),
       "EDIT R.dev; PACKAGE R0805 0805; WRITE; QUIT", "Package Variant", QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    QTemporaryDir work, home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    const QString path = work.filePath(QLatin1String(c.file));
    ASSERT_TRUE(WriteFileBytes(path, c.content));
    const cProcessResult run = commands_test::ExpectRunEnded(
      RunKelvo({QStringLiteral("-C"), QLatin1String(c.commands), path}, commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    const QByteArray note = QByteArray("\nDialog '") + c.dialog + "' rejected: no window can be shown.\n";
    EXPECT_EQ(run.standardError.count(note), 1) << run.standardError.constData();
    EXPECT_FALSE(run.standardError.contains("](")) << "nothing else was asked\n" << run.standardError.constData();
    EXPECT_EQ(ReadFileBytes(path), c.saved.isEmpty() ? c.content : c.saved);
  }
}
