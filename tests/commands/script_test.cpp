/*
 * Checks how scripts and user programs feed commands into an editor window. The reader tests call
 * cScriptReader directly and compare the texts it hands out, while the SCRIPT and RUN tests type a
 * line into a tCommandWindow whose commands are replaced by spies, then compare the log of calls.
 * User programs do not really run: tFakeRunner takes the interpreter's place and sets the exit
 * text and level. Readers form a chain with one current reader, and runner, settings and command
 * builder are process-wide, so each test has to put back what it changes.
 */
#include "analytics_recorder.h"
#include "command_window.h"
#include "commands/d_run.h"
#include "commands/d_script.h"
#include "commands/scriptreader.h"
#include "dialog_driver.h"
#include "dialogs/filedialog.h"
#include "dialogs/widgets/treewidget.h"
#include "model/o_board.h"
#include "model/o_wire.h"
#include "scoped_setting.h"
#include "ulp/ul_main.h"
#include "webapi/googleanalytics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace CommandTest;

namespace CommandTest {

// A folder of scripts and user programs that the settings name as the folders.
struct tScriptFolder {
  // The application keeps one; file names are asked through it.
  FileDialogContextHandler fileDialogs;
  // Declared before the settings, which take its path when they are built. They are also restored
  // before the folder is deleted.
  QTemporaryDir dir;
  cScopedSetting scripts{QStringLiteral("Directories.Scr"), dir.path()};
  cScopedSetting programs{QStringLiteral("Directories.Ulp"), dir.path()};
  cScopedSetting system{QStringLiteral("Directories.UseSystemDirs"), QStringLiteral("0")};
  // Replaces a file of the same name and returns its full path. The QFile closes when the function
  // returns, so the bytes are on disk before a reader opens it.
  QString Write(const QString& name, const QByteArray& content)
  {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
  }
};

// Every command text a reader hands out, up to the null that ends the script.
QStringList ReadAll(cScriptReader& reader)
{
  QStringList texts;
  // The bound keeps a reader that never returns null from hanging the test. The scripts here hand
  // out far fewer than 50 texts.
  for (int i = 0; i < 50; ++i) {
    const QString text = reader.ReadCommand(1);
    // Tests for null, not for empty: an empty line of a script comes back as an empty text and
    // must not end the loop.
    if (text.isNull())
      break;
    texts << text;
  }
  return texts;
}

// Queues a choice in the next script or program browser: the item shown as `shown` is
// chosen and confirmed, and `chosen` gets the file the browser hands on.
template <typename tBrowser> void QueueBrowserChoice(cModalDriver& driver, const char* shown, QString& chosen)
{
  // The handler runs later, when the dialog opens, and writes through the reference. The caller's
  // string therefore has to outlive the command that opens the browser.
  driver.Queue([shown, &chosen](QWidget* dialog) {
    auto* browser = qobject_cast<tBrowser*>(dialog);
    ASSERT_NE(browser, nullptr);
    const QList<QTreeWidgetItem*> items =
        browser->GetList()->findItems(QString::fromLatin1(shown), Qt::MatchExactly);
    // Exactly one row may match, so a file that is listed twice or under another name fails here.
    ASSERT_EQ(items.size(), 1) << shown;
    browser->GetList()->setCurrentItem(items.first());
    // Read before Ok, while the dialog still stands on the selected item.
    chosen = browser->GetChosenFile();
    browser->Ok();
  });
}

} // namespace CommandTest

