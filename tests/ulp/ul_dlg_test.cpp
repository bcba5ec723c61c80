// The dialogs of user programs, driven as a user would: each test runs a program whose
// dialog the driver inspects and operates, then checks what the program got.
#include "messages.h"
#include "u_ctrl/textbrowser.h"
#include "ulp/ul_dlg.h"
#include "ulp/ul_main.h"

#include "dialog_driver.h"
#include "message_answers.h"
#include "screenshot.h"
#include "ulp_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

using namespace UlpTest;

// Named: the suite's files are compiled together.
namespace UlpDialogTest {

// str(n): the decimal text of an int, for programs that hand back several values.
const QByteArray DialogPrelude =
    "string str(int n) { string d = \"0123456789\"; string s = \"\"; int m = n < 0 ? -n : n;"
    " do { s = \"\" + d[m % 10] + s; m /= 10; } while (m > 0); if (n < 0) s = \"-\" + s; return s; }\n";

// What is left of a run once its scope is gone: the return value of RunUlp, the exit text, the
// texts of the messages shown meanwhile, and the number of windows the driver handled.
struct tDialogOutcome {
  int result = 0;
  QString command;
  QStringList messages;
  int shown = 0;
};

// Runs the program with the driver's queued actions; the folder may hold its files.
tDialogOutcome RunDialogProgram(const QByteArray& text, cModalDriver& driver, tProgramFolder* files = nullptr)
{
  // A test passes its own folder when the program needs files beside it, such as a picture.
  // Otherwise this one is used and lives as long as the call.
  tProgramFolder own;
  tProgramFolder& folder = files ? *files : own;
  cMessageAnswers answers;
  const QString program = folder.Write(QStringLiteral("p.ulp"), DialogPrelude + text);
  tDialogOutcome outcome;
  {
    // The inner block ends the run before messages and driver are read, so whatever the release of
    // the run shows would still be counted.
    tRun run({program});
    outcome.result = RunUlp(run.scope);
    outcome.command = GetUlpExitCommand(run.scope);
  }
  outcome.messages = answers.Texts();
  outcome.shown = driver.Handled();
  // These two checks apply to every test that comes through here: no window was left waiting for
  // the driver, and the lock on progress events is back at zero however the program ended.
  EXPECT_EQ(driver.TimedOut(), 0);
  EXPECT_EQ(ProgressEventLock, 0);
  return outcome;
}

// Gives the child number "which", counted from 0 in the order of findChildren. If there are too
// few, the test is marked as failed but goes on with a null pointer, so a caller that wants to
// stop there needs its own ASSERT_NE. It also works for layouts, as they are QObject children of
// the dialog.
template <typename T> T* FindWidget(QWidget* dialog, int which = 0)
{
  const QList<T*> found = dialog->findChildren<T*>();
  if (which >= found.size()) {
    ADD_FAILURE() << "missing widget " << which;
    return nullptr;
  }
  return found[which];
}

// A fragment is enough, as the full text may hold more than the part a test cares about.
bool DialogMessageShown(const tDialogOutcome& outcome, const QString& fragment)
{
  for (const QString& text : outcome.messages)
    if (text.contains(fragment))
      return true;
  return false;
}

std::string JoinedMessages(const tDialogOutcome& outcome)
{
  return outcome.messages.join(QStringLiteral(" | ")).toStdString();
}

} // namespace UlpDialogTest

using namespace UlpDialogTest;

// ---------------------------------------------------------------------------------
// Framework

TEST(UlpDialogFramework, ReturnOnTheDefaultButtonGivesTheValueOfItsAction)
{
  // Without an argument dlgAccept gives 1 and dlgReject gives 0; with one, that number is the
  // result, negative ones included.
  const struct {
    const char* action;
    const char* expected;
  } cases[] = {
      {"dlgAccept();", "1"},
      {"dlgAccept(5);", "5"},
      {"dlgReject();", "0"},
      {"dlgReject(-7);", "-7"},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) {
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Kelvo: Pick"));
      // Return goes to the dialog and not to a button, so it is the "+" before OK that has to pick
      // the button.
      PressKey(dialog, Qt::Key_Return);
    });
    // The second button would give 99, which no row expects, so a Return that reached the wrong
    // button shows up in the result.
    const tDialogOutcome outcome =
        RunDialogProgram(QByteArray("int r = dlgDialog(\"Pick\") { dlgPushButton(\"+OK\") ") + row.action +
                             " dlgPushButton(\"Other\") dlgAccept(99); };\nexit(str(r));\n",
                         driver);
    EXPECT_EQ(outcome.command, QString::fromLatin1(row.expected)) << row.action << JoinedMessages(outcome);
    EXPECT_EQ(outcome.shown, 1);
  }
}

TEST(UlpDialogFramework, EscapeAndTheCloseButtonWithoutEscapeButtonGiveMinusOne)
{
  // Two ways to leave without a button. The OK action would give 1, so -1 also shows that it did
  // not run.
  const std::function<void(QWidget*)> closers[] = {
      [](QWidget* dialog) { dialog->close(); },
      [](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); },
  };
  for (const auto& close : closers) {
    cModalDriver driver;
    driver.Queue(close);
    const tDialogOutcome outcome =
        RunDialogProgram("int r = dlgDialog(\"T\") { dlgPushButton(\"+OK\") dlgAccept(); };\n"
                         "exit(str(r));\n",
                         driver);
    EXPECT_EQ(outcome.command, QStringLiteral("-1")) << JoinedMessages(outcome);
  }
}

TEST(UlpDialogFramework, TheEscapeButtonDecidesHowEscapeAndTheCloseButtonEnd)
{
  const std::function<void(QWidget*)> closers[] = {
      [](QWidget* dialog) { dialog->close(); },
      [](QWidget* dialog) { PressKey(dialog, Qt::Key_Escape); },
  };
  // Each way of closing gets a fresh driver and a fresh run, so one cannot leave anything queued
  // for the other.
  for (const auto& close : closers) {
    cModalDriver driver;
    driver.Queue(close);
    // The "-" marks the button that stands for Escape. Closing then runs its statement, and
    // dlgReject(4) gives 4 in place of the -1 a dialog without such a button gives.
    const tDialogOutcome outcome =
        RunDialogProgram("int r = dlgDialog(\"T\") { dlgPushButton(\"-Cancel\") dlgReject(4); };\n"
                         "exit(str(r));\n",
                         driver);
    EXPECT_EQ(outcome.command, QStringLiteral("4")) << JoinedMessages(outcome);
  }
}

