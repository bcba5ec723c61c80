// AUTO through an editor window: its words and their errors, the selection text, the
// control files, the follow-me list, and whole runs with the routing variants dialog
// answered by the test, undone in one step.
#include "autorouter/armain.h"
#include "autorouter/arparams.h"
#include "autorouter/jobfiles.h"
#include "commands/d_auto.h"

#include "../autorouter/ar_run_board.h"
#include "command_window.h"
#include "dialog_driver.h"
#include "file_dialog_answer.h"
#include "message_answers.h"
#include "status_texts.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace ArRunBoard;

namespace {

// The tests lean on there being three: one routed signal then makes a third of the board's
// connections. LOAD and NOSUCH must stay out of the list, because cases below expect them not to
// be found.
QStringList ThreeSignals()
{
  return {QStringLiteral("GND"), QStringLiteral("VCC"), QStringLiteral("DATA")};
}

} // namespace

TEST(AutoCommand, WordsThatAreRefusedEndTheCommandWithTheirMessage)
{
  struct tCase {
    const char* line;
    const char* message;
  };
  // The rows cover a "!" after a name, a second "!", unknown names, and words that are left over
  // after a keyword or missing from it. Unquoted, LOAD is a keyword that wants a file, so the same
  // word gives different errors depending on the quotes.
  const tCase cases[] = {
      {"AUTO GND !;", "'!' must appear before any signal name!"},
      {"AUTO ! !;", "Only one '!' allowed!"},
      {"AUTO NOSUCH;", "Signal not found: NOSUCH"},
      // Quoted, LOAD is a signal name.
      {"AUTO 'LOAD';", "Signal not found: LOAD"},
      {"AUTO LOAD a b;", "Unexpected parameter: b"},
      {"AUTO FOLLOWME x;", "Unexpected parameter: x"},
      {"AUTO LOAD;", "Missing file name in AUTO LOAD"},
      {"AUTO SAVE;", "Missing file name in AUTO SAVE"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each row gets a board of its own, so marks or text left behind by one refused line cannot
    // spoil or hide the result of the next.
    tArRunBoard board(ThreeSignals());
    cMessageAnswers answers;
    tAnsweredRun dialog;
    cModalDriver modal;
    const QString before = board.Text();
    board.Type(QString::fromLatin1(c.line));
    // The whole list is compared, so a second message for the same line fails as much as a wrong
    // one.
    EXPECT_EQ(answers.Texts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(dialog.answer.built, 0);
    EXPECT_EQ(modal.Handled(), 0) << "no dialog opened";
    EXPECT_EQ(board.window->GetCurrentCommand(), nullptr);
    EXPECT_EQ(board.Text(), before);
    for (const QString& name : ThreeSignals())
      EXPECT_FALSE(board.Signal(name)->GetFlags() & kArRoutingMark) << "the marks are taken off at the end";
  }
}

TEST(AutoCommand, ASchematicHasNoAutorouter)
{
  CommandTest::tDrawingWindow schematic(wkSchematic, "schematic");
  schematic.Type(QStringLiteral("AUTO;"));
  EXPECT_TRUE(schematic.answers.Contains(QStringLiteral("The Autorouter can only be used in a board!")))
      << schematic.answers.Texts().join('|').toStdString();
}

TEST(AutoCommand, ThePatternSelectsByWildcardAndTheSelectionTextStaysShort)
{
  // Twenty names are needed to pass the length limit: " D0" to " D9" take 30 characters and " D10"
  // to " D19" another 40, which makes 70 against the 65 allowed. XD would be selected too if the
  // pattern were not tied to the start of the name.
  QStringList names;
  for (int i = 0; i < 20; ++i)
    names << QStringLiteral("D%1").arg(i);
  names << QStringLiteral("XD");
  tArRunBoard board(names);
  cStatusTexts status;
  cModalDriver modal;
  // The main setup dialog at the end of the line is cancelled.
  modal.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Cancel")); });
  // Without a semicolon the line leaves the command at its setup dialog instead of starting a run,
  // so the selection texts can be collected with no routing.
  board.Type(QStringLiteral("AUTO D*"));
  ASSERT_FALSE(status.texts.isEmpty());
  // Each selected signal showed the text so far.
  const QStringList shown = status.texts.filter(QRegularExpression(QStringLiteral("^( |\\.\\. )")));
  // This has to be an ASSERT, as first() and last() below need a list that is not empty.
  ASSERT_EQ(shown.size(), 20) << "D0 to D19, not XD";
  EXPECT_EQ(shown.first(), QStringLiteral(" D0"));
  for (const QString& text : shown)
    EXPECT_LE(text.size(), 65) << text.toStdString();
  EXPECT_TRUE(shown.last().startsWith(QStringLiteral(".. "))) << shown.last().toStdString();
  EXPECT_TRUE(shown.last().endsWith(QStringLiteral(" D18 D19"))) << shown.last().toStdString();
  EXPECT_FALSE(shown.last().contains(QStringLiteral("XD")));
  EXPECT_FALSE(shown.last().contains(QStringLiteral(" D0 "))) << "the front was cut";
  EXPECT_EQ(modal.Handled(), 1);
}

TEST(AutoCommand, ControlFilesAreNamedWithTheirExtensionReadIntoTheBoardAndUndone)
{
  tArRunBoard board(ThreeSignals());
  cMessageAnswers answers;
  // A control file whose Route pass avoids vias at all cost.
  tArPassList passes = board.board()->GetAutorouterParams().GetPasses();
  for (tArPassParams& pass : passes)
    pass.cfVia = 99;
  ASSERT_TRUE(WriteControlFile(board.File(QStringLiteral("setup.ctl")), passes, true));
  const QString before = board.Text();
  {
    cFileDialogAnswer files;
    // A name that names the file is taken without a dialog, ".ctl" added.
    board.Type(QStringLiteral("AUTO LOAD '%1';").arg(board.File(QStringLiteral("setup"))));
    EXPECT_TRUE(files.asked.isEmpty());
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  }
  // The passes are fetched from the board again, since the list written above is a separate copy
  // that would hold 99 even if LOAD did nothing.
  const tArPassParams* route = FindPass(board.board()->GetAutorouterParams().GetPasses(), 3);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->cfVia, 99);
  board.Type(QStringLiteral("UNDO;"));
  EXPECT_EQ(board.Text(), before) << "the command was one undo step";

  struct tCase {
    const char* word;
    const char* written;
  };
  // A missing extension is added, ".CTL" counts as the extension whatever its case and stays as
  // typed, and the ".2" of "v1.2" is part of the name, so ".ctl" still follows it.
  const tCase cases[] = {{"out", "out.ctl"}, {"x.CTL", "x.CTL"}, {"v1.2", "v1.2.ctl"}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.word);
    tArRunBoard other(ThreeSignals());
    other.Type(QStringLiteral("AUTO SAVE '%1';").arg(other.File(QString::fromLatin1(c.word))));
    const QStringList files = other.Files();
    // The count leaves room for the written file and one other, so writing both "x.CTL" and
    // "x.CTL.ctl" would fail here.
    EXPECT_EQ(files.size(), 2) << files.join('|').toStdString();
    EXPECT_TRUE(files.contains(QString::fromLatin1(c.written))) << files.join('|').toStdString();
    tArPassList read;
    cArParams reader;
    EXPECT_TRUE(reader.ReadControlFile(other.File(QString::fromLatin1(c.written)), read, nullptr, true));
    EXPECT_EQ(read.size(), other.board()->GetAutorouterParams().GetPasses().size());
  }
}