TEST(ScriptReader, JoinsContinuedLinesAndEndsWithASemicolon)
{
  tScriptFolder folder;
  // A backslash, with any blanks after it, is dropped and the next line is appended as it stands.
  // "GRID MM " and "  1;" therefore give three blanks before the 1. At the end of the file the
  // reader adds a text ";" of its own, even for an empty script. Bytes are decoded line by line,
  // since one file mixes Latin-1 and UTF-8 and both lines give the same letter.
  const struct {
    const char* what;
    QByteArray content;
    QStringList texts;
  } cases[] = {
      {"continued", "GRID MM \\\n  1;\n", {"GRID MM   1;", ";"}},
      {"continued with blanks after the backslash", "A \\  \r\nB\n", {"A B", ";"}},
      {"a comment swallows the continuation", "# note \\\nGRID\nMARK\n", {"# note GRID", "MARK", ";"}},
      {"a last continued line is lost", "A\nB \\\n", {"A", ";"}},
      {"empty", "", {";"}},
      {"empty lines stay", "\n\nA\n", {"", "", "A", ";"}},
      {"a quote does not stop continuing", "TEXT 'a \\\nb'\n", {"TEXT 'a b'", ";"}},
      {"latin-1 and utf-8", "A \xe4\nB \xc3\xa4\n", {"A \xc3\xa4", "B \xc3\xa4", ";"}},
  };
  for (const auto& c : cases) {
    const QString path = folder.Write(QStringLiteral("x.scr"), c.content);
    cScriptReader reader(path);
    QStringList expected;
    for (const QString& text : c.texts)
      expected << text;
    EXPECT_EQ(ReadAll(reader), expected) << c.what;
    // The window number is the one ReadAll passes to ReadCommand.
    EXPECT_EQ(reader.GetOwnerWindow(), 1);
  }
}

// Lines before the first label are for every kind. Labels match in either letter case and with
// blanks around them, but "brd: # x" has text after the colon and is an ordinary line. A schematic
// therefore gets A, skips B, and gets C and that line. A board stops at the sch label, without the
// closing ";" that only the end of the file adds.
TEST(ScriptReader, RunsTheSectionOfTheDrawingsKind)
{
  tScriptFolder folder;
  const QString path = folder.Write(QStringLiteral("s.scr"), "A\nBRD:\nB\n  sch:  \nC\nbrd: # x\n");
  cDocumentManager& manager = cDocumentManager::Instance();
  const struct {
    const char* kind;
    QStringList texts;
  } cases[] = {
      {"schematic", {"A", "C", "brd: # x", ";"}},
      {"board", {"A", "B"}},
      {"library", {"A", ";"}},
  };
  for (const auto& c : cases) {
    // The reference keeps the document alive while the reader uses its drawing.
    ManagedRef document = manager.CreateNewDocument(manager.FindTypeById(c.kind));
    cScriptReader reader(path, document->GetDrawing());
    EXPECT_EQ(ReadAll(reader), c.texts) << c.kind;
  }
  cScriptReader noDrawing(path);
  EXPECT_EQ(ReadAll(noDrawing), QStringList{"A"}) << "no kind: the script ends at its first label";
  // A label gives a nonzero code whatever its letter case, and a null text gives 0.
  EXPECT_EQ(cScriptReader::GetSectionLabel(QStringLiteral("Dev:")), 6);
  EXPECT_EQ(cScriptReader::GetSectionLabel(QString()), 0);
}

// A script that cannot be opened ends at once with null, without the ";" an empty file would give.
// The reason is reported in a single message.
TEST(ScriptReader, AMissingFileEndsTheScriptAfterSayingWhy)
{
  tScriptFolder folder;
  cMessageAnswers answers;
  cScriptReader reader(folder.dir.filePath(QStringLiteral("gone.scr")));
  EXPECT_EQ(reader.GetFileSize(), -1);
  EXPECT_TRUE(reader.ReadCommand(1).isNull());
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_TRUE(answers.Texts().first().startsWith(QStringLiteral("Can't open")))
      << answers.Texts().first().toStdString();
}

// Only the innermost reader keeps its file open. The outer one remembers its place, still counts
// as running, and goes on with B once the inner one is destroyed.
TEST(ScriptReader, InnerScriptsCloseTheOuterOneWhichGoesOnWhereItStopped)
{
  tScriptFolder folder;
  const QString outerPath = folder.Write(QStringLiteral("outer.scr"), "A\nB\n");
  const QString innerPath = folder.Write(QStringLiteral("inner.scr"), "X\n");
  cScriptReader outer(outerPath);
  EXPECT_EQ(outer.ReadCommand(1), QStringLiteral("A"));
  EXPECT_TRUE(outer.IsOpen());
  {
    cScriptReader inner(innerPath);
    EXPECT_FALSE(outer.IsOpen());
    EXPECT_TRUE(IsScriptRunning());
    EXPECT_TRUE(IsScriptRunning(outerPath));
    EXPECT_TRUE(IsScriptRunning(innerPath));
    EXPECT_TRUE(IsScriptRunning(folder.dir.path() + QStringLiteral("/./outer.scr")))
        << "the same file, another path";
    EXPECT_FALSE(IsScriptRunning(folder.dir.filePath(QStringLiteral("other.scr"))));
    EXPECT_EQ(ReadAll(inner), (QStringList{"X", ";"}));
  }
  EXPECT_EQ(cScriptReader::Current(), &outer);
  EXPECT_EQ(ReadAll(outer), (QStringList{"B", ";"}));
  // Two lines were read from the file. The added ";" is not a line and does not count.
  EXPECT_EQ(outer.GetLineNumber(), 2);
}