TEST(UlpDialogFramework, ContextErrorsWhileTheBlockBuildsKeepTheWindowUnseen)
{
  // Each block parses but meets its control in the wrong surroundings when it runs. In dlgCell(2,
  // 3, 1, 5) the bottom row 1 lies above the top row 2, which breaks the required order.
  const struct {
    const char* block;
    const char* message;
  } cases[] = {
      {"dlgTabWidget { dlgLabel(\"x\"); }", "Missing 'dlgTabPage' context"},
      {"dlgGridLayout { dlgLabel(\"x\"); }", "Missing 'dlgCell' context"},
      {"dlgGridLayout { dlgCell(2, 3, 1, 5) dlgLabel(\"x\"); }",
       "Rows/columns in 'dlgCell' must be ordered top/left to bottom/right"},
      {"dlgCell(0, 0) dlgLabel(\"x\");", "Missing 'dlgGridLayout' context"},
      {"dlgTabPage(\"p\") dlgLabel(\"x\");", "Missing 'dlgTabWidget' context"},
      {"dlgRadioButton(\"r\", n);", "Missing 'dlgGroup' context"},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    // The start value is one the lock is not expected to have, so a hook that is never called
    // fails the comparison with 1 below.
    int lockSeen = -1;
    // The hook runs at the moment the error is reported, in the middle of building, which is the
    // only time the raised lock can be observed. It answers mbOk so that the program goes on to
    // its end.
    cMessageHook previous = SetMessageHook([&](int, const QString&) {
      lockSeen = ProgressEventLock;
      return mbOk;
    });
    tDialogOutcome outcome;
    {
      // This run is set up by hand and not through RunDialogProgram, because the test needs its
      // own message hook and reads the last error while the run still exists. The programs call no
      // str, so the prelude is left out.
      tProgramFolder folder;
      const QString program =
          folder.Write(QStringLiteral("p.ulp"), QByteArray("int n = 0;\nint r = dlgDialog(\"T\") { ") +
                                                    row.block + " };\nexit(\"after\");\n");
      tRun run({program});
      outcome.result = RunUlp(run.scope);
      outcome.command = GetUlpExitCommand(run.scope);
      EXPECT_EQ(run.Context().GetLastError().text, QString::fromLatin1(row.message)) << row.block;
    }
    // The hook refers to lockSeen, a local of this loop pass, so the previous one must be back
    // before the pass ends.
    SetMessageHook(previous);
    // Nothing was queued, and a count of 0 shows that no window reached the driver.
    EXPECT_EQ(driver.Handled(), 0) << row.block;
    EXPECT_EQ(outcome.result, -1);
    EXPECT_EQ(outcome.command, QString()) << "the program stops";
    // While the block builds, a progress report lets no window event through.
    EXPECT_EQ(lockSeen, 1) << row.block;
    // The error path has to lower the lock again; if it stayed raised, later tests in the same
    // process would start with it.
    EXPECT_EQ(ProgressEventLock, 0);
  }
}

TEST(UlpDialogFramework, ParseTimeChecksStopTheProgramBeforeItRuns)
{
  // The messages are compared in full, so their wording and the spelling of the function names
  // count. Parameters are numbered from 1 and include the variable: in dlgIntEdit(n, 0.5, 10) the
  // wrong value is number 2. Three arguments to dlgCell and five give different errors, as five is
  // already past the maximum.
  const struct {
    const char* program;
    const char* message;
  } cases[] = {
      {"dlgDialog(\"T\") { dlgGridLayout { dlgCell(1, 2, 3) dlgLabel(\"x\"); } };",
       "'dlgCell' must have either 2 or 4 parameters"},
      {"dlgDialog(\"T\") { dlgGridLayout { dlgCell(1, 2.5) dlgLabel(\"x\"); } };",
       "Parameter 2 for 'dlgCell' must be integral"},
      {"dlgDialog(\"T\") { dlgGridLayout { dlgCell(1, 2, 3, 4, 5) dlgLabel(\"x\"); } };",
       "Too many arguments in call to 'dlgCell'"},
      {"int x = dlgSelectionChanged();", "Missing 'dlgListBox/dlgListView' context"},
      {"dlgMessageBox(\"a\", \"b\", \"c\", \"d\", \"e\");", "Too many arguments in call to 'messagebox()'"},
      {"dlgMessageBox(\"a\", 3);", "Argument 2 in call to 'messagebox()' must be a string"},
      {"dlgDialog(5) { };", "Argument of 'dlgDialog' must be a string"},
      {"dlgDialog(\"T\") { dlgGroup(1) {} };", "Argument of 'dlgGroup' must be a string"},
      {"dlgDialog(\"T\") { dlgTabWidget { dlgTabPage(2) {} } };",
       "Argument of 'dlgTabPage' must be a string"},
      {"real t; dlgDialog(\"T\") { dlgTabWidget(t) { } };",
       "Argument 1 of 'dlgTabWidget' must be a integer variable"},
      {"dlgDialog(\"T\") { dlgStretch(1.5); };", "Parameter 1 in call to 'dlgStretch()' must be integral"},
      {"int n; dlgDialog(\"T\") { dlgIntEdit(n, 0.5, 10); };",
       "Parameter 2 for 'dlgIntEdit' must be a integer number"},
      {"string s; dlgDialog(\"T\") { dlgTextEdit(s, 3); };", "Too many arguments for 'dlgTextEdit'"},
      {"int n; dlgDialog(\"T\") { dlgRealEdit(n); };", "Argument 1 of 'dlgRealEdit' must be a real variable"},
      {"int n; dlgDialog(\"T\") { dlgSpinBox(n, 1, 2, 3); };", "Too many arguments for 'dlgSpinBox'"},
      {"dlgDialog(\"T\") { dlgLabel(3); };", "Parameter 1 of 'dlgLabel' must be a string"},
      {"dlgDialog(\"T\") { dlgPushButton(3) {} };", "Argument of 'dlgPushButton' must be a string"},
      {"string s; dlgDialog(\"T\") { dlgCheckBox(\"c\", s); };",
       "Argument 2 of 'dlgCheckBox' must be a integer variable"},
      {"int a[]; int n; dlgDialog(\"T\") { dlgComboBox(a, n); };",
       "Argument 1 of 'dlgComboBox' must be an array of strings"},
      {"string a[]; real n; dlgDialog(\"T\") { dlgListBox(a, n); };",
       "Argument 2 of 'dlgListBox' must be a integer variable"},
      {"string a[]; int n; real s; dlgDialog(\"T\") { dlgListView(\"h\", a, n, s); };",
       "Argument 4 of 'dlgListView' must be a integer variable"},
      {"string s; string h; dlgDialog(\"T\") { dlgStringEdit(s, h); };",
       "Argument 2 of 'dlgStringEdit' must be a string array variable"},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    tProgramFolder folder;
    cMessageAnswers answers;
    // The exit call appended here would leave "ran" as the exit text, so an empty text shows that
    // the program never got that far.
    const QString program =
        folder.Write(QStringLiteral("p.ulp"), QByteArray(row.program) + "\nexit(\"ran\");\n");
    tRun run({program});
    EXPECT_EQ(RunUlp(run.scope), -1) << row.program;
    EXPECT_EQ(GetUlpExitCommand(run.scope), QString()) << row.program;
    // The error is read while the run is alive, since the context belongs to it.
    EXPECT_EQ(run.Context().GetLastError().text, QString::fromLatin1(row.message)) << row.program;
    EXPECT_EQ(driver.Handled(), 0);
  }
}

