// ASSIGN: a key bound from the command line in the editor kind's settings, removed
// again, the keys the parser refuses; the assignment list with its order, deletion,
// new entries and the question when a key is taken; and a run through kelvo -C.
#include "commands/d_assign.h"

#include "../controls/scoped_prefix.h"
#include "dialog_driver.h"
#include "file_contents.h"
#include "headless_run.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "placing_window.h"
#include "process_runner.h"
#include "screenshot.h"
#include "u_ctrl/pulldownmenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace AssignTest {

using PlacingTest::tPlacingWindow;

// Settings prefixes of the three editor kinds. Tests that type ASSIGN into a window hand the whole
// list to cScopedPrefixes before the window opens, and the binding test also walks it to see that
// a line in one editor leaves the other two kinds alone.
QStringList KeyPrefixes()
{
  return {QStringLiteral("Brd.Key."), QStringLiteral("Sch.Key."), QStringLiteral("Lbr.Key.")};
}

// The shown key column, top to bottom, without the blanks after each key.
QStringList ShownKeys(const QTreeWidget* tree)
{
  // Hidden rows are left out, so the result can hold fewer keys than the dialog has pairs.
  QStringList keys;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (!tree->topLevelItem(i)->isHidden())
      keys << tree->topLevelItem(i)->text(0).trimmed();
  return keys;
}

// The pairs as "key=command" texts in sorted order, so that lists in any order compare.
QStringList PairTexts(const QStringList& pairs)
{
  // A trailing key without a command is dropped silently: F2, Window;, F3 gives just "F2=Window;".
  // Compare the sizes separately if that matters.
  QStringList texts;
  for (int i = 0; i + 1 < pairs.size(); i += 2)
    texts << pairs.at(i) + QLatin1Char('=') + pairs.at(i + 1);
  texts.sort();
  return texts;
}

// Makes the row current, since the Change and Del buttons act on the current row. A missing key is
// recorded as a failure but does not stop the caller, so a dialog step still goes on to click its
// button.
void SelectKey(QTreeWidget* tree, const QString& key)
{
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0).trimmed() == key) {
      tree->setCurrentItem(tree->topLevelItem(i));
      return;
    }
  ADD_FAILURE() << "no key " << key.toStdString();
}

// Clicks the button once the dialog's action has returned, so that the dialog the
// button opens is the driver's next one.
void ClickLater(QWidget* dialog, const QString& text)
{
  // The zero timer fires when control is back in an event loop. The dialog is the context object,
  // so the click is dropped if the dialog is destroyed first. The text is captured by copy because
  // the reference has ended by then.
  QTimer::singleShot(0, dialog, [dialog, text] { ClickButton(dialog, text); });
}

TEST(AssignCommand, ALineBindsTheKeyOfItsEditorKindAndAnEmptyOneRemovesIt)
{
  const struct {
    int kind;
    const char* type;
    const char* prefix;
  } cases[] = {
    {wkSchematic, "schematic", "Sch.Key."},
    {wkBoard, "board", "Brd.Key."},
    {wkLibrary, "library", "Lbr.Key."},
  };
  for (const auto& row : cases) {
    // Declared before the window and so destroyed after it: the guard covers everything the window
    // does to the settings.
    cScopedPrefixes keys(KeyPrefixes());
    tPlacingWindow w(row.kind, row.type);
    cPulldownMenu* menu = w.window->GetPulldownMenu();
    const QString prefix = QLatin1String(row.prefix);
    // The quotes carry the semicolon into the stored command, as the next check shows.
    w.Type(QStringLiteral("ASSIGN F7 'GRID ON;'"));
    EXPECT_EQ(KelvoRc.GetString(prefix + QStringLiteral("F7")), QStringLiteral("GRID ON;")) << row.prefix;
    // The menu is asked as well as the settings: the key has to work in the open window at once,
    // not just be stored.
    EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("GRID ON;")), int(Qt::Key_F7)) << row.prefix;
    // The first assignment stores the keys the editor had, so that they stay.
    EXPECT_EQ(KelvoRc.GetString(prefix + QStringLiteral("F6")), QStringLiteral("Grid;")) << row.prefix;
    // In the board case, for example, Sch.Key. and Lbr.Key. must stay empty while Brd.Key. fills.
    for (const QString& other : KeyPrefixes())
      if (other != prefix)
        EXPECT_TRUE(KelvoRc.GetList(other).isEmpty()) << other.toStdString();

    // Without quotes the rest of the line, blank included, becomes the command. The modifiers stay
    // in their short letter form in the settings key.
    w.Type(QStringLiteral("ASSIGN CA+F8 Grid mm"));
    EXPECT_EQ(KelvoRc.GetString(prefix + QStringLiteral("CA+F8")), QStringLiteral("Grid mm"));

    // A key with nothing after it is the request to remove the binding.
    w.Type(QStringLiteral("ASSIGN F7"));
    // Contains tells a removed entry from one left behind with an empty text.
    EXPECT_FALSE(KelvoRc.Contains(prefix + QStringLiteral("F7"))) << row.prefix;
    EXPECT_FALSE(menu->IsKeyAssigned(Qt::Key_F7)) << row.prefix;
    // All three lines run without a message or question, and ASSIGN does not stay active after
    // them.
    EXPECT_TRUE(w.answers.Texts().isEmpty()) << w.answers.Texts().join('|').toStdString();
    EXPECT_EQ(w.running(), nullptr);
  }
}

