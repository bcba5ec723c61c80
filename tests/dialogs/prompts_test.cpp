// The standard prompts and the progress dialogs, run through the modal dialog driver.
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "dialogs/widgets/treewidget.h"
#include "message_answers.h"
#include "qt_print.h"
#include "screenshot.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace PromptsTest {
// Runs the prompt and does the action on it once it is shown.
bool RunPrompt(cDialog& prompt, std::function<void()> action)
{
  cModalDriver driver;
  // The action is queued before Execute() because that call does not return until the prompt is
  // closed. For the same reason the action itself has to end by closing the prompt, by a button, a
  // key or reject().
  driver.Queue([&](QWidget*) { action(); });
  const bool accepted = prompt.Execute();
  // One handled dialog proves that the action really ran. A prompt that returned without being
  // shown would leave the count at 0, so such prompts cannot be tested through this helper.
  EXPECT_EQ(driver.Handled(), 1);
  return accepted;
}
}  // namespace PromptsTest

using namespace PromptsTest;

TEST(StringDialog, OptionsAndCheckBox)
{
  // The prompt gets the address of this variable, so it is declared first and outlives the prompt.
  // It starts false, and the single click on the box turns it true.
  bool remember = false;
  cStringDialog prompt(nullptr, "Name", "&Name:", "R1", -1, nullptr, {"First", "Second"}, "Kind", 1, false,
                       "&Remember", &remember);
  // Options are counted from 0, so the initial option 1 is "Second".
  EXPECT_EQ(prompt.GetOption(), 1);
  EXPECT_TRUE(RunPrompt(prompt, [&]() {
    auto* check = prompt.findChild<cCheckBox*>();
    check->click();
    prompt.GetOkButton()->click();
  }));
  EXPECT_EQ(prompt.GetText(), QStringLiteral("R1"));
  EXPECT_TRUE(remember);
  // The label names the field.
  auto* label = prompt.findChild<cBuddyLabel*>();
  // The next line dereferences the label, so a missing one has to end the test here.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->buddy(), prompt.findChild<cLineEdit*>());

  // An initial option of -1 still reads back as 0. The 3 is the longest text the field takes,
  // where the -1 above sets no such number, and without a text for the check box none is created.
  cStringDialog none(nullptr, "Name", "Name:", "", 3, nullptr, {"A", "B"}, "Kind", -1);
  EXPECT_EQ(none.GetOption(), 0);
  EXPECT_EQ(none.findChild<cLineEdit*>()->maxLength(), 3);
  EXPECT_EQ(none.findChild<cCheckBox*>(), nullptr);
  cStringDialog plain(nullptr, "Name", "Name:", "x");
  // A prompt without options reports 0 as well. Only the missing button group tells it apart from
  // one whose first option is chosen.
  EXPECT_EQ(plain.GetOption(), 0);
  EXPECT_EQ(plain.findChild<cButtonGroup*>(), nullptr);
}

TEST(StringDialog, TheNameCheckKeepsThePromptOpenWithItsMessage)
{
  // A refused name has a message that quotes the offending character, or just the name when it is
  // empty. The colon is accepted, so its message stays empty.
  const struct {
    const char* text;
    bool accepted;
    const char* message;
  } cases[] = {
      {"a b", false, "Invalid or reserved character ' ' in name: 'a b'"},
      {"a;b", false, "Invalid or reserved character ';' in name: 'a;b'"},
      {"", false, "Invalid name: ''"},
      {"a:b", true, ""},
  };
  for (const auto& c : cases) {
    // The recorder is new for each case, so the texts compared below belong to this name alone.
    cMessageAnswers answers;
    // The last argument turns the name check on; the prompts of the test above run without it.
    cStringDialog prompt(nullptr, "Name", "Name:", c.text, -1, nullptr, {}, "", 0, true);
    bool openAfterOk = false;
    const bool accepted = RunPrompt(prompt, [&]() {
      prompt.GetOkButton()->click();
      // Visibility is read right after the click, since a refused name leaves the prompt open. It
      // then has to be rejected by hand, or Execute() would never return.
      openAfterOk = prompt.isVisible();
      if (openAfterOk)
        prompt.reject();
    });
    EXPECT_EQ(accepted, c.accepted) << c.text;
    EXPECT_EQ(openAfterOk, !c.accepted) << c.text;
    // Joining makes the count part of the comparison: no message gives an empty string, and a
    // second one would add a '|'.
    EXPECT_EQ(answers.Texts().join('|'), QString::fromLatin1(c.message)) << c.text;
    EXPECT_EQ(prompt.GetText(), QString::fromLatin1(c.text)) << c.text;
  }
}