TEST(UlpDialogFramework, DialogFunctionsAndControlsOutsideTheirContextAreRunTimeErrors)
{
  // "shown" tells whether a window opens before the error. A bare dlgAccept fails with no dialog
  // at all. In the second row dlgLabel is the statement of the button, so it runs only on the
  // click, when the dialog is finished and visible.
  const struct {
    const char* program;
    bool shown;
  } cases[] = {
      {"dlgAccept();", false},
      {"int r = dlgDialog(\"T\") { dlgPushButton(\"+Go\") dlgLabel(\"late\"); };", true},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    // For the first row this action stays in the queue, because no window comes up to take it.
    driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Go")); });
    const tDialogOutcome outcome = RunDialogProgram(QByteArray(row.program) + "\nexit(\"after\");\n", driver);
    EXPECT_EQ(outcome.result, -1) << row.program;
    EXPECT_EQ(outcome.command, QString());
    // Both rows are expected to give the same message: a control in an action counts as outside
    // the building block, even though its dialog is open.
    EXPECT_TRUE(DialogMessageShown(outcome, QStringLiteral("Missing 'dlgDialog' context")))
        << JoinedMessages(outcome);
    EXPECT_EQ(outcome.shown, row.shown ? 1 : 0);
  }
}

TEST(UlpDialogFramework, AnErrorInAnActionClosesTheDialogWithMinusOne)
{
  // The value is visible to nothing after the error; the window must close by itself,
  // or the driver reports it left open.
  cModalDriver driver;
  // The division is the action of the button, so the error arises while the dialog is running its
  // event loop and not while it is built.
  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Go")); });
  const tDialogOutcome outcome =
      RunDialogProgram("int z = 0;\n"
                       "int r = dlgDialog(\"T\") { dlgPushButton(\"Go\") { int q = 1 / z; } };\n"
                       "exit(\"after\");\n",
                       driver);
  // The run ends with -1 as for an error outside a dialog. That the window closed without help is
  // checked by the timeout count in RunDialogProgram.
  EXPECT_EQ(outcome.result, -1);
  EXPECT_TRUE(DialogMessageShown(outcome, QStringLiteral("Division by zero"))) << JoinedMessages(outcome);
}

TEST(UlpDialogFramework, ExitInAnActionClosesTheDialogAndEndsTheProgram)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Go")); });
  // The exit call is the button's whole action and never calls dlgAccept, so the dialog has to
  // close because the program ends.
  const tDialogOutcome outcome =
      RunDialogProgram("int r = dlgDialog(\"T\") { dlgPushButton(\"Go\") exit(\"EXITED\"); };\n"
                       "exit(\"after\");\n",
                       driver);
  // "after" here would mean that the program went on behind the dialog in spite of the exit.
  EXPECT_EQ(outcome.command, QStringLiteral("EXITED"));
}

TEST(UlpDialogFramework, ANestedDialogFromAnActionGivesItsOwnResult)
{
  cModalDriver driver;
  // The two actions are taken in order, one for each window. This click does not return until the
  // inner dialog has ended, so the second action runs inside the first.
  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("Open")); });
  driver.Queue([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Kelvo: Inner"));
    // The inner dialog must have the outer one as its parent, not the main window or none.
    EXPECT_EQ(dialog->parentWidget()->windowTitle(), QStringLiteral("Kelvo: Outer"));
    ClickButton(dialog, QStringLiteral("In"));
  });
  // The inner result 7 is stored first, then the outer dialog accepts with 7 + 1, which gives
  // "7/8". If the inner accept closed the outer dialog as well, the second number would differ.
  const tDialogOutcome outcome =
      RunDialogProgram("int inner = 0;\n"
                       "int r = dlgDialog(\"Outer\") {\n"
                       "  dlgPushButton(\"Open\") {\n"
                       "    inner = dlgDialog(\"Inner\") { dlgPushButton(\"In\") dlgAccept(7); };\n"
                       "    dlgAccept(inner + 1);\n"
                       "  }\n"
                       "};\n"
                       "exit(str(inner) + \"/\" + str(r));\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("7/8")) << JoinedMessages(outcome);
  EXPECT_EQ(outcome.shown, 2);
}

TEST(UlpDialogFramework, MessageBoxIconButtonsAndValues)
{
  // The first character of the text picks the icon and is not shown: "!" a warning, ":" an error,
  // ";" information, and none leaves the box without an icon. The result is the position of the
  // button, counted from 0. Without a "-" button Escape gives the last one, here 2 of "A", "B",
  // "C"; without any button there is a single OK.
  const struct {
    const char* arguments;
    QMessageBox::Icon icon;
    QStringList buttons;
    std::function<void(QMessageBox*)> answer;
    const char* expected;
  } cases[] = {
      {"\"!Really?\", \"+Yes\", \"-No\"",
       QMessageBox::Warning,
       {"Yes", "No"},
       [](QMessageBox* box) { PressKey(box, Qt::Key_Escape); },
       "1"},
      {"\"!Really?\", \"+Yes\", \"-No\"",
       QMessageBox::Warning,
       {"Yes", "No"},
       [](QMessageBox* box) { ClickButton(box, QStringLiteral("No")); },
       "1"},
      {"\"!Really?\", \"+Yes\", \"-No\"",
       QMessageBox::Warning,
       {"Yes", "No"},
       [](QMessageBox* box) { ClickButton(box, QStringLiteral("Yes")); },
       "0"},
      {"\"!Really?\", \"+Yes\", \"-No\"",
       QMessageBox::Warning,
       {"Yes", "No"},
       [](QMessageBox* box) { PressKey(box, Qt::Key_Return); },
       "0"},
      {"\"Really?\"",
       QMessageBox::NoIcon,
       {"OK"},
       [](QMessageBox* box) { ClickButton(box, QStringLiteral("OK")); },
       "0"},
      {"\":Really?\", \"A\", \"B\", \"C\"",
       QMessageBox::Critical,
       {"A", "B", "C"},
       [](QMessageBox* box) { PressKey(box, Qt::Key_Escape); },
       "2"},
      {"\";Really?\", \"A\", \"B\", \"C\"",
       QMessageBox::Information,
       {"A", "B", "C"},
       [](QMessageBox* box) { ClickButton(box, QStringLiteral("B")); },
       "1"},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    driver.Queue([&](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      // An assertion in a lambda leaves only the lambda. The box would then stay open and the
      // driver has to deal with it.
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->icon(), row.icon) << row.arguments;
      EXPECT_EQ(box->text(), QStringLiteral("Really?"));
      // A message box has no title argument, so it shows the name of the program file.
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Kelvo: p.ulp"));
      QStringList texts;
      // The marks "+" and "-" are not part of the button texts, and the buttons keep the order of
      // the arguments.
      for (QAbstractButton* button : box->buttons())
        texts << button->text();
      EXPECT_EQ(texts, row.buttons) << row.arguments;
      row.answer(box);
    });
    const tDialogOutcome outcome = RunDialogProgram(
        QByteArray("int r = dlgMessageBox(") + row.arguments + ");\nexit(str(r));\n", driver);
    EXPECT_EQ(outcome.command, QString::fromLatin1(row.expected)) << row.arguments << JoinedMessages(outcome);
  }
}