TEST(AssignCommand, KeysTheParserRefusesChangeNothing)
{
  // A plain letter, an unknown modifier letter, a digit with Shift (refused although Ctrl is there
  // too) and a function key beyond the known ones. Each row expects exactly one message.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
    {"ASSIGN X 'GRID;'", "Assignment for standard keys ('0-9' or 'A-Z') is only possible together with Ctrl or Alt!"},
    {"ASSIGN Q+F7 x", "Unknown modifier 'Q' in 'Q+F7'"},
    {"ASSIGN SC+3 x", "Assignment for numeric keys together with Shift is not supported!"},
    {"ASSIGN F13 x", "Unknown key: 'F13'"},
  };
  for (const auto& row : cases) {
    cScopedPrefixes keys(KeyPrefixes());
    tPlacingWindow w(wkSchematic, "schematic");
    const QStringList before = w.window->GetKeyAssignments();
    w.Type(QLatin1String(row.line));
    EXPECT_EQ(w.answers.Texts(), QStringList{QLatin1String(row.message)}) << row.line;
    // A successful first assignment would also store the keys the editor already had, so an empty
    // list shows that the refused line did not even get that far.
    EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Sch.Key.")).isEmpty()) << row.line;
    EXPECT_EQ(w.window->GetKeyAssignments(), before) << row.line;
  }
}

TEST(AssignCommand, ItRunsInsideAnotherCommand)
{
  cScopedPrefixes keys(KeyPrefixes());
  tPlacingWindow w(wkBoard, "board");
  w.Type(QStringLiteral("WIRE"));
  // Stops here if WIRE did not start, since the checks below are about a command that was already
  // running.
  ASSERT_NE(w.running(), nullptr);
  w.Type(QStringLiteral("ASSIGN F9 RATSNEST"));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Brd.Key.F9")), QStringLiteral("RATSNEST"));
  ASSERT_NE(w.running(), nullptr);
  // It must still be WIRE that runs, so ASSIGN neither ended it nor took its place.
  EXPECT_EQ(w.running()->GetCode(), cmdWire);
}

TEST(AssignList, KeysSortByNameThenModifiersAndBuiltInOnesAreHidden)
{
  // The trailing character 0x0003 is what sets this command apart from the others in the list; its
  // key Ctrl+S is the one missing from the shown column below.
  const QString builtIn = QStringLiteral("Write") + QChar(0x0003);
  // The list alternates key and command, here five pairs in mixed order. F2 has to come before
  // F10, so the number in a key name is compared as a number, and plain F10 comes before Ctrl+F10.
  cMenuAssign dialog(nullptr, {QStringLiteral("Ctrl+F10"), QStringLiteral("Ratsnest"), QStringLiteral("F10"),
                               QStringLiteral("Grid"), QStringLiteral("Ctrl+S"), builtIn, QStringLiteral("F2"),
                               QStringLiteral("Window;"), QStringLiteral("Alt+X"), QStringLiteral("Quit")});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Assign"));
  EXPECT_EQ(ShownKeys(dialog.GetTree()),
            (QStringList{QStringLiteral("F2"), QStringLiteral("F10"), QStringLiteral("Ctrl+F10"), QStringLiteral("Alt+X")}));
  EXPECT_EQ(dialog.GetTree()->currentItem()->text(0).trimmed(), QStringLiteral("F2"));
  // Ten texts are five pairs, one more than the four rows shown. Hiding affects the display alone,
  // so accepting the dialog cannot lose the entry.
  EXPECT_EQ(dialog.GetPairs().size(), 10) << "the hidden entry stays";
  EXPECT_TRUE(dialog.GetPairs().contains(builtIn));
  dialog.resize(408, 408);
  SaveScreenshot(&dialog, QStringLiteral("assign_list"));
}