TEST(IntDialog, ConfirmsOnlyAValueInRange)
{
  cMessageAnswers answers;
  cIntDialog prompt(nullptr, "Count", "&Count:", 5, 1, 10);
  auto* edit = prompt.findChild<cIntEdit*>();
  // 11 is one above the upper limit of 10, so the first click raises the message and the prompt
  // stays open. 7 lies within 1..10, and the second click closes it.
  EXPECT_TRUE(RunPrompt(prompt, [&]() {
    edit->setText("11");
    prompt.GetOkButton()->click();
    EXPECT_TRUE(prompt.isVisible());
    edit->setText("7");
    prompt.GetOkButton()->click();
  }));
  EXPECT_EQ(prompt.GetValue(), 7);
  // The list holds one message only, so the accepted 7 raised none. The text names the refused
  // input and both limits.
  EXPECT_EQ(answers.Texts(), QStringList{"'11' is not in the valid\nrange '1..10'"});
}

TEST(TextDialog, ReturnConfirmsAndShiftReturnKeepsTheBreak)
{
  cTextDialog prompt(nullptr, "Text", "&Text:", "old");
  auto* edit = prompt.findChild<cTextEdit*>();
  // The old text starts out selected, so the first typed character replaces it. That is why "old"
  // is missing from the result below.
  EXPECT_TRUE(edit->textCursor().hasSelection());
  EXPECT_TRUE(RunPrompt(prompt, [&]() {
    TypeText(edit, "one");
    // With Shift the key adds a line break and the prompt stays open; the plain Return after "two"
    // confirms it without any button.
    PressKey(edit, Qt::Key_Return, Qt::ShiftModifier);
    TypeText(edit, "two");
    PressKey(edit, Qt::Key_Return);
  }));
  EXPECT_EQ(prompt.GetText(), QStringLiteral("one\ntwo"));
  bool hint = false;
  for (QLabel* label : prompt.findChildren<QLabel*>())
    hint = hint || label->text() == QLatin1String("Shift+Enter to add a new line");
  EXPECT_TRUE(hint);
}

TEST(PromptListDialog, ADoubleClickedRowConfirms)
{
  cPromptListDialog prompt(nullptr, "List", "Choose <b>one</b>:", {"a", "b", "c", "d"}, 0);
  auto* list = prompt.findChild<QListWidget*>();
  EXPECT_EQ(prompt.GetCurrentRow(), 0);
  EXPECT_TRUE(RunPrompt(prompt, [&]() {
    // visualItemRect() answers in viewport coordinates, so the events go to the viewport and not
    // to the list itself.
    const QPoint point = list->visualItemRect(list->item(2)).center();
    // The press and release have to come first. An item view takes a double click on an index that
    // was not pressed before as a mere press, and the row would not count as double-clicked.
    QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &twice);
  }));
  EXPECT_EQ(prompt.GetCurrentRow(), 2);
  // Row 5 does not exist in a list of one entry, so no row becomes current.
  cPromptListDialog outside(nullptr, "List", "", {"a"}, 5);
  EXPECT_EQ(outside.GetCurrentRow(), -1);
}

TEST(OptionsDialog, TheCheckedOptionAndAddedWidgets)
{
  cOptionsDialog prompt(nullptr, "Options", "Mode", {"Off", "On", "Auto"}, 2);
  auto* extra = new QCheckBox("Extra");
  prompt.AddWidget(extra);
  // The box was created without a parent. AddWidget() makes it a child of the prompt, which
  // deletes it with itself.
  EXPECT_EQ(extra->parentWidget(), &prompt);
  EXPECT_EQ(prompt.GetOption(), 2);
  EXPECT_TRUE(RunPrompt(prompt, [&]() {
    prompt.findChildren<QRadioButton*>()[0]->click();
    prompt.Ok();
  }));
  EXPECT_EQ(prompt.GetOption(), 0);
}