TEST(UlpDialogFramework, EscapedTextsShowLiteralAmpersandsAndBackslashes)
{
  // A backslash makes the next character literal. An ampersand is doubled for this, since Qt shows
  // "&&" as one ampersand and takes a single one as the mark of a shortcut. A backslash before an
  // ordinary character, or at the very end, just disappears.
  EXPECT_EQ(UnescapeDialogText(QStringLiteral("A\\&B")), QStringLiteral("A&&B"));
  EXPECT_EQ(UnescapeDialogText(QStringLiteral("&File")), QStringLiteral("&File"));
  EXPECT_EQ(UnescapeDialogText(QStringLiteral("a\\\\b")), QStringLiteral("a\\b"));
  EXPECT_EQ(UnescapeDialogText(QStringLiteral("a\\qb\\")), QStringLiteral("aqb"));
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    EXPECT_EQ(FindWidget<QLabel>(dialog)->text(), QStringLiteral("Salt && Pepper \\"));
    EXPECT_EQ(FindWidget<QPushButton>(dialog)->text(), QStringLiteral("R&&D"));
    dialog->close();
  });
  // The texts pass through three readers: C++, the string literal of the program, and the dialog.
  // The four backslashes before the ampersand here are two in the program and one in its string,
  // and that one makes the ampersand literal. The eight at the end shrink to four, two and finally
  // the one that is shown.
  RunDialogProgram(
      "dlgDialog(\"T\") { dlgLabel(\"Salt \\\\& Pepper \\\\\\\\\"); dlgPushButton(\"R\\\\&D\") {} };\n",
      driver);
}

TEST(UlpDialogFramework, ATabIndexOutOfRangeIsCorrectedAndPageChangesAreStored)
{
  // The variable starts at 7, which fits no row. With two pages it becomes 0, with no pages -1, as
  // there is nothing to select. A clickTo of -1 means that the user leaves the page alone.
  const struct {
    const char* pages;
    int clickTo;
    const char* expected;
  } cases[] = {
      {"dlgTabPage(\"A\") dlgLabel(\"a\"); dlgTabPage(\"B\") dlgLabel(\"b\");", -1, "0"},
      {"dlgTabPage(\"A\") dlgLabel(\"a\"); dlgTabPage(\"B\") dlgLabel(\"b\");", 1, "1"},
      {"", -1, "-1"},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      QTabWidget* tabs = FindWidget<QTabWidget>(dialog);
      if (row.clickTo >= 0)
        tabs->setCurrentIndex(row.clickTo);
      ClickButton(dialog, QStringLiteral("OK"));
    });
    // The OK button closes the dialog, and the exit text then shows the variable itself, not only
    // the page that was visible.
    const tDialogOutcome outcome =
        RunDialogProgram(QByteArray("int t = 7;\ndlgDialog(\"T\") { dlgTabWidget(t) { ") + row.pages +
                             " } dlgPushButton(\"+OK\") dlgAccept(); };\nexit(str(t));\n",
                         driver);
    EXPECT_EQ(outcome.command, QString::fromLatin1(row.expected)) << row.pages << JoinedMessages(outcome);
  }
}

TEST(UlpDialogFramework, GridCellsSpanRowsAndColumns)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    // A grid layout is found like a widget because the search goes over all QObject children.
    QGridLayout* grid = FindWidget<QGridLayout>(dialog);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->count(), 2);
    int row = -1, column = -1, rows = 0, columns = 0;
    // getItemPosition gives the first row and column and then the spans. The corners of a cell are
    // both included, so dlgCell(0, 0, 1, 1) covers 2 rows and 2 columns, while dlgCell(2, 1)
    // covers one of each.
    grid->getItemPosition(0, &row, &column, &rows, &columns);
    EXPECT_EQ(QList<int>({row, column, rows, columns}), QList<int>({0, 0, 2, 2}));
    grid->getItemPosition(1, &row, &column, &rows, &columns);
    EXPECT_EQ(QList<int>({row, column, rows, columns}), QList<int>({2, 1, 1, 1}));
    dialog->close();
  });
  RunDialogProgram("dlgDialog(\"T\") { dlgGridLayout { dlgCell(0, 0, 1, 1) dlgLabel(\"big\"); "
                   "dlgCell(2, 1) dlgLabel(\"small\"); } };\n",
                   driver);
}

TEST(UlpDialogFramework, RejectPutsBackEveryValueFromWhenTheControlsWereMade)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    FindWidget<QCheckBox>(dialog)->click();
    // The first line edit belongs to dlgIntEdit, so index 1 is the string edit.
    FindWidget<QLineEdit>(dialog, 1)->setText(QStringLiteral("typed"));
    ClickButton(dialog, QStringLiteral("Undo"));
  });
  // The check box was clicked, the text was changed by the user and n by the program itself, yet
  // all three go back to 0, 4 and "orig". So the assignment n = 9 just before dlgReject is undone
  // too. The dialog's own result is the 0 of a plain dlgReject.
  const tDialogOutcome outcome =
      RunDialogProgram("int c = 0; int n = 4; string s = \"orig\";\n"
                       "int r = dlgDialog(\"T\") {\n"
                       "  dlgCheckBox(\"c\", c);\n"
                       "  dlgIntEdit(n);\n"
                       "  dlgStringEdit(s);\n"
                       "  dlgPushButton(\"Undo\") { n = 9; dlgReject(); }\n"
                       "};\n"
                       "exit(str(r) + \"/\" + str(c) + \"/\" + str(n) + \"/\" + s);\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("0/0/4/orig")) << JoinedMessages(outcome);
}