TEST(AssignList, TheEditorRefusesIncompleteAndPlainKeys)
{
  // A null message marks the accepted case. The last two rows differ in the key alone: with Shift
  // and Ctrl together a digit is refused and a letter passes.
  const struct {
    const char* key;
    bool shift;
    bool ctrl;
    const char* command;
    const char* message;
  } cases[] = {
    {"", false, false, "Grid", "No key has been selected.\n\nPlease make a selection in the 'Key' field."},
    {"F5", false, false, "", "No command has been entered.\n\nPlease enter a command in the 'Assigned command' field."},
    {"A", false, false, "Grid",
     "Assignment for standard keys ('0-9' or 'A-Z') is only possible together with Ctrl or Alt!"},
    {"1", true, true, "Grid", "Assignment for numeric keys together with Shift is not supported!"},
    {"A", true, true, "Grid", nullptr},
  };
  for (const auto& row : cases) {
    cMessageAnswers answers;
    // An empty key and command open the editor for a new entry. The last argument is the full list
    // of assignments, which the editor hands back through GetPairs with its own entry added.
    cMenuChangeAssign editor(nullptr, QString(), QString(), {QStringLiteral("F2"), QStringLiteral("Window;")});
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("New key assignment"));
    EXPECT_EQ(editor.GetKeyBox()->currentText(), QString()) << "a new assignment starts without a key";
    editor.GetKeyBox()->setCurrentText(QLatin1String(row.key));
    // Modifier box 0 is Shift and box 1 is Ctrl, as the resulting key Shift+Ctrl+A shows.
    editor.GetModifierBox(0)->setChecked(row.shift);
    editor.GetModifierBox(1)->setChecked(row.ctrl);
    editor.GetCommandEdit()->setText(QLatin1String(row.command));
    // Ok is called directly on a dialog that was never executed. A refusal leaves result() at its
    // initial value, which is not Accepted.
    editor.Ok();
    if (row.message) {
      EXPECT_EQ(answers.Texts(), QStringList{QLatin1String(row.message)}) << row.key;
      EXPECT_NE(editor.result(), int(QDialog::Accepted)) << row.key;
    } else {
      EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
      EXPECT_EQ(editor.result(), int(QDialog::Accepted));
      // The existing pair comes through unchanged and the new one follows it.
      EXPECT_EQ(editor.GetPairs(), (QStringList{QStringLiteral("F2"), QStringLiteral("Window;"),
                                               QStringLiteral("Shift+Ctrl+A"), QStringLiteral("Grid")}));
    }
  }
}

TEST(AssignList, TakingAnotherEntrysKeyAsksAndNoOrCancelChangeNothing)
{
  cScopedPrefixes keys(KeyPrefixes());
  tPlacingWindow w(wkSchematic, "schematic");
  const QStringList before = w.window->GetKeyAssignments();
  // The steps are queued before ASSIGN is typed, because the modal dialogs run inside that call.
  // They meet the list, then the editor, then the list again.
  cModalDriver driver;
  bool stayedOpen = false;
  QString title;
  QString shownKey;
  QString shownCommand;
  QStringList listAfter;
  driver.Queue([](QWidget* dialog) {
    SelectKey(static_cast<cMenuAssign*>(dialog)->GetTree(), QStringLiteral("F3"));
    ClickLater(dialog, QStringLiteral("&Change"));
  });
  // Capturing the locals by reference is sound because the step runs inside the Type call below,
  // while they are still alive.
  driver.Queue([&](QWidget* dialog) {
    auto* editor = static_cast<cMenuChangeAssign*>(dialog);
    title = editor->windowTitle();
    shownKey = editor->GetKeyBox()->currentText();
    shownCommand = editor->GetCommandEdit()->text();
    editor->GetKeyBox()->setCurrentText(QStringLiteral("F2"));
    // The answer has to be set before Ok, which asks its question at once. F2 belongs to
    // 'Window;', so Ok asks; No keeps the editor open, which lets the second Ok ask again, and
    // Cancel then leads back to the list.
    w.answers.Answer(mbNo);
    editor->Ok();
    stayedOpen = editor->isVisible();
    w.answers.Answer(mbCancel);
    editor->Ok();
  });
  driver.Queue([&](QWidget* dialog) {
    auto* list = static_cast<cMenuAssign*>(dialog);
    listAfter = list->GetPairs();
    EXPECT_FALSE(list->IsModified());
    ClickButton(dialog, QStringLiteral("Cancel"));
  });
  w.Type(QStringLiteral("ASSIGN"));
  EXPECT_EQ(driver.Handled(), 3);
  EXPECT_EQ(title, QStringLiteral("Change key assignment"));
  EXPECT_EQ(shownKey, QStringLiteral("F3"));
  EXPECT_EQ(shownCommand, QStringLiteral("Window 2"));
  EXPECT_TRUE(stayedOpen) << "No keeps the editor open";
  const QString question = QStringLiteral("'F2' is already used for 'Window;'.\n\nOverwrite assignment?");
  EXPECT_EQ(w.answers.Texts(), (QStringList{question, question}));
  // The dialog sorts its entries, so the two lists are compared without regard to order.
  EXPECT_EQ(PairTexts(listAfter), PairTexts(before));
  EXPECT_TRUE(KelvoRc.GetList(QStringLiteral("Sch.Key.")).isEmpty());
  EXPECT_EQ(w.window->GetKeyAssignments(), before);
  EXPECT_EQ(w.running(), nullptr);
}