// ---------------------------------------------------------------------------------
// SCRIPT

TEST(ScriptCommand, RunsAScriptCommandByCommandAheadOfWhatFollows)
{
  tScriptFolder folder;
  folder.Write(QStringLiteral("a.scr"), "mark 'one'\nmark 'two';\n");
  tCommandWindow w;
  // Without onWord the spy refuses its parameter, as the next test relies on, so it has to say
  // csContinue for MARK to take the word.
  w.Spy(cmdMark, [](tSpyCommand& spy) { spy.onWord = [](const QString&) { return cCommand::csContinue; }; });
  w.Spy(cmdWindow);
  w.Type(QStringLiteral("script a; window"));
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join(QStringLiteral("|")).toStdString();
  // The end of a script line leads to AfterParameters and leaves the first MARK active until the
  // second replaces it. The second has its own semicolon and is finished at once. WINDOW comes
  // last although it was typed on the same line as SCRIPT.
  EXPECT_EQ(w.log, (QStringList{"Start", "Word one", "AfterParameters", "deleted Mark", "Start", "Word two",
                                "Finish", "deleted Mark", "Start", "AfterParameters"}));
  // The reader is gone as soon as its script has ended, even though WINDOW is still active.
  EXPECT_FALSE(IsScriptRunning());
  EXPECT_EQ(cScriptReader::Current(), nullptr);
}