TEST(UlpDialogFramework, ValuesTypedAfterTheLastActionAreNotStoredOnClose)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    FindWidget<QLineEdit>(dialog)->setText(QStringLiteral("first"));
    // Pressing a button stores the texts of the edits before its statement runs, which is why the
    // action sees "first" in s.
    ClickButton(dialog, QStringLiteral("Note"));
    FindWidget<QLineEdit>(dialog)->setText(QStringLiteral("second"));
    dialog->close();
  });
  // Closing by the window gives -1 but is no dlgReject: s keeps "first", the text stored by the
  // last action. It gets neither the later "second" nor its old "orig".
  const tDialogOutcome outcome = RunDialogProgram("string s = \"orig\"; string seen;\n"
                                                  "int r = dlgDialog(\"T\") {\n"
                                                  "  dlgStringEdit(s);\n"
                                                  "  dlgPushButton(\"Note\") seen = s;\n"
                                                  "};\n"
                                                  "exit(str(r) + \"/\" + seen + \"/\" + s);\n",
                                                  driver);
  EXPECT_EQ(outcome.command, QStringLiteral("-1/first/first")) << JoinedMessages(outcome);
}

// ---------------------------------------------------------------------------------
// Controls

TEST(UlpDialogControls, AComboBoxShowsTheItemsUpToTheFirstEmptyOneAndCorrectsItsVariable)
{
  // An index that names no item, 5 or -1 with three items, becomes 0. In the last row the empty
  // text ends the list, so "d" is not shown although it is in the array, and the valid index 1
  // stays.
  const struct {
    const char* items;
    int variable;
    int shown;
    const char* expected;
  } cases[] = {
      {"\"a\", \"b\", \"c\"", 5, 3, "0"},
      {"\"a\", \"b\", \"c\"", -1, 3, "0"},
      {"\"a\", \"b\", \"\", \"d\"", 1, 2, "1"},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      QComboBox* box = FindWidget<QComboBox>(dialog);
      EXPECT_EQ(box->count(), row.shown) << row.items;
      // The expected exit text is also the index that the box must show, so variable and display
      // are checked against the same number.
      EXPECT_EQ(box->currentIndex(), QString::fromLatin1(row.expected).toInt());
      dialog->close();
    });
    const tDialogOutcome outcome = RunDialogProgram(
        QByteArray("string a[] = {") + row.items + "}; int n = " + QByteArray::number(row.variable) +
            ";\ndlgDialog(\"T\") { dlgComboBox(a, n); };\nexit(str(n));\n",
        driver);
    EXPECT_EQ(outcome.command, QString::fromLatin1(row.expected)) << row.items << JoinedMessages(outcome);
  }
}

TEST(UlpDialogControls, AComboBoxChoiceIsStoredAndRunsTheAction)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    QComboBox* box = FindWidget<QComboBox>(dialog);
    box->setCurrentIndex(2);
    // Qt sends activated only when a user picks an item, not for setCurrentIndex, so the test
    // sends it itself. The index is set first so that the box and the signal agree.
    emit box->activated(2);
    dialog->close();
  });
  // The choice is stored before the action runs: with n already 2, a[n] is "c", which gives "2c".
  // With the old value it would be "2a".
  const tDialogOutcome outcome =
      RunDialogProgram("string a[] = {\"a\", \"b\", \"c\"}; int n = 0; string seen;\n"
                       "dlgDialog(\"T\") { dlgComboBox(a, n) seen = a[n]; };\n"
                       "exit(str(n) + seen);\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("2c")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, AListViewWithAnEmptyHeaderTakesElementZeroAsTitles)
{
  // The sign gives the direction of the sort, and the titles must stay out of the rows either way.
  for (int sort : {1, -1}) {
    cModalDriver driver;
    driver.Queue([](QWidget* dialog) {
      auto* view = FindWidget<QTreeWidget>(dialog);
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->columnCount(), 2);
      EXPECT_EQ(view->headerItem()->text(0), QStringLiteral("Name"));
      EXPECT_EQ(view->headerItem()->text(1), QStringLiteral("Value"));
      // The array has four elements, but the first became the header, so three rows are left.
      EXPECT_EQ(view->topLevelItemCount(), 3);
      ASSERT_NE(view->currentItem(), nullptr);
      // The index still counts the array from its start: element 0 is the title line, so n = 1
      // means "R1".
      EXPECT_EQ(view->currentItem()->text(0), QStringLiteral("R1"));
      ClickButton(dialog, QStringLiteral("OK"));
    });
    // n comes back as 1, so neither the title element nor the sorting shifts the stored index.
    const tDialogOutcome outcome = RunDialogProgram(
        QByteArray("string a[] = {\"Name\\tValue\", \"R1\\t10k\", \"C1\\t1u\", \"R2\\t4k7\"};\n"
                   "int n = 1; int s = ") +
            QByteArray::number(sort) +
            ";\ndlgDialog(\"T\") { dlgListView(\"\", a, n, s); dlgPushButton(\"+OK\") dlgAccept(); };\n"
            "exit(str(n));\n",
        driver);
    EXPECT_EQ(outcome.command, QStringLiteral("1")) << sort << JoinedMessages(outcome);
  }
}