TEST(ButtonsOptionDialog, AClickedButtonIsTheChoice)
{
  cButtonsOptionDialog prompt(nullptr, "Choose", "Which one?", {"First", "Second"});
  EXPECT_EQ(prompt.GetOkButton(), nullptr);
  EXPECT_EQ(prompt.GetCancelButton(), nullptr);
  const QList<QPushButton*> buttons = prompt.findChildren<QPushButton*>();
  // The count proves that the prompt has no push buttons besides the two choices, and it guards
  // the index 1 used below.
  ASSERT_EQ(buttons.size(), 2);
  // Each button carries its index as a property, and GetChoice() gives that same number after the
  // click.
  EXPECT_EQ(buttons[1]->property("option_value").toInt(), 1);
  EXPECT_TRUE(RunPrompt(prompt, [&]() { buttons[1]->click(); }));
  EXPECT_EQ(prompt.GetChoice(), 1);
  cButtonsOptionDialog escaped(nullptr, "Choose", "Which one?", {"First"});
  // Escape still rejects the prompt although it has no Cancel button.
  EXPECT_FALSE(RunPrompt(escaped, [&]() { PressKey(&escaped, Qt::Key_Escape); }));
  // Without buttons nothing is shown.
  cModalDriver driver;
  cButtonsOptionDialog empty(nullptr, "Choose", "Nothing", {});
  // Execute() is called directly because RunPrompt() expects one handled dialog, while here the
  // driver has to see none.
  EXPECT_FALSE(empty.Execute());
  EXPECT_EQ(empty.GetChoice(), -1);
  EXPECT_EQ(driver.Handled(), 0);
}

TEST(CheckBoxDialog, TellsTheStateItWasConfirmedWith)
{
  cCheckBoxDialog prompt(nullptr, "Question", "Go on?", "&Don't ask again", true);
  EXPECT_TRUE(prompt.IsChecked());
  EXPECT_TRUE(RunPrompt(prompt, [&]() {
    // The box starts checked, so one click clears it, and the confirmed state is the cleared one.
    prompt.findChild<cCheckBox*>()->click();
    prompt.Ok();
  }));
  EXPECT_FALSE(prompt.IsChecked());
}

TEST(Select, EnterConfirmsTheCurrentEntry)
{
  cSelect prompt(nullptr, "Select");
  cTreeWidget* tree = prompt.GetTree();
  EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Name"));
  EXPECT_FALSE(tree->rootIsDecorated());
  // The names are added out of order on purpose: the tree sorts them to N1, N2, N3, so index 1
  // below is N2, the entry added last.
  for (const char* name : {"N3", "N1", "N2"})
    new QTreeWidgetItem(tree, QStringList{name});
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("N1"));
  EXPECT_EQ(prompt.GetCurrentText(), QString());
  tree->setCurrentItem(tree->topLevelItem(1));
  EXPECT_TRUE(RunPrompt(prompt, [&]() { PressKey(tree, Qt::Key_Return); }));
  EXPECT_EQ(prompt.GetCurrentText(), QStringLiteral("N2"));
}

TEST(ItemList, HeaderListAndFooterInOrder)
{
  cItemList list("Items", "These <i>parts</i>:", "");
  list.AddItem("R1");
  list.AddItems({"C1", "<b>U1</b>"});
  QStringList shown;
  EXPECT_TRUE(RunPrompt(list, [&]() {
    for (QLabel* label : list.findChildren<QLabel*>())
      shown << label->text();
    list.Ok();
  }));
  // The header, the list and the footer are one label each. The items share a single <ul> in the
  // order they were added, their own markup passes through unescaped, and an empty footer still
  // makes an empty paragraph.
  EXPECT_EQ(shown, QStringList({"<p>These <i>parts</i>:</p>", "<ul><li>R1</li><li>C1</li><li><b>U1</b></li></ul>",
                                "<p></p>"}));
  auto* scroll = list.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
}

TEST(ProgressBarDialog, StepsEscapeAndCancel)
{
  cProgressBarDialog progress(nullptr, "Download", "Starting", 10);
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(progress.GetCancelButton()->text(), QStringLiteral(" Cancel "));
  // Each step adds its amount to the bar and replaces the message: three steps of 2 give 6 of 10,
  // and the last text stays.
  for (int i = 1; i <= 3; ++i)
    progress.ProgressStep(2, QStringLiteral("Step %1").arg(i));
  EXPECT_EQ(progress.GetProgressBar()->value(), 6);
  EXPECT_EQ(progress.GetProgressBar()->maximum(), 10);
  EXPECT_EQ(progress.GetMessageLabel()->text(), QStringLiteral("Step 3"));
  int canceled = 0;
  QObject::connect(&progress, &cProgressBarDialog::DownloadCanceled, [&]() { ++canceled; });
  bool openAfterEscape = false;
  EXPECT_FALSE(RunPrompt(progress, [&]() {
    // Escape is tried first, while the prompt is open. The single signal counted below then
    // belongs to the Cancel button, so Escape neither closed the dialog nor reported a cancel.
    PressKey(&progress, Qt::Key_Escape);
    openAfterEscape = progress.isVisible();
    progress.GetCancelButton()->click();
  }));
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(canceled, 1);
  EXPECT_TRUE(progress.IsCanceled());
}