TEST(AssignList, DeletingAndAddingReplaceTheAssignmentsOnOk)
{
  cScopedPrefixes keys(KeyPrefixes());
  tPlacingWindow w(wkSchematic, "schematic");
  cPulldownMenu* menu = w.window->GetPulldownMenu();
  cModalDriver driver;
  // Del opens no further dialog and is clicked directly; New opens the editor and is therefore
  // clicked later, once this step has returned.
  driver.Queue([](QWidget* dialog) {
    SelectKey(static_cast<cMenuAssign*>(dialog)->GetTree(), QStringLiteral("F3"));
    ClickButton(dialog, QStringLiteral("&Del"));
    ClickLater(dialog, QStringLiteral("&New"));
  });
  driver.Queue([](QWidget* dialog) {
    auto* editor = static_cast<cMenuChangeAssign*>(dialog);
    editor->GetKeyBox()->setCurrentText(QStringLiteral("F4"));
    // Box 1 is Ctrl, so the new key is Ctrl+F4 and leaves plain F4 alone.
    editor->GetModifierBox(1)->setChecked(true);
    editor->GetCommandEdit()->setText(QStringLiteral("GRID MM;"));
    editor->Ok();
  });
  QString current;
  driver.Queue([&current](QWidget* dialog) {
    auto* list = static_cast<cMenuAssign*>(dialog);
    current = list->GetTree()->currentItem()->text(0).trimmed();
    SaveScreenshot(dialog, QStringLiteral("assign_list_edited"));
    static_cast<cDialog*>(dialog)->GetOkButton()->click();
  });
  w.Type(QStringLiteral("ASSIGN"));
  EXPECT_EQ(driver.Handled(), 3);
  EXPECT_EQ(current, QStringLiteral("Ctrl+F4")) << "the new entry becomes current";
  EXPECT_FALSE(KelvoRc.Contains(QStringLiteral("Sch.Key.F3")));
  EXPECT_FALSE(menu->IsKeyAssigned(Qt::Key_F3));
  // One key has three spellings: Ctrl+F4 in the list, C+F4 in the settings, and modifier and key
  // combined in one number for the menu.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Sch.Key.C+F4")), QStringLiteral("GRID MM;"));
  EXPECT_EQ(menu->FindKeyOfCommand(QStringLiteral("GRID MM;")), int(Qt::ControlModifier | Qt::Key_F4));
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Sch.Key.F4")), QStringLiteral("Window 0.5")) << "the other keys stay";
}

TEST(AssignCommand, TheProgramChecksTheKeysOfTheCommandLine)
{
  // A start command keeps the settings from being saved, so what a run shows is the
  // check of each key.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Only a name so far: the directory is new and empty, so a file found here later must come from
  // WRITE.
  const QString board = home.filePath(QStringLiteral("keys.brd"));
  // One valid ASSIGN, one with an unknown modifier, then WRITE and QUIT, so the commands after the
  // refused one show whether the line was carried on.
  const cProcessResult run = commands_test::ExpectRunEnded(RunKelvo(
    {QStringLiteral("-C"), QStringLiteral("ASSIGN AF11 'GRID MIL;'; ASSIGN Q+F7 x; WRITE; QUIT"), board},
    commands_test::HeadlessRunOptions(home.path())));
  // The refused key fails the run, which goes on.
  EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
  EXPECT_TRUE(run.standardError.contains("Unknown modifier 'Q' in 'Q+F7'")) << run.standardError.constData();
  EXPECT_TRUE(run.standardError.contains("\nThe ASSIGN command failed\n")) << run.standardError.constData();
  // Exactly one complaint means that AF11, written without a plus sign, was accepted.
  EXPECT_EQ(run.standardError.count("Unknown"), 1) << run.standardError.constData();
  EXPECT_TRUE(QFileInfo::exists(board)) << "the line went on to WRITE";
}

} // namespace AssignTest