TEST(UlpDialogControls, AListViewSortsByItsSortVariableAndStoresTheUsersSort)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* view = FindWidget<QTreeWidget>(dialog);
    ASSERT_NE(view, nullptr);
    QStringList order;
    for (int k = 0; k < view->topLevelItemCount(); ++k)
      order << view->topLevelItem(k)->text(1);
    // The sort variable is -2: its size is the column counted from 1 and the minus sign means
    // descending, so the second column reads 3, 2, 1.
    EXPECT_EQ(order, QStringList({"3", "2", "1"}));
    // The user clicks the first column's header.
    view->header()->setSortIndicator(0, Qt::AscendingOrder);
    order.clear();
    for (int k = 0; k < view->topLevelItemCount(); ++k)
      order << view->topLevelItem(k)->text(0);
    EXPECT_EQ(order, QStringList({"a", "b", "c"}));
    // The selection follows the element, not the row.
    view->setCurrentItem(view->topLevelItem(0));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // The header is given here, so element 0 is an ordinary row. The user's ascending sort on the
  // first column is stored as 1, and with the selected element this gives "1/1".
  const tDialogOutcome outcome = RunDialogProgram(
      "string a[] = {\"b\\t2\", \"a\\t1\", \"c\\t3\"}; int n = -1; int s = -2;\n"
      "dlgDialog(\"T\") { dlgListView(\"L\\tN\", a, n, s); dlgPushButton(\"+OK\") dlgAccept(); };\n"
      "exit(str(s) + \"/\" + str(n));\n",
      driver);
  EXPECT_EQ(outcome.command, QStringLiteral("1/1")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, ANumericArraySortsNumbersInTextByValue)
{
  // The same three texts are declared in both ways. As plain strings "a10" comes before "a2",
  // since the character 1 is before 2; as numeric strings the 10 is compared as a number and comes
  // last.
  const struct {
    const char* declaration;
    QStringList order;
  } cases[] = {
      {"numeric string", {"a2", "a9", "a10"}},
      {"string", {"a10", "a2", "a9"}},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      auto* view = FindWidget<QTreeWidget>(dialog);
      ASSERT_NE(view, nullptr);
      QStringList order;
      for (int k = 0; k < view->topLevelItemCount(); ++k)
        order << view->topLevelItem(k)->text(0);
      EXPECT_EQ(order, row.order) << row.declaration;
      dialog->close();
    });
    // No sort variable is passed, so this is the order the list takes on its own. With n at -1 no
    // element is chosen to begin with.
    RunDialogProgram(QByteArray(row.declaration) + " a[] = {\"a10\", \"a9\", \"a2\"}; int n = -1;\n"
                                                   "dlgDialog(\"T\") { dlgListView(\"Name\", a, n); };\n",
                     driver);
  }
}

TEST(UlpDialogControls, AListBoxRunsItsSelectionStatementOnBuildOnEachChangeAndOnDoubleClick)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* list = FindWidget<QListView>(dialog);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex().row(), 0);
    // Each change of the current row stores the index in n first and then runs the statement, so
    // the trace holds the new number.
    list->setCurrentIndex(list->model()->index(1, 0));
    list->setCurrentIndex(list->model()->index(2, 0));
    // The signal is sent by hand in place of a real double click. The row does not change by it,
    // so it adds no selection entry to the trace.
    emit list->doubleClicked(list->model()->index(2, 0));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // dlgSelectionChanged tells the two causes apart: "c" for a selection, "d" for a double click.
  // The parts are c0 while the list is built, c1 and c2 for the two changes, and d2 for the double
  // click.
  const tDialogOutcome outcome = RunDialogProgram(
      "string a[] = {\"x\", \"y\", \"z\"}; int n = 0; string trace;\n"
      "dlgDialog(\"T\") {\n"
      "  dlgListBox(a, n) trace += dlgSelectionChanged() ? \"c\" + str(n) : \"d\" + str(n);\n"
      "  dlgPushButton(\"+OK\") dlgAccept();\n"
      "};\n"
      "exit(trace);\n",
      driver);
  EXPECT_EQ(outcome.command, QStringLiteral("c0c1c2d2")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, AListBoxWithoutSelectionCallRunsOnlyOnDoubleClick)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* list = FindWidget<QListView>(dialog);
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(list->model()->index(1, 0));
    emit list->doubleClicked(list->model()->index(1, 0));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // The statement does not call dlgSelectionChanged, so neither the build nor the change to row 1
  // runs it. The change is still stored, which is why the double click sees 1 and the trace is
  // just "d1".
  const tDialogOutcome outcome =
      RunDialogProgram("string a[] = {\"x\", \"y\"}; int n = 0; string trace;\n"
                       "dlgDialog(\"T\") { dlgListBox(a, n) trace += \"d\" + str(n);"
                       " dlgPushButton(\"+OK\") dlgAccept(); };\n"
                       "exit(trace);\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("d1")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, ASpinBoxShowsTheClampedValueAndKeepsTheVariableUntilItChanges)
{
  // A setTo of -1 leaves the box alone. Then n keeps its 50 although the box shows 10, the nearest
  // value in the range 1 to 10. A real change to 4 replaces it.
  const struct {
    int setTo;
    const char* expected;
  } cases[] = {{-1, "50"}, {4, "4"}};
  for (const auto& row : cases) {
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      QSpinBox* box = FindWidget<QSpinBox>(dialog);
      EXPECT_EQ(box->value(), 10);
      EXPECT_EQ(box->minimum(), 1);
      if (row.setTo >= 0)
        box->setValue(row.setTo);
      // The window is closed without any button, so the 4 can only get into n if the box stores
      // its value on the change itself.
      dialog->close();
    });
    const tDialogOutcome outcome =
        RunDialogProgram("int n = 50;\ndlgDialog(\"T\") { dlgSpinBox(n, 1, 10); };\n"
                         "exit(str(n));\n",
                         driver);
    EXPECT_EQ(outcome.command, QString::fromLatin1(row.expected)) << JoinedMessages(outcome);
  }
}