TEST(AutoCommand, FollowMeEndedAtOnceOpensNothingAndChangesNothing)
{
  tArRunBoard board(ThreeSignals());
  cMessageAnswers answers;
  cModalDriver modal;
  tAnsweredRun dialog;
  const QString before = board.Text();
  board.Type(QStringLiteral("AUTO FOLLOWME;"));
  EXPECT_EQ(modal.Handled(), 0);
  EXPECT_EQ(dialog.answer.built, 0);
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  EXPECT_EQ(board.Text(), before);
  EXPECT_FALSE(cCmdAuto::FollowMeParams().empty()) << "taken from the board at the start";
}

TEST(AutoCommand, ARunRoutesTheChosenSignalsAndIsUndoneInOneStep)
{
  struct tCase {
    const char* line;
    QStringList routed;
  };
  // Names select, and a leading "!" inverts the choice: "! GND VCC" leaves only DATA. "d*" finds
  // DATA, so patterns ignore case, and no names at all means every signal.
  const tCase cases[] = {
      {"AUTO;", {"GND", "VCC", "DATA"}},
      {"AUTO VCC;", {"VCC"}},
      {"AUTO ! GND VCC;", {"DATA"}},
      {"AUTO d*;", {"DATA"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.line);
    tArRunBoard board(ThreeSignals());
    cMessageAnswers answers;
    cStatusTexts status;
    tAnsweredRun dialog;
    const QString before = board.Text();
    board.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(dialog.answer.built, 1);
    EXPECT_TRUE(dialog.answer.started);
    EXPECT_TRUE(dialog.answer.autoFinish);
    // The comparison works both ways: a chosen signal without copper fails, and so does copper on
    // a signal that was not chosen.
    for (const QString& name : ThreeSignals())
      EXPECT_EQ(board.CopperWires(name) > 0, c.routed.contains(name)) << name.toStdString();
    // The completion counts every connection of the board.
    const QString finished = QString::asprintf("%1.1f", 100.0 * c.routed.size() / 3) + QStringLiteral("% finished");
    // One signal out of three gives "33.3% finished", all three give "100.0% finished".
    EXPECT_TRUE(status.texts.contains(finished)) << status.texts.join('|').toStdString();
    EXPECT_TRUE(ListJobFiles(board.path).isEmpty());
    EXPECT_TRUE(QFile::exists(board.File(QStringLiteral("small.pro"))));
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
    board.Type(QStringLiteral("UNDO;"));
    EXPECT_EQ(board.Text(), before);
  }
}

TEST(AutoCommand, ExistingJobFilesAreOfferedAndCancelRunsNothing)
{
  tArRunBoard board(ThreeSignals());
  tAnsweredRun dialog;
  // Refusing the variants dialog leaves the job files in place, which is the state the second AUTO
  // needs to find.
  dialog.answer.accept = false;
  {
    cMessageAnswers answers;
    board.Type(QStringLiteral("AUTO;"));
  }
  const QStringList jobFiles = ListJobFiles(board.path);
  ASSERT_FALSE(jobFiles.isEmpty());
  // The first run is undone before the text is taken, so the comparison at the end sees only what
  // the second AUTO does.
  board.Type(QStringLiteral("UNDO;"));
  const QString before = board.Text();
  cMessageAnswers answers;
  answers.Answer(mbCancel);
  board.Type(QStringLiteral("AUTO;"));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("Continue existing job?")});
  EXPECT_EQ(dialog.answer.built, 1) << "only the first run's";
  EXPECT_EQ(board.Text(), before);
  EXPECT_EQ(ListJobFiles(board.path), jobFiles);
}

TEST(AutoCommand, BgaOnABoardWithoutADeclaredBgaRunsNothing)
{
  tArRunBoard board(ThreeSignals());
  cMessageAnswers answers;
  cStatusTexts status;
  tAnsweredRun dialog;
  const QString before = board.Text();
  board.Type(QStringLiteral("AUTO BGA;"));
  EXPECT_EQ(dialog.answer.built, 0) << "no variant, no dialog";
  // The command still reports its end in the status line, but it must leave neither a job file nor
  // a changed board.
  EXPECT_TRUE(status.texts.contains(QStringLiteral("terminated"))) << status.texts.join('|').toStdString();
  EXPECT_EQ(board.Text(), before);
  EXPECT_TRUE(ListJobFiles(board.path).isEmpty());
  EXPECT_EQ(board.window->GetCurrentCommand(), nullptr);
}