TEST(ProgressDialog, PercentagesAndTheErrorAtTheEnd)
{
  cProgressDialog progress("Update");
  // The rows run in order on one dialog, so each builds on the state before it. A total of 0 or a
  // progress of -1 creates no bar; 5000 with a total of 100 shows 5000 / 100 = 50; the later total
  // of -1 leaves that bar at 50.
  const struct {
    int progress, total;
    bool bar;
    int value;
  } steps[] = {{50, 0, false, 0}, {-1, 100, false, 0}, {5000, 100, true, 50}, {2000, -1, true, 50}};
  for (const auto& s : steps) {
    progress.UpdateProgressStatus(s.progress, s.total);
    EXPECT_EQ(progress.GetProgressBar() != nullptr, s.bar) << s.progress << "/" << s.total;
    if (progress.GetProgressBar()) {
      EXPECT_EQ(progress.GetProgressBar()->value(), s.value) << s.progress << "/" << s.total;
    }
  }
  progress.SetText("Working");
  progress.SetText("Still working");
  // The second SetText() reuses the label of the first instead of adding another.
  EXPECT_EQ(progress.findChildren<QLabel*>().size(), 1);
  EXPECT_EQ(progress.GetTextLabel()->text(), QStringLiteral("Still working"));

  cProgressDialog failed("Update");
  // OK is hidden beforehand, so finding it visible later shows that ShowError() brought it back.
  // The two flags likewise start with the opposite of the expected values.
  failed.GetOkButton()->hide();
  failed.ShowError("It failed.");
  bool okVisible = false, cancelVisible = true;
  EXPECT_TRUE(RunPrompt(failed, [&]() {
    okVisible = failed.GetOkButton()->isVisible();
    cancelVisible = failed.GetCancelButton()->isVisible();
    failed.GetOkButton()->click();
  }));
  EXPECT_TRUE(okVisible);
  EXPECT_FALSE(cancelVisible);
  EXPECT_EQ(failed.GetTextLabel()->text(), QStringLiteral("It failed."));
  EXPECT_EQ(failed.GetProgressBar(), nullptr);
}

TEST(LoadingDialog, ABusyBarAndOnlyCancel)
{
  cLoadingDialog loading(nullptr, "Libraries");
  EXPECT_EQ(loading.windowTitle(), QStringLiteral("Loading..."));
  EXPECT_EQ(loading.GetOkButton(), nullptr);
  ASSERT_NE(loading.GetCancelButton(), nullptr);
  auto* bar = loading.findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
  // percentage.
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_FALSE(RunPrompt(loading, [&]() { loading.GetCancelButton()->click(); }));
}

TEST(PromptScreenshot, StringDialogWithTwoOptionsAndACheckBox)
{
  bool keep = true;
  cStringDialog prompt(nullptr, "Rename", "New &name:", "GND", -1, nullptr, {"This net only", "All nets"},
                       "Apply to", 1, true, "&Keep the old name as an alias", &keep);
  // show() is used instead of Execute() because it returns at once; processing the events then
  // lays out and paints the prompt before the picture is taken.
  prompt.show();
  QApplication::processEvents();
  const QImage image = SaveScreenshot(&prompt, "prompt_string_options");
  // Equal sizes mean that a position in the dialog is the same position in the image, which the
  // cut-outs below rely on.
  EXPECT_EQ(image.size(), prompt.size());
  const QList<QRadioButton*> options = prompt.findChildren<QRadioButton*>();
  ASSERT_EQ(options.size(), 2);
  EXPECT_FALSE(options[0]->isChecked());
  EXPECT_TRUE(options[1]->isChecked());
  // The checked option's indicator is drawn differently from the other's.
  const auto indicator = [&](QRadioButton* button) {
    // Cuts a square as high as the button from its left edge, where the indicator is drawn, so the
    // differing option texts stay mostly out of the comparison.
    return image.copy(QRect(button->mapTo(&prompt, QPoint(0, 0)), QSize(button->height(), button->height())));
  };
  EXPECT_NE(indicator(options[0]), indicator(options[1]));
}