// The steps are: 150 is shown as 100, 150 is typed and refused, 42 is typed and accepted. The
// counter in the action proves that just one of the two clicks on OK ran it.
TEST(UlpDialogControls, AnIntEditRefusesANumberOutOfRangeAndTheActionDoesNotRun)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    QLineEdit* edit = FindWidget<QLineEdit>(dialog);
    EXPECT_EQ(edit->text(), QStringLiteral("100")) << "shown clamped";
    // This is the number that n already holds. It is refused all the same, because the text now
    // differs from the 100 that was shown.
    edit->setText(QStringLiteral("150"));
    ClickButton(dialog, QStringLiteral("OK"));
    EXPECT_TRUE(dialog->isVisible()) << "the action did not run";
    edit->setText(QStringLiteral("42"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  const tDialogOutcome outcome = RunDialogProgram("int n = 150; int runs = 0;\n"
                                                  "int r = dlgDialog(\"T\") { dlgIntEdit(n, 0, 100);"
                                                  " dlgPushButton(\"+OK\") { runs++; dlgAccept(); } };\n"
                                                  "exit(str(r) + \"/\" + str(runs) + \"/\" + str(n));\n",
                                                  driver);
  EXPECT_EQ(outcome.command, QStringLiteral("1/1/42")) << JoinedMessages(outcome);
  // The message is matched as a whole, with its line break after "valid".
  EXPECT_TRUE(outcome.messages.contains(QStringLiteral("'150' is not in the valid\nrange '0..100'")))
      << JoinedMessages(outcome);
}

TEST(UlpDialogControls, AnIntEditLeftUnchangedKeepsAValueOutOfRange)
{
  cModalDriver driver;
  // Neither edit is touched before OK, so the shown text, which was fitted to the range, must not
  // be written back or refused.
  driver.Queue([](QWidget* dialog) { ClickButton(dialog, QStringLiteral("OK")); });
  // The program hands back int(x * 10), as str takes only an int: -3.5 gives -35. Had the shown
  // values been stored, the result would be "100/0".
  const tDialogOutcome outcome =
      RunDialogProgram("int n = 150; real x = -3.5;\n"
                       "dlgDialog(\"T\") { dlgIntEdit(n, 0, 100); dlgRealEdit(x, 0, 1);"
                       " dlgPushButton(\"+OK\") dlgAccept(); };\n"
                       "exit(str(n) + \"/\" + str(int(x * 10)));\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("150/-35")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, AHistoryEditPutsTheAcceptedTextFirstAndKeepsItsSize)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    QComboBox* box = FindWidget<QComboBox>(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isEditable());
    // The size 3 limits the list, so "d" is left out of the box although it is in the array.
    EXPECT_EQ(box->count(), 3);
    box->setEditText(QStringLiteral("b"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // Accepting "b" moves it to the front and shifts "a" behind it, with "c" unchanged. "b" is not
  // listed twice, and the fourth element is empty afterwards because the history holds 3 entries.
  // That makes "bac" after the colon.
  const tDialogOutcome outcome =
      RunDialogProgram("string h[] = {\"a\", \"b\", \"c\", \"d\"}; string s;\n"
                       "dlgDialog(\"T\") { dlgStringEdit(s, h, 3); dlgPushButton(\"+OK\") dlgAccept(); };\n"
                       "exit(s + \":\" + h[0] + h[1] + h[2] + h[3]);\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("b:bac")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, ResetEmptiesTheHistoryEditAndRestoresTheIntEdit)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    QComboBox* box = FindWidget<QComboBox>(dialog);
    QLineEdit* edit = nullptr;
    // An editable combo box has a line edit of its own inside. The loop passes over that one by
    // its parent and keeps the one of dlgIntEdit.
    for (QLineEdit* line : dialog->findChildren<QLineEdit*>())
      if (line->parent() != box)
        edit = line;
    ASSERT_NE(edit, nullptr);
    box->setEditText(QStringLiteral("zz"));
    edit->setText(QStringLiteral("7"));
    ClickButton(dialog, QStringLiteral("Reset"));
    // The two controls reset differently: the history edit becomes empty and does not return to
    // the "q" it started from, while the int edit goes back to 5.
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // The action sees the typed 7 first, as the values are stored before it runs, and then resets.
  // OK stores what is shown after that, 5 and an empty text. The empty text is not put into the
  // history, so h[0] is still "a" and the result ends in "//a".
  const tDialogOutcome outcome =
      RunDialogProgram("string h[] = {\"a\"}; string s = \"q\"; int n = 5; int seen;\n"
                       "dlgDialog(\"T\") { dlgStringEdit(s, h); dlgIntEdit(n);"
                       " dlgPushButton(\"Reset\") { seen = n; dlgReset(); }"
                       " dlgPushButton(\"+OK\") dlgAccept(); };\n"
                       "exit(str(seen) + \"/\" + str(n) + \"/\" + s + \"/\" + h[0] + h[1]);\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("7/5//a")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, RadioButtonsOfAGroupShareOneVariable)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    const QList<QRadioButton*> buttons = dialog->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // The variable holds the position of the button in its group, counted from 0, so n = 1 checks
    // the second one.
    EXPECT_TRUE(buttons[1]->isChecked());
    buttons[2]->click();
    ClickButton(dialog, QStringLiteral("OK"));
  });
  // One click on the third button makes n 2. The second button loses its mark by this, but its
  // statement must not run, so the counter is 1 and not 2.
  const tDialogOutcome outcome =
      RunDialogProgram("int n = 1; int clicks = 0;\n"
                       "dlgDialog(\"T\") { dlgGroup(\"G\") { dlgRadioButton(\"a\", n) clicks++;"
                       " dlgRadioButton(\"b\", n) clicks++; dlgRadioButton(\"c\", n) clicks++; }"
                       " dlgPushButton(\"+OK\") dlgAccept(); };\n"
                       "exit(str(n) + \"/\" + str(clicks));\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("2/1")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, ALabelsMnemonicFocusesTheEditAfterIt)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    // The label comes before its edit in the program, so the link can only be made once the next
    // control exists.
    EXPECT_EQ(labels[0]->buddy(), FindWidget<QLineEdit>(dialog));
    EXPECT_EQ(labels[1]->buddy(), nullptr) << "a push button takes no buddy";
    EXPECT_EQ(dialog->focusWidget(), FindWidget<QLineEdit>(dialog)) << "the first edit has the focus";
    dialog->close();
  });
  RunDialogProgram("string s = \"abc\"; dlgDialog(\"T\") { dlgLabel(\"&Name\"); dlgStringEdit(s);"
                   " dlgLabel(\"&Other\"); dlgPushButton(\"x\") {} };\n",
                   driver);
}

TEST(UlpDialogControls, AQuotedRelativeImageSourceShowsTheImageFromTheProgramsFolder)
{
  // A relative source gets the program's folder in front, whether it is quoted or not, and one
  // that starts with a slash stays as it is. Single quotes come out as double quotes; an unquoted
  // source stays unquoted.
  EXPECT_EQ(ResolveLabelImageSources(QStringLiteral("<img src='a.png'> <img src=b.png> <img src=\"/c.png\">"),
                                     QStringLiteral("/f")),
            QStringLiteral("<img src=\"/f/a.png\"> <img src=/f/b.png> <img src=\"/c.png\">"));
  // The picture and the program must share a folder for the relative source to work, so the test
  // makes the folder itself and hands it to RunDialogProgram.
  tProgramFolder folder;
  QImage picture(24, 24, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 0));
  ASSERT_TRUE(picture.save(folder.Path(QStringLiteral("pic.png"))));
  cModalDriver driver;
  driver.Queue([&](QWidget* dialog) {
    QLabel* label = FindWidget<QLabel>(dialog);
    EXPECT_TRUE(label->text().contains(QFileInfo(folder.Path(QStringLiteral("pic.png"))).absoluteFilePath()))
        << label->text().toStdString();
    // The right path in the text does not prove that the picture was loaded, so the label is drawn
    // and searched for a pixel of pure red. Both loops stop at the first one found.
    const QImage shot = label->grab().toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
      for (int x = 0; x < shot.width() && !red; ++x)
        red = shot.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red) << "the picture is shown";
    dialog->close();
  });
  RunDialogProgram("dlgDialog(\"T\") { dlgLabel(\"<p>Logo <img src=\\\"pic.png\\\"></p>\"); };\n", driver,
                   &folder);
}

TEST(UlpDialogControls, ATextViewStoresTheClickedLinkAndRunsItsAction)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    auto* view = FindWidget<cTextBrowser>(dialog);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Go there")));
    // The handler of the view is called directly, which spares the test from finding the link's
    // place on the screen.
    view->AnchorClicked(QUrl(QStringLiteral("#part2")));
    dialog->close();
  });
  // The link is in the variable before the action runs, so seen gets "#part2". The action then
  // empties link, and nothing writes it back on closing, so the text ends in a bare slash.
  const tDialogOutcome outcome =
      RunDialogProgram("string link; string seen;\n"
                       "dlgDialog(\"T\") { dlgTextView(\"<a href='#part2'>Go there</a>\", link)"
                       " { seen = link; link = \"\"; } };\n"
                       "exit(seen + \"/\" + link);\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("#part2/")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, AScreenshotOfABuiltDialog)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    const QImage shot = SaveScreenshot(dialog, QStringLiteral("ulp_dialog"));
    // The limits only rule out a window that is empty or collapsed; the exact size depends on
    // fonts and style.
    EXPECT_GT(shot.width(), 100);
    EXPECT_GT(shot.height(), 100);
    dialog->close();
  });
  // The program puts most kinds of control into one dialog, with nested layouts, so that the
  // picture shows how they fit together. Its variables are all valid, so no correction of a value
  // gets in the way, and its exit text is not checked.
  RunDialogProgram(
      "string parts[] = {\"Name\\tValue\\tPackage\", \"R1\\t10k\\t0805\", \"C1\\t100n\\t0603\"};\n"
      "string kinds[] = {\"Resistor\", \"Capacitor\"}; int sel = 1; int kind = 0; int count = 3;\n"
      "real scale = 1.5; string note = \"Bill of materials\"; int all = 1; int fmt = 0;\n"
      "dlgDialog(\"Parts\") {\n"
      "  dlgHBoxLayout { dlgLabel(\"&Title:\"); dlgStringEdit(note); }\n"
      "  dlgListView(\"\", parts, sel);\n"
      "  dlgGridLayout {\n"
      "    dlgCell(0, 0) dlgLabel(\"Kind\"); dlgCell(0, 1) dlgComboBox(kinds, kind);\n"
      "    dlgCell(1, 0) dlgLabel(\"Copies\"); dlgCell(1, 1) dlgSpinBox(count, 1, 10);\n"
      "    dlgCell(2, 0) dlgLabel(\"Scale\"); dlgCell(2, 1) dlgRealEdit(scale, 0, 10);\n"
      "  }\n"
      "  dlgGroup(\"Format\") { dlgRadioButton(\"Text\", fmt); dlgRadioButton(\"CSV\", fmt); }\n"
      "  dlgCheckBox(\"All parts\", all);\n"
      "  dlgHBoxLayout { dlgStretch(1); dlgPushButton(\"+OK\") dlgAccept(); dlgPushButton(\"-Cancel\") "
      "dlgReject(); }\n"
      "};\n",
      driver);
}