TEST(ScriptCommand, ErrorsCarryTheScriptPositionAndMissingScriptsAreNamed)
{
  tScriptFolder folder;
  const QString path = folder.Write(QStringLiteral("b.scr"), "\nmark 'x' y\nwindow\n");
  tCommandWindow w;
  w.Spy(cmdMark);
  w.Spy(cmdWindow);
  w.Type(QStringLiteral("script b"));
  EXPECT_EQ(w.answers.Texts(), QStringList{path + QStringLiteral(", Line 2:\n\nunexpected parameter: x")});
  // The script goes on with its next text, and its end ends what runs.
  EXPECT_EQ(w.log, (QStringList{"Start", "Word x", "deleted Mark", "Start", "AfterParameters", "Finish",
                                "deleted Window"}));
  w.answers.Clear();
  w.log.clear();
  // The message shows the name with .scr added. A script that is not found does not stop the rest
  // of the typed line.
  w.Type(QStringLiteral("script nothere; window"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Can't find 'nothere.scr'")});
  EXPECT_EQ(w.log, (QStringList{"Start", "AfterParameters"})) << "only WINDOW ran";
}

// The script is recognised by its file, not by its spelling. From r the chain is r, s, ./r.scr;
// from t it is t, link, s, ./r.scr, where link is a link to r.scr. No WINDOW may run, because the
// error ends every script of the chain.
TEST(ScriptCommand, ARecursiveCallStopsTheCallingScriptsToo)
{
  tScriptFolder folder;
  const QString path = folder.Write(QStringLiteral("r.scr"), "script s\nwindow\n");
  folder.Write(QStringLiteral("s.scr"), "script ./r.scr\nwindow\n");
  QFile::link(path, folder.dir.filePath(QStringLiteral("link.scr")));
  folder.Write(QStringLiteral("t.scr"), "script link\nwindow\n");
  const QString previous = QDir::currentPath();
  // Gives ./r.scr its meaning. The current directory belongs to the whole process, so it is set
  // back at the end for later tests.
  QDir::setCurrent(folder.dir.path());
  for (const char* start : {"script r", "script t"}) {
    tCommandWindow w;
    w.Spy(cmdWindow);
    w.Type(QString::fromLatin1(start));
    ASSERT_EQ(w.answers.Messages().size(), 1) << start;
    EXPECT_TRUE(w.answers.Texts().first().contains(QStringLiteral("Recursive call of '"))) << start;
    EXPECT_TRUE(w.log.isEmpty()) << start << " " << w.log.join(QStringLiteral("|")).toStdString();
    EXPECT_FALSE(IsScriptRunning());
  }
  QDir::setCurrent(previous);
}

TEST(ScriptCommand, TheBrowserStartsTheScriptThatIsChosen)
{
  tScriptFolder folder;
  folder.Write(QStringLiteral("first.scr"), "#<b>Does</b> a\n#thing\nwindow\n");
  folder.Write(QStringLiteral("second.SCR"), "window\n");
  folder.Write(QStringLiteral("other.txt"), "window\n");
  tCommandWindow w;
  w.Spy(cmdWindow);
  cModalDriver driver;
  QStringList rows, shortTexts;
  driver.Queue([&](QWidget* dialog) {
    auto* browser = qobject_cast<cScrSelectDialog*>(dialog);
    ASSERT_NE(browser, nullptr);
    cTreeWidget* list = browser->GetList();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      rows << list->topLevelItem(i)->text(0);
      shortTexts << list->topLevelItem(i)->text(1);
    }
    list->setCurrentItem(list->topLevelItem(0));
    browser->Ok();
  });
  w.Type(QStringLiteral("script"));
  EXPECT_EQ(driver.Handled(), 1);
  // The .scr ending is left off the shown name, another letter case is shown in full, and
  // other.txt is not listed.
  EXPECT_EQ(rows, (QStringList{"first", "second.SCR"}));
  // The description comes from the leading comment lines with tags removed. They are joined
  // without a blank, so "Does a" and "thing" become "Does athing".
  EXPECT_EQ(shortTexts, (QStringList{"Does athing", ""}));
  EXPECT_EQ(w.log, (QStringList{"Start", "AfterParameters", "Finish", "deleted Window"})) << "first.scr ran";
  // Cancelled: nothing runs.
  w.log.clear();
  // Cancelling also has to leave no chosen name, or a later SCRIPT could pick up the earlier one.
  driver.Queue([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  w.Type(QStringLiteral("script"));
  EXPECT_TRUE(w.log.isEmpty());
  EXPECT_TRUE(ChosenScriptName().isEmpty());
}

TEST(ScriptCommand, TheBrowserChoosesTheListedFileWhateverTheCaseOfItsExtension)
{
  tScriptFolder folder;
  const struct {
    const char* shown;
    QString path;
    const char* ran;
  } cases[] = {{"A.SCR", folder.Write(QStringLiteral("A.SCR"), "mark 'upper'\n"), "Word upper"},
               {"b", folder.Write(QStringLiteral("b.scr"), "mark 'lower'\n"), "Word lower"}};
  for (const auto& c : cases) {
    tCommandWindow w;
    w.Spy(cmdMark,
          [](tSpyCommand& spy) { spy.onWord = [](const QString&) { return cCommand::csContinue; }; });
    cModalDriver driver;
    QString chosen;
    QueueBrowserChoice<cScrSelectDialog>(driver, c.shown, chosen);
    w.Type(QStringLiteral("script"));
    EXPECT_EQ(driver.Handled(), 1);
    // The browser has to hand on the path as the file is named on disk. A.SCR turned into A.scr
    // would be missing where letter case counts.
    EXPECT_EQ(chosen, c.path) << c.shown;
    EXPECT_TRUE(QFileInfo::exists(chosen)) << chosen.toStdString();
    EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join(QStringLiteral("|")).toStdString();
    // The word that reached MARK tells which of the two scripts ran.
    EXPECT_TRUE(w.log.contains(QString::fromLatin1(c.ran)))
        << c.shown << ": " << w.log.join(QStringLiteral("|")).toStdString();
  }
}

TEST(ScriptCommand, EveryWindowRunsTheStartupScriptForItsDrawing)
{
  tScriptFolder folder;
  folder.Write(QStringLiteral("kelvo.scr"), "window\nBRD:\nmark\nSCH:\ngrid\n");
  QStringList log;
  // Spies replace just the three commands used in the script. The hook writes to the local log, so
  // it is removed before the function returns.
  cCommandBuilder previous = SetCommandBuilderHook([&log](int code) -> cCommand* {
    return code == cmdWindow || code == cmdMark || code == cmdGrid ? new tSpyCommand(&log) : nullptr;
  });
  {
    // The block destroys the window, and with it the spies it still holds, before the hook is
    // restored. The log has no Finish because the board's part ends at the SCH label, where no
    // closing ";" is added.
    cMessageAnswers answers;
    cDocumentManager& manager = cDocumentManager::Instance();
    ManagedRef document = manager.CreateNewDocument(manager.FindTypeById("board"));
    cEditorWindow window(wkBoard);
    window.SetDocument(document);
    window.ProcessEvents();
    // WINDOW, then MARK nested in it; the schematic's part is not run.
    EXPECT_EQ(
        log, (QStringList{"Start", "AfterParameters", "Suspend 0", "Reset 1 0", "Start", "AfterParameters"}));
    EXPECT_TRUE(answers.Messages().isEmpty());
  }
  SetCommandBuilderHook(previous);
}

// ---------------------------------------------------------------------------------
// RUN

namespace CommandTest {

// Stands in for the interpreter: ends the program with a level (negative: canceled)
// and an exit text, and can do something while the program runs.
class tFakeRunner : public cUlpRunner {
public:
  tFakeRunner() { previous = SetUlpRunner(this); }
  ~tFakeRunner() override { SetUlpRunner(previous); }
  // Records the arguments, sets the exit text whatever the outcome, and then runs whileRunning, so
  // a test can act while the program still counts as running. A negative level marks the run as
  // canceled and sets no error level. Otherwise the level is set with urExit.
  int Run(cUlpContext& context) override
  {
    runs << context.GetArguments().join(QLatin1Char(' '));
    context.SetExitCommand(exitCommand);
    if (whileRunning)
      whileRunning();
    if (level < 0) {
      context.SetRunFlags(urCanceled);
    } else {
      context.SetErrorLevel(level);
      context.SetRunFlags(urExit);
    }
    return 0;
  }
  // The program browser shows this text as the description of each program, so it can be checked
  // without a real program.
  QString GetUsageText(const cUlpContext& context) override
  {
    return QStringLiteral("usage of ") + QFileInfo(context.GetProgramFileName()).fileName();
  }

  QStringList runs;
  QString exitCommand;
  int level = 0;
  std::function<void()> whileRunning;

private:
  cUlpRunner* previous;
};

} // namespace CommandTest

TEST(RunCommand, TheExitTextRunsNextAndKeepsHashes)
{
  tScriptFolder folder;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "");
  folder.Write(QStringLiteral("s.scr"), "run p 'one two' three\nwindow\n");
  tFakeRunner runner;
  // A # inside the exit text must reach MARK as part of the word, not start a comment.
  runner.exitCommand = QStringLiteral("mark a#b; grid");
  AnalyticsRecorder().SetEnabled(true);
  // Discards hits of earlier tests, so the list taken at the end holds only what this run adds.
  AnalyticsRecorder().TakePendingHits();
  tCommandWindow w;
  w.Spy(cmdMark, [](tSpyCommand& spy) { spy.onWord = [](const QString&) { return cCommand::csContinue; }; });
  w.Spy(cmdGrid);
  w.Spy(cmdWindow);
  w.Type(QStringLiteral("script s"));
  AnalyticsRecorder().SetEnabled(false);
  EXPECT_TRUE(w.answers.Messages().isEmpty()) << w.answers.Texts().join(QStringLiteral("|")).toStdString();
  // The quoted part is one argument. Joining with blanks hides where it ends, so this shows the
  // order and the text of the arguments, not their number.
  EXPECT_EQ(runner.runs, QStringList{program + QStringLiteral(" one two three")});
  // MARK and GRID of the exit text, then WINDOW of the script's next line, nested in
  // GRID until the script's end ends it.
  EXPECT_EQ(w.log, (QStringList{"Start", "Word a#b", "Finish", "deleted Mark", "Start", "AfterParameters",
                                "Suspend 0", "Reset 1 0", "Start", "AfterParameters", "Finish",
                                "deleted Window", "Resume", "Reset 0 0"}));
  const QStringList hits = AnalyticsRecorder().TakePendingHits();
  EXPECT_EQ(hits, QStringList{QStringLiteral("t=event&ec=DAZ&ea=d_run&el=p.ulp&ev=0")});
}

// A nonzero level suppresses the exit text and ends the calling script, so its WINDOW never
// starts. A command typed after RUN on the same line still runs, and a canceled program, level -1,
// behaves alike.
TEST(RunCommand, AFailingProgramStopsTheScriptButNotTheQueue)
{
  tScriptFolder folder;
  folder.Write(QStringLiteral("p.ulp"), "");
  folder.Write(QStringLiteral("s.scr"), "run p\nwindow\n");
  tFakeRunner runner;
  runner.level = 3;
  runner.exitCommand = QStringLiteral("grid");
  {
    tCommandWindow w;
    w.Spy(cmdWindow);
    w.Spy(cmdGrid);
    w.Type(QStringLiteral("script s"));
    EXPECT_TRUE(w.log.isEmpty()) << "neither the exit text nor the rest of the script ran";
    EXPECT_FALSE(IsScriptRunning());
  }
  {
    tCommandWindow w;
    w.Spy(cmdWindow);
    w.Type(QStringLiteral("run p; window"));
    EXPECT_EQ(w.log, (QStringList{"Start", "AfterParameters"}));
  }
  runner.level = -1;
  {
    tCommandWindow w;
    w.Spy(cmdWindow);
    w.Type(QStringLiteral("run p; window"));
    EXPECT_EQ(w.log, (QStringList{"Start", "AfterParameters"}));
  }
}

TEST(RunCommand, OnlyOneProgramRunsAtATime)
{
  tScriptFolder folder;
  const QString program = folder.Write(QStringLiteral("p.ulp"), "");
  tFakeRunner runner;
  tCommandWindow w;
  // Runs from inside the first program, during Type. It drives a second RUN by hand in the order a
  // window would: link, give the word, finish.
  runner.whileRunning = [&] {
    cCmdRun second;
    second.Link(&w.window, &w.canvas(), &w.window.GetQueue(), FindCommandByCode(cmdRun));
    second.WordParameter(QStringLiteral("p"));
    second.Finish();
  };
  w.Type(QStringLiteral("run p"));
  // The message names the program that is already running, by its full path. The second request
  // does not reach the runner.
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Another DAZ is already running:\n") + program});
  EXPECT_EQ(runner.runs.size(), 1);
}

// A failed run returns -1 but leaves its context in place, so it counts as running until
// ReleaseUlpRunContext. After that a further RunUlp has no context and also returns -1.
TEST(RunCommand, AMissingProgramDoesNotRunAndTheRunIsNoSuccess)
{
  cUlpRunScope scope;
  CreateUlpRunContext(scope, QStringList{QStringLiteral("x.ulp")}, nullptr, nullptr);
  EXPECT_EQ(RunUlp(scope), -1);
  EXPECT_TRUE(IsUlpRunning()) << "until its context is released";
  ReleaseUlpRunContext(scope);
  EXPECT_FALSE(IsUlpRunning());
  EXPECT_EQ(RunUlp(scope), -1) << "nor without a context";
}

TEST(RunCommand, ACancelledBrowserRunsAndShowsNothing)
{
  tScriptFolder folder;
  folder.Write(QStringLiteral("p.ulp"), "");
  folder.Write(QStringLiteral("q.ulp"), "");
  tFakeRunner runner;
  tCommandWindow w;
  cModalDriver driver;
  QStringList descriptions;
  driver.Queue([&descriptions](QWidget* dialog) {
    auto* browser = qobject_cast<cUlpSelectDialog*>(dialog);
    ASSERT_NE(browser, nullptr);
    for (int i = 0; i < browser->GetList()->topLevelItemCount(); ++i)
      descriptions << browser->GetList()->topLevelItem(i)->text(1);
    browser->reject();
  });
  w.Type(QStringLiteral("run"));
  EXPECT_EQ(driver.Handled(), 1);
  // Each listed program has its usage text fetched from the runner. That alone must not count as a
  // run, which the next line checks.
  EXPECT_EQ(descriptions, (QStringList{"usage of p.ulp", "usage of q.ulp"}));
  EXPECT_TRUE(runner.runs.isEmpty());
  EXPECT_TRUE(w.answers.Messages().isEmpty());
}

TEST(RunCommand, TheBrowserChoosesTheListedProgramWhateverTheCaseOfItsExtension)
{
  tScriptFolder folder;
  const struct {
    const char* shown;
    QString path;
  } cases[] = {{"A.ULP", folder.Write(QStringLiteral("A.ULP"), "")},
               {"b", folder.Write(QStringLiteral("b.ulp"), "")}};
  for (const auto& c : cases) {
    tFakeRunner runner;
    tCommandWindow w;
    cModalDriver driver;
    QString chosen;
    QueueBrowserChoice<cUlpSelectDialog>(driver, c.shown, chosen);
    w.Type(QStringLiteral("run"));
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(chosen, c.path) << c.shown;
    EXPECT_TRUE(QFileInfo::exists(chosen)) << chosen.toStdString();
    // Without arguments the recorded run is just the program's path, so this shows that the chosen
    // file is the one started.
    EXPECT_EQ(runner.runs, QStringList{c.path}) << c.shown;
  }
}

TEST(RunCommand, AHandedOverObjectIsTheGroupTheProgramRunsOn)
{
  tScriptFolder folder;
  folder.Write(QStringLiteral("p.ulp"), "");
  tFakeRunner runner;
  tCommandWindow w;
  UseMillimetres(w.drawing());
  // Sets the flags of layer 21, the layer the wire below is put on.
  w.drawing()->GetSettings().GetLayerInfo().flags[21] = 0x0F;
  auto* wire = new oWire();
  wire->Set(0, 0, 640000, 0, 1000, 21, 0);
  w.drawing()->GetBoard()->Add(wire);
  // The wire is handed over and kept before RUN is typed. RUN finds it and waits for a click
  // instead of starting the program.
  HandOverObject(wire);
  KeepHandedOverObject();
  w.Type(QStringLiteral("run p"));
  EXPECT_TRUE(runner.runs.isEmpty()) << "RUN waits for a click";
  w.Type(QStringLiteral("(0.1 0)"));
  EXPECT_EQ(runner.runs.size(), 1);
  ASSERT_NE(w.drawing()->GetGroup(), nullptr);
  // The click at 0.1 lies next to the wire's start at 0, not exactly on it. Only the lowest of the
  // four bits is set, so one end is in the group and not the whole wire.
  EXPECT_EQ(wire->GetFlags() & 0x0F, 0x01u) << "the wire's end at the click";
}

namespace {
// Two windows' scripts started one after the other may end in either order (the first
// window closes while the second's script still runs): neither may leave the other
// pointing at it, nor stay the current reader once it is gone.
TEST(ScriptReaderNesting, ReadersThatEndOutOfOrderLeaveNoReaderBehind)
{
  // Stops at once if an earlier test left a reader behind, since the checks below need an empty
  // chain.
  ASSERT_EQ(cScriptReader::Current(), nullptr);
  // Allocated with new so that the test can choose the order of destruction, which local variables
  // would fix as last in, first out.
  auto* first = new cScriptReader(QStringLiteral("first.scr"), nullptr);
  auto* second = new cScriptReader(QStringLiteral("second.scr"), nullptr);
  ASSERT_EQ(second->GetOuter(), first);
  delete first;
  // The older reader takes itself out of the chain, so the newer one is left with null rather than
  // a pointer to a deleted object, and stays current.
  EXPECT_EQ(second->GetOuter(), nullptr);
  EXPECT_EQ(cScriptReader::Current(), second);
  delete second;
  // With its outer reader gone, the end of the second one leaves nothing to go back to.
  EXPECT_EQ(cScriptReader::Current(), nullptr);

  // In order, the outer one is current again.
  auto* outer = new cScriptReader(QStringLiteral("outer.scr"), nullptr);
  auto* inner = new cScriptReader(QStringLiteral("inner.scr"), nullptr);
  delete inner;
  EXPECT_EQ(cScriptReader::Current(), outer);
  delete outer;
  EXPECT_EQ(cScriptReader::Current(), nullptr);
}
}  // namespace