TEST(UlpDialogControls, ACheckBoxStoresEachChangeAtOnceAndRunsItsAction)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    QCheckBox* box = FindWidget<QCheckBox>(dialog);
    // Any value other than 0 counts as checked, so the 5 shows as a mark.
    EXPECT_TRUE(box->isChecked());
    box->click();
    box->click();
    box->click();
    dialog->close();
  });
  // The three clicks store 0, 1 and 0, each before the action adds it to the trace. The dialog is
  // then closed by its window and c stays 0, so no button is needed to keep the value.
  const tDialogOutcome outcome =
      RunDialogProgram("int c = 5; string trace;\n"
                       "dlgDialog(\"T\") { dlgCheckBox(\"c\", c) trace += str(c); };\n"
                       "exit(trace + \"/\" + str(c));\n",
                       driver);
  EXPECT_EQ(outcome.command, QStringLiteral("010/0")) << JoinedMessages(outcome);
}

TEST(UlpDialogControls, ALabelWithTheUpdateFlagShowsItsVariableAgainAfterAnAction)
{
  cModalDriver driver;
  driver.Queue([](QWidget* dialog) {
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    // The click has run the action and refreshed the labels by the time it returns, so the texts
    // can be compared at once.
    ClickButton(dialog, QStringLiteral("Change"));
    EXPECT_EQ(labels[0]->text(), QStringLiteral("after"));
    EXPECT_EQ(labels[1]->text(), QStringLiteral("before")) << "without the flag the text stays";
    EXPECT_EQ(labels[2]->text(), QStringLiteral("second after"));
    dialog->close();
  });
  // The second argument 1 is the update flag. It works for an element of an array as well as for a
  // plain variable, so the third label follows a[1].
  RunDialogProgram("string t = \"before\"; string a[] = {\"first\", \"second before\"};\n"
                   "dlgDialog(\"T\") { dlgLabel(t, 1); dlgLabel(t); dlgLabel(a[1], 1);"
                   " dlgPushButton(\"Change\") { t = \"after\"; a[1] = \"second after\"; } };\n",
                   driver);
}

TEST(UlpDialogControls, AListViewRunsItsSelectionStatementTwiceWhileBuiltWhenARowIsSelected)
{
  // The part before the slash is the trace of the selection statement, the part after it the
  // variable once the dialog is closed. With 1 the statement runs twice during the build and sees
  // 1 both times, unlike a list box, where the build runs it once.
  const struct {
    int selection;
    const char* expected;
  } cases[] = {
      {1, "c1c1/1"},
      // -2 makes the first row current without an action and leaves -1.
      {-2, "/-1"},
      // An index past the items is no row.
      {9, "/-1"},
  };
  for (const auto& row : cases) {
    cModalDriver driver;
    driver.Queue([&](QWidget* dialog) {
      auto* view = FindWidget<QTreeWidget>(dialog);
      ASSERT_NE(view, nullptr);
      // Only the row with -2 has its current item checked; there the first element must be current
      // although the variable ends as -1.
      if (row.selection == -2) {
        ASSERT_NE(view->currentItem(), nullptr);
        EXPECT_EQ(view->currentItem()->text(0), QStringLiteral("x"));
      }
      dialog->close();
    });
    // The dialog closes without any selection by the user, so whatever is in the trace comes from
    // the build alone.
    const tDialogOutcome outcome = RunDialogProgram(
        QByteArray("string a[] = {\"x\", \"y\", \"z\"}; int n = ") + QByteArray::number(row.selection) +
            "; string trace;\n"
            "dlgDialog(\"T\") { dlgListView(\"Name\", a, n)"
            " trace += dlgSelectionChanged() ? \"c\" + str(n) : \"d\" + str(n); };\n"
            "exit(trace + \"/\" + str(n));\n",
        driver);
    EXPECT_EQ(outcome.command, QString::fromLatin1(row.expected)) << row.selection << JoinedMessages(outcome);
  }
}
