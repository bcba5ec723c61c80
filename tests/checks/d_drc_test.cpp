// The design rules dialog: its buttons by opener, the modified mark, accepting the
// fields with the plausibility question, applying to the board in one undo step,
// loading and saving rule files, the bound fields, and the parameter drawings that
// follow the focus.
#include "checks/d_drc.h"
#include "checks/designrules.h"
#include "dialogs/filedialog.h"
#include "model/o_board.h"

#include "../model/undoable_drawing.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "qt_print.h"
#include "screenshot.h"
#include "application_sheet.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace DesignRulesDialogTest {

// Rule lengths are integers with 8128 units to the mil, so the 6 mil that a fresh board holds for
// mdWireWire is 48768.
constexpr int Mil = 8128;

// A plain coloured square as a parameter drawing.
struct tPicture {
  // The image is encoded into bytes first, and picture then points into that array, so bytes must
  // not change afterwards.
  explicit tPicture(Qt::GlobalColor colour)
  {
    QImage image(202, 202, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // This is a bare pointer and a length, with no ownership; the object has to outlive the fields
    // and pages that are given its picture.
    picture = {bytes.size(), reinterpret_cast<const unsigned char*>(bytes.constData())};
  }
  QByteArray bytes;
  // Tests recognise a drawing by the address of this member, not by its contents.
  RulePicture picture;
};

// Mnemonic marks are stripped and the texts sorted, so a comparison depends neither on shortcut
// letters nor on the order of the buttons in the box. The removal works on a copy of the text; the
// button keeps its own.
QStringList ButtonTexts(const cDialog& dialog)
{
  QStringList texts;
  for (QAbstractButton* button : dialog.GetButtonBox()->buttons())
    texts << button->text().remove(QLatin1Char('&'));
  texts.sort();
  return texts;
}

// Searches all descendants of the dialog and takes the first push button whose text matches
// without its mnemonic mark. The result is null when there is none, so a caller has to check it
// before use.
QPushButton* FindButton(QWidget* dialog, const QString& text)
{
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text().remove(QLatin1Char('&')) == text)
      return button;
  return nullptr;
}

// A page of its own with fields the test adds, laid out in one column.
struct tTestPage {
  // The grid is built from the page's content widget, which works because page is declared before
  // grid and members are initialised in that order.
  tTestPage(cDesignRulesDialog& dialog, const QString& title)
      : page(new cDesignRulesPage(dialog.GetTabWidget(), title, true, false)),
        grid(new QGridLayout(page->GetContentWidget()))
  {
  }
  template <class Field>
  Field* Add(Field* field)
  {
    // An empty grid layout already reports one row, so the first field lands in row 1, the next in
    // row 2, and so on. Adding a field also makes the content widget its parent, which is why
    // tests can create fields without one.
    grid->addWidget(field, grid->rowCount(), 0);
    return field;
  }
  cDesignRulesPage* page;
  QGridLayout* grid;
};

// A board in a window, its rules' working copy, and the answers to questions and file
// dialogs.
class DesignRulesDialog : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    // Stands in for the real file dialog: it records what was asked for and returns fileAnswer at
    // once. It captures the fixture, so it must be taken out again before the fixture is
    // destroyed.
    previousHook = SetFileDialogHook([this](const QString& caption, const QString&, const QString& pattern) {
      fileCaptions << caption;
      filePatterns << pattern;
      return fileAnswer;
    });
  }
  void TearDown() override { SetFileDialogHook(previousHook); }
  QString Path(const QString& name) const { return folder.filePath(name); }
  // These are the rules stored in the board itself, as opposed to the working copy in rules that
  // the dialog edits.
  cDesignRules& BoardRules() { return *board.drawing.GetDesignRules(); }

  // Must be declared before rules, which is copied from this board's drawing.
  TestObjects::tUndoableDrawing board{new oBoard()};
  cDesignRules rules{*board.drawing.GetDesignRules()};
  QTemporaryDir folder;
  FileDialogContextHandler contexts;
  cFileDialogHook previousHook;
  // While this is empty the hook answers like a user who cancels the file dialog.
  QString fileAnswer;
  QStringList fileCaptions;
  QStringList filePatterns;
};

}  // namespace DesignRulesDialogTest

using namespace DesignRulesDialogTest;

TEST_F(DesignRulesDialog, TheButtonsAndTheTitleFollowTheOpener)
{
  {
    // The last argument selects the opener: true gives the DRC title with Check and Select, false
    // the Design Rules title with OK.
    cDesignRulesDialog dialog(nullptr, &rules, &board.window, true);
    EXPECT_EQ(ButtonTexts(dialog), QStringList({"Apply", "Cancel", "Check", "Select"}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DRC (default)"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Dialog.DrcRules"));
    EXPECT_EQ(dialog.size(), QSize(768, 576));
    QPushButton* check = FindButton(&dialog, "Check");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isDefault());
    cModalDriver driver;
    QWidget* focused = nullptr;
    // Queued steps run inside the modal loop that Execute starts. The focus may arrive a little
    // after the dialog appears, hence the wait before it is read.
    driver.Queue([&](QWidget*) {
      ProcessEventsUntil([&] { return dialog.focusWidget() != nullptr; });
      focused = dialog.focusWidget();
      // Without this the modal loop would not end and Execute would not return.
      dialog.reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(focused, check);
  }
  {
    cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
    EXPECT_EQ(ButtonTexts(dialog), QStringList({"Apply", "Cancel", "OK"}));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (default)"));
  }
  // Opened through the function, as with and without an editor window.
  struct Case {
    // A null window means there is no board to apply to, and the Apply button is then expected to
    // be missing.
    cDrawWindow* window;
    // When set, the accepting button reads "Save as..." in place of OK.
    bool saveAs;
    QStringList buttons;
  } cases[] = {
      {&board.window, false, {"Apply", "Cancel", "OK"}},
      {nullptr, false, {"Cancel", "OK"}},
      {nullptr, true, {"Cancel", "Save as..."}},
  };
  for (const Case& c : cases) {
    cModalDriver driver;
    QStringList shown;
    QString title;
    driver.Queue([&](QWidget* modal) {
      auto* dialog = qobject_cast<cDesignRulesDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      // Texts and title are copied out while the dialog is up, because the function owns it and
      // the test has no pointer to it after the call.
      shown = ButtonTexts(*dialog);
      title = dialog->windowTitle();
      dialog->reject();
    });
    EXPECT_FALSE(ShowDesignRulesDialog(nullptr, rules, c.window, c.saveAs));
    EXPECT_EQ(shown, c.buttons) << c.saveAs;
    EXPECT_EQ(title, QStringLiteral("Design Rules (default)"));
  }
}

// The mark is the " *" at the end of the rules' name, which the window title repeats. It results
// from comparing the rules with a reference, not from noting that something was once edited.
TEST_F(DesignRulesDialog, TheMarkFollowsTheDifferenceFromTheRulesTheDialogStartedWith)
{
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  tTestPage page(dialog, "Test");
  // The field is bound to the address of the rule, so accepting the dialog writes straight into
  // rules. The null is the parameter drawing, which this test does not need, and the last two
  // numbers are the permitted range.
  auto* field = page.Add(new cDesignRulesUnitVal(&rules.mdWireWire, nullptr, 0, 2147483647));
  ASSERT_EQ(rules.mdWireWire, 6 * Mil);
  field->setText(QStringLiteral("7mil"));
  ClickButton(&dialog, "Apply");
  EXPECT_EQ(rules.mdWireWire, 7 * Mil);
  EXPECT_EQ(rules.GetName(), QStringLiteral("default *"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (default *)"));
  // Typing the starting value again makes the rules equal to the reference, so the mark has to
  // disappear.
  field->setText(QStringLiteral("6mil"));
  ClickButton(&dialog, "Apply");
  EXPECT_EQ(rules.GetName(), QStringLiteral("default"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (default)"));
  // A description edited elsewhere counts as a change as well.
  rules.SetDescription(QStringLiteral("other"));
  // No field was touched here; accepting compares the whole rule set, description included.
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_EQ(rules.GetName(), QStringLiteral("default *"));

  // Rules that come marked keep the mark, changed or not.
  cDesignRules marked(rules);
  marked.SetName(QStringLiteral("x *"));
  cDesignRulesDialog again(nullptr, &marked, &board.window, true);
  EXPECT_EQ(again.windowTitle(), QStringLiteral("DRC (x *)"));
  EXPECT_TRUE(again.AcceptItems(true));
  EXPECT_EQ(marked.GetName(), QStringLiteral("x *"));
}

// Apply carries the working copy over to the board. The undo step has to cover the name together
// with the values, or the mark would survive an undo.
TEST_F(DesignRulesDialog, ApplyChangesTheBoardInOneUndoStep)
{
  cUndoHandler& log = board.window.GetUndoHandler();
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  tTestPage page(dialog, "Test");
  auto* field = page.Add(new cDesignRulesUnitVal(&rules.mdWireWire, nullptr, 0, 2147483647));
  // The number is copied now because the reference returned by BoardRules shows later changes too.
  const int original = BoardRules().mdWireWire;
  // Without a change the step opened around the rules records nothing.
  ClickButton(&dialog, "Apply");
  EXPECT_EQ(log.GetStepCount(), 0);
  field->setText(QStringLiteral("12mil"));
  ClickButton(&dialog, "Apply");
  ASSERT_EQ(log.GetStepCount(), 1);
  // The step's text has parts separated by tabs, and the title is the second one, at index 1.
  EXPECT_EQ(log.GetStep(0)->text.section(QLatin1Char('\t'), 1, 1), QStringLiteral("Design Rules"));
  EXPECT_EQ(BoardRules().mdWireWire, 12 * Mil);
  EXPECT_EQ(BoardRules().GetName(), QStringLiteral("default *"));
  board.Undo();
  EXPECT_EQ(BoardRules().mdWireWire, original);
  EXPECT_EQ(BoardRules().GetName(), QStringLiteral("default"));
}

TEST_F(DesignRulesDialog, ARefusedFieldOrADoubtfulSettingKeepsTheDialogOpen)
{
  cMessageAnswers answers;
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, true);
  tTestPage page(dialog, "Test");
  auto* field = page.Add(new cDesignRulesUnitVal(&rules.mdWireWire, nullptr, 0, 2147483647));
  const int original = rules.mdWireWire;
  cModalDriver driver;
  bool openAfterRefusedCheck = false;
  bool openAfterRefusedSelect = false;
  bool openAfterNo = false;
  QString plausibility;
  // All of these clicks happen within a single Execute, so the dialog must survive three refusals
  // before the last Check closes it.
  driver.Queue([&](QWidget*) {
    field->setText(QStringLiteral("-1"));
    ClickButton(&dialog, "Check");
    openAfterRefusedCheck = dialog.isVisible();
    ClickButton(&dialog, "Select");
    openAfterRefusedSelect = dialog.isVisible();
    // Zero passes the field but makes the plausibility check ask.
    field->setText(QStringLiteral("0"));
    // The answer has to be queued before the click, since the question is asked and answered while
    // the click is being handled.
    answers.Answer(mbNo);
    ClickButton(&dialog, "Check");
    openAfterNo = dialog.isVisible();
    // Texts 0 and 1 are the range messages from the refused Check and Select, so the plausibility
    // question is the third, at index 2.
    plausibility = answers.Texts().value(2);
    answers.Answer(mbYes);
    ClickButton(&dialog, "Check");
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_TRUE(openAfterRefusedCheck);
  EXPECT_TRUE(openAfterRefusedSelect);
  EXPECT_TRUE(openAfterNo);
  // Guards the indexing below, which would run past the end if no message had been shown.
  ASSERT_GE(answers.Texts().size(), 2);
  EXPECT_TRUE(answers.Texts()[0].startsWith(QStringLiteral("'-1' is not in the valid\nrange '0..")))
      << answers.Texts()[0].toStdString();
  EXPECT_EQ(answers.Messages()[0].flags & (mbOk | mbCancel), mbOk | mbCancel);
  EXPECT_TRUE(plausibility.contains(QStringLiteral("Use these settings anyway?"))) << plausibility.toStdString();
  EXPECT_EQ(rules.mdWireWire, 0);
  // Shows that the 0 in the rules was really stored by the dialog and was not there from the
  // start.
  EXPECT_NE(original, 0);
  // The refused Select is remembered: the Check that closed the dialog selects.
  EXPECT_TRUE(dialog.IsSelectRequested());
  EXPECT_EQ(rules.GetName(), QStringLiteral("default *"));
}

// A refused value is never written to the rules. What happens to the typed text depends on the
// answer to the message: OK leaves it in the field, Cancel brings back the last valid value.
TEST_F(DesignRulesDialog, ARefusedValueLosesNothingAndCancelShowsTheLastOne)
{
  cMessageAnswers answers;
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  tTestPage page(dialog, "Test");
  auto* field = page.Add(new cDesignRulesUnitVal(&rules.mdWireWire, nullptr, 0, 2147483647));
  const int original = rules.mdWireWire;
  const QString shown = field->text();
  field->setText(QStringLiteral("-1"));
  EXPECT_FALSE(dialog.AcceptItems(true));
  EXPECT_EQ(rules.mdWireWire, original);
  EXPECT_EQ(field->text(), QStringLiteral("-1")) << "OK keeps the typed text for correction";
  // Applies to the next message, the one raised because "-1" is still in the field.
  answers.Answer(mbCancel);
  EXPECT_FALSE(dialog.AcceptItems(true));
  EXPECT_EQ(field->text(), shown);
  EXPECT_EQ(rules.mdWireWire, original);
  EXPECT_EQ(rules.GetName(), QStringLiteral("default"));
  field->setText(QStringLiteral("abc"));
  EXPECT_FALSE(dialog.AcceptItems(true));
  // The two refusals of "-1" took indexes 0 and 1, so this message is at index 2 and the next one
  // at 3.
  EXPECT_EQ(answers.Texts().value(2), QStringLiteral("'abc' is not a valid unit'"));
  field->setText(QStringLiteral("1.2.3mm"));
  EXPECT_FALSE(dialog.AcceptItems(true));
  EXPECT_EQ(answers.Texts().value(3), QStringLiteral("'1.2.3mm' is not a valid number"));
}

TEST_F(DesignRulesDialog, CancelPutsTheStartingValuesBack)
{
  cModalDriver driver;
  // Queued before the dialog exists; the step finds the Cancel button through the modal widget it
  // receives.
  driver.Queue([&](QWidget* modal) {
    modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  const int original = rules.mdWireWire;
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  tTestPage page(dialog, "Test");
  auto* field = page.Add(new cDesignRulesUnitVal(&rules.mdWireWire, nullptr, 0, 2147483647));
  field->SetValue(original + 1);
  // Writes the changed value into rules without going through the dialog's accepting, so Cancel
  // has something real to take back.
  field->StoreValue();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(rules.mdWireWire, original);
}

TEST_F(DesignRulesDialog, LoadReplacesOrMergesAndSaveNamesTheRulesAfterTheFile)
{
  cMessageAnswers answers;
  {
    // The inner block closes the file before it is loaded, so the text is on disk by then.
    QFile partial(Path("fab.dru"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // Only two rules are given, so the rest show the difference between merging into the present
    // rules and replacing them.
    partial.write("mdWireWire = 2mil\nmdPadPad = 3mil\n");
  }
  const cDesignRules defaults;

  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  tTestPage page(dialog, "Test");
  auto* wireWire = page.Add(new cDesignRulesUnitVal(&rules.mdWireWire, nullptr, 0, 2147483647));
  auto* viaVia = page.Add(new cDesignRulesUnitVal(&rules.mdViaVia, nullptr, 0, 2147483647));

  // A cancelled file dialog changes nothing.
  dialog.Load();
  EXPECT_EQ(fileCaptions, QStringList{"Load"});
  EXPECT_EQ(rules.mdWireWire, defaults.mdWireWire);

  // Merging: what the file holds wins, the rest stays, and the old name gets one mark.
  viaVia->setText(QStringLiteral("3mil"));
  // The mark that follows proves that 3 mil differs from the starting mdViaVia, so the later
  // checks can tell a kept value from a default one.
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_EQ(rules.GetName(), QStringLiteral("default *"));
  dialog.CheckMergeFlag(Qt::Checked);
  EXPECT_TRUE(dialog.IsMerging());
  fileAnswer = Path("fab.dru");
  dialog.Load();
  EXPECT_EQ(rules.GetName(), QStringLiteral("default *"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (default *)"));
  EXPECT_EQ(rules.mdWireWire, 2 * 8128);
  EXPECT_EQ(wireWire->GetValue(), 2 * 8128) << "the fields show the loaded values";
  EXPECT_EQ(rules.mdViaVia, 3 * Mil);
  // A load also renews the reference. The merged rules therefore equal it, although their name
  // still carries the mark.
  EXPECT_FALSE(dialog.GetReferenceRules().Differs(rules));
  // Merging into unmarked rules marks them.
  rules.SetName(QStringLiteral("default"));
  dialog.Load();
  EXPECT_EQ(rules.GetName(), QStringLiteral("default *"));

  // Replacing: the name is the file's and unmarked.
  dialog.CheckMergeFlag(Qt::Unchecked);
  EXPECT_FALSE(dialog.IsMerging());
  // The file says nothing about mdViaVia, so replacing drops the 3 mil that merging had kept and
  // brings back the default.
  dialog.Load();
  EXPECT_EQ(rules.GetName(), QStringLiteral("fab"));
  EXPECT_EQ(rules.mdPadPad, 3 * 8128);
  EXPECT_EQ(rules.mdViaVia, defaults.mdViaVia);
  EXPECT_EQ(viaVia->GetValue(), defaults.mdViaVia);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (fab)"));

  // A file the reader refuses changes nothing.
  {
    QFile broken(Path("broken.dru"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The first line is valid and the second is not. If lines were applied as they are read,
    // mdWireWire would end up at 1 mil instead of staying at 2.
    broken.write("mdWireWire = 1mil\nnot a rule line\n");
  }
  fileAnswer = Path("broken.dru");
  // Empties the record so that the count below covers this load alone.
  answers.Clear();
  dialog.Load();
  EXPECT_EQ(rules.GetName(), QStringLiteral("fab"));
  EXPECT_EQ(rules.mdWireWire, 2 * 8128);
  EXPECT_EQ(answers.Texts().size(), 1);

  // Save proposes the name without its mark.
  wireWire->setText(QStringLiteral("5mil"));
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_EQ(rules.GetName(), QStringLiteral("fab *"));
  fileAnswer = Path("mine.dru");
  dialog.Save();
  // The proposed name reaches the hook as the pattern: "fab *" loses its mark and gets the
  // extension, giving "fab.dru".
  EXPECT_EQ(filePatterns.back(), QStringLiteral("fab.dru"));
  EXPECT_EQ(fileCaptions.back(), QStringLiteral("Save as"));
  EXPECT_EQ(rules.GetName(), QStringLiteral("mine"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (mine)"));
  cDesignRules written;
  // Reading the file into fresh rules checks what was written independently of the dialog's own
  // state.
  ASSERT_TRUE(written.ReadDruFile(Path("mine.dru")));
  EXPECT_EQ(written.mdWireWire, 5 * Mil);
  // Saved rules are the new reference: nothing to mark.
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_EQ(rules.GetName(), QStringLiteral("mine"));

  // A cancelled save keeps the marked name.
  wireWire->setText(QStringLiteral("4mil"));
  EXPECT_TRUE(dialog.AcceptItems(true));
  // From here the hook reports a cancelled dialog again.
  fileAnswer.clear();
  dialog.Save();
  EXPECT_EQ(rules.GetName(), QStringLiteral("mine *"));
  // A file that cannot be written as well.
  fileAnswer = Path("no folder/x.dru");
  dialog.Save();
  EXPECT_EQ(rules.GetName(), QStringLiteral("mine *"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Design Rules (mine *)"));
}

TEST_F(DesignRulesDialog, SaveProposesTheDefaultName)
{
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  rules.SetName(QStringLiteral("default *"));
  // Only the proposed name matters here, so the dialog is cancelled and no file is written.
  fileAnswer.clear();
  dialog.Save();
  EXPECT_EQ(filePatterns, QStringList{"default.dru"});
}

// The fields work without a dialog or page around them: each is bound to a plain variable that it
// reads when shown and writes when a value is accepted.
TEST(DesignRuleFields, PercentByteBitAndShape)
{
  cMessageAnswers answers;
  // Percent: the fraction times 100, typed back as percent.
  double fraction = 0.25;
  // The limits are fractions like the value, so the maximum of 1 appears as 100 in the range
  // message.
  cDesignRulesPercent percent(&fraction, nullptr, 0, 1);
  EXPECT_EQ(percent.text(), QStringLiteral("25"));
  // The selection makes the typed 30 replace the 25 instead of being added to it.
  percent.selectAll();
  TypeText(&percent, QStringLiteral("30"));
  PressKey(&percent, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(fraction, 0.3);
  percent.setText(QStringLiteral("120"));
  PressKey(&percent, Qt::Key_Return);
  EXPECT_EQ(answers.Texts().value(0), QStringLiteral("'120' is not in the valid\nrange '0..100'"));
  EXPECT_DOUBLE_EQ(fraction, 0.3);
  fraction = 0.5;
  percent.Refresh();
  EXPECT_EQ(percent.text(), QStringLiteral("50"));
  // Restore goes back to the value found at construction, 0.25, not to the 0.5 that Refresh picked
  // up.
  percent.Restore();
  EXPECT_DOUBLE_EQ(fraction, 0.25);

  // Byte: refused outside its range, keeping the value; limits are cut to bytes.
  answers.Clear();
  uint8_t elongation = 100;
  cDesignRulesUchar byte(&elongation, nullptr, 0, 200);
  EXPECT_EQ(byte.text(), QStringLiteral("100"));
  byte.setText(QStringLiteral("201"));
  PressKey(&byte, Qt::Key_Return);
  EXPECT_EQ(answers.Texts().value(0), QStringLiteral("'201' is not in the valid\nrange '0..200'"));
  EXPECT_EQ(elongation, 100);
  byte.setText(QStringLiteral("150"));
  PressKey(&byte, Qt::Key_Return);
  EXPECT_EQ(elongation, 150);
  elongation = 7;
  byte.Refresh();
  EXPECT_EQ(byte.text(), QStringLiteral("7"));
  // 306 does not fit into a byte: 306 - 256 leaves 50, which becomes the upper limit.
  cDesignRulesUchar cut(&elongation, nullptr, 0, 256 + 50);
  EXPECT_EQ(cut.Maximum(), 50);

  // Bits: only the box's bit changes.
  uint8_t flags = 13;
  cCheckBoxBit<unsigned char> two(&flags, 2, QStringLiteral("two"));
  cCheckBoxBit<unsigned char> sixteen(&flags, 16, QStringLiteral("sixteen"));
  cCheckBoxBit<unsigned char> four(&flags, 4, QStringLiteral("four"));
  EXPECT_FALSE(two.isChecked());
  EXPECT_FALSE(sixteen.isChecked());
  EXPECT_TRUE(four.isChecked());
  two.click();
  EXPECT_EQ(flags, 15);
  two.click();
  EXPECT_EQ(flags, 13);
  four.click();
  EXPECT_EQ(flags, 9);
  // 18 is 16 + 2, set behind the boxes' backs; they show it only after Refresh.
  flags = 18;
  two.Refresh();
  four.Refresh();
  sixteen.Refresh();
  EXPECT_TRUE(two.isChecked());
  EXPECT_FALSE(four.isChecked());
  EXPECT_TRUE(sixteen.isChecked());
  EXPECT_EQ(flags, 18) << "showing changes nothing";
  // Bit 4 was set when the box was made, so restoring adds it to 18 and gives 22. The bits of the
  // other boxes stay as they are now, not as they were at the start.
  four.Restore();
  EXPECT_EQ(flags, 22);

  // Shape: -1 is the first item.
  int shape = -1;
  // The item index is the shape value plus one: -1 selects item 0, and item 3 stores 2.
  cDesignRulesShapeComboBox combo(&shape, nullptr, QStringLiteral("as in library"));
  ASSERT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("as in library"));
  EXPECT_EQ(combo.itemText(1), QStringLiteral("square"));
  EXPECT_EQ(combo.itemText(2), QStringLiteral("round"));
  EXPECT_EQ(combo.itemText(3), QStringLiteral("octagon"));
  EXPECT_EQ(combo.currentIndex(), 0);
  combo.setCurrentIndex(3);
  EXPECT_EQ(shape, 2);
  shape = 0;
  combo.Refresh();
  EXPECT_EQ(combo.currentIndex(), 1);
  // 7 would need item 8, but there are only four, so the selection stays where it was.
  shape = 7;
  combo.Refresh();
  EXPECT_EQ(combo.currentIndex(), 1) << "an index beyond the items is ignored";
  combo.Restore();
  EXPECT_EQ(shape, -1);

  // A flag.
  bool on = false;
  cDesignRulesCheckBox flag(&on, nullptr, QStringLiteral("Check angle"));
  EXPECT_FALSE(flag.isChecked());
  flag.click();
  EXPECT_TRUE(on);
  on = false;
  flag.Refresh();
  EXPECT_FALSE(flag.isChecked());
}

TEST_F(DesignRulesDialog, TheFocusedFieldShowsItsDrawing)
{
  // Declared before the dialog, like bits below, because its fields hold pointers to them and they
  // must be destroyed after it.
  const tPicture red(Qt::red), green(Qt::green), blue(Qt::blue);
  uint8_t bits = 0;
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, false);
  tTestPage first(dialog, "First");
  auto* wire = first.Add(new cDesignRulesUnitVal(&rules.mdWireWire, &red.picture, 0, 2147483647));
  auto* pad = first.Add(new cDesignRulesUnitVal(&rules.mdPadPad, &green.picture, 0, 2147483647));
  auto* flag = first.Add(new cDesignRulesCheckBox(&rules.checkAngle, &blue.picture, QStringLiteral("Angle")));
  auto* bit = first.Add(new cCheckBoxBit<unsigned char>(&bits, 1, QStringLiteral("Bit")));
  // Boxes that a click does not focus by itself, as on some platforms.
  flag->setFocusPolicy(Qt::TabFocus);
  bit->setFocusPolicy(Qt::TabFocus);
  tTestPage second(dialog, "Second");
  auto* other = second.Add(new cDesignRulesUnitVal(&rules.mdViaVia, &red.picture, 0, 2147483647));
  QTabWidget* tabs = dialog.GetTabWidget();
  EXPECT_EQ(first.page->GetTabIndex(), tabs->indexOf(first.page));
  EXPECT_EQ(second.page->GetTabIndex(), tabs->indexOf(second.page));
  EXPECT_EQ(second.page->GetTabIndex(), first.page->GetTabIndex() + 1);
  EXPECT_EQ(first.page->GetTitle(), QStringLiteral("First"));
  EXPECT_EQ(first.page->GetPictureLabel()->size(), QSize(200, 200));

  // Sends press and release directly to the widget, so the click does not depend on the window
  // system or on the real pointer position.
  const auto press = [](QWidget* widget) {
    // On the box itself: the text and the space after it take no click.
    const QPoint centre(6, widget->height() / 2);
    QMouseEvent down(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    // The buttons argument describes the state after the event, so a release of the only pressed
    // button passes none.
    QMouseEvent up(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
  };
  cModalDriver driver;
  driver.Queue([&](QWidget*) {
    // Waits up to two seconds, because the page may follow the focus with a delay, and compares
    // addresses to tell the drawings apart.
    const auto shows = [&](const tPicture& picture) {
      return ProcessEventsUntil([&] { return first.page->GetCurrentPicture() == &picture.picture; }, 2000);
    };
    tabs->setCurrentWidget(first.page);
    wire->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(shows(red));
    ASSERT_FALSE(first.page->GetPictureLabel()->pixmap(Qt::ReturnByValue).isNull());
    // The drawing has a single colour, so its middle pixel identifies it however the label scales
    // it.
    EXPECT_EQ(first.page->GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage().pixelColor(100, 100), QColor(Qt::red));
    pad->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(shows(green));
    EXPECT_EQ(first.page->GetPictureLabel()->pixmap(Qt::ReturnByValue).toImage().pixelColor(100, 100), QColor(Qt::green));
    EXPECT_EQ(first.page->GetFocusedField(), pad);
    // Another tab and back: the field used last gets the focus again.
    tabs->setCurrentWidget(second.page);
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == other; }, 2000));
    EXPECT_EQ(second.page->GetFocusedField(), other);
    // Each page remembers its own field; focusing one on the second page must not have replaced
    // pad on the first.
    tabs->setCurrentWidget(first.page);
    EXPECT_TRUE(ProcessEventsUntil([&] { return QApplication::focusWidget() == pad; }, 2000));
    EXPECT_EQ(first.page->GetCurrentPicture(), &green.picture);
    // A pressed flag box takes the focus and shows its drawing; a bit box has none.
    press(flag);
    EXPECT_TRUE(shows(blue));
    EXPECT_TRUE(rules.checkAngle);
    press(bit);
    EXPECT_EQ(bits, 1);
    // Gives a delayed change of drawing the chance to happen before the test asserts that the blue
    // one is still there.
    QApplication::processEvents();
    EXPECT_EQ(first.page->GetCurrentPicture(), &blue.picture);
    EXPECT_EQ(first.page->GetFocusedField(), flag);
    dialog.reject();
  });
  dialog.Execute();
  // The checks above sit in the queued step, so without this the test could pass without running
  // them.
  EXPECT_EQ(driver.Handled(), 1);
  // A field on no page tells nobody.
  cDesignRulesUnitVal alone(1, &red.picture, 0, 10);
  EXPECT_FALSE(NotifyParameterFocus(&alone, &red.picture));
  EXPECT_TRUE(NotifyParameterFocus(wire, &red.picture));
  EXPECT_EQ(first.page->GetFocusedField(), wire);
}

// Under the program's style sheet the tab under the mouse keeps a readable label: light
// text on the darker ground of the hovered tab.
TEST_F(DesignRulesDialog, TheHoveredTabShowsItsLabel)
{
  // Has to come before the dialog so that the style sheet is in force when the tabs are laid out
  // and painted.
  tApplicationSheet sheet;
  cDesignRulesDialog dialog(nullptr, &rules, &board.window, true);
  dialog.show();
  QTabBar* bar = dialog.GetTabWidget()->tabBar();
  // The test hovers the tab at index 2, which needs at least three tabs.
  ASSERT_GT(bar->count(), 2);
  QApplication::processEvents();
  const QRect tab = bar->tabRect(2);
  const QImage before = bar->grab().toImage();
  QTest::mouseMove(bar, tab.center());
  // The hover event is also sent by hand, with an old position outside the bar, so the hover does
  // not rely on the platform reporting the mouse move.
  QHoverEvent hover(QEvent::HoverMove, tab.center(), QPoint(-1, -1));
  QApplication::sendEvent(bar, &hover);
  QApplication::processEvents();
  const QImage picture = bar->grab().toImage();
  SaveScreenshot(&dialog, QStringLiteral("drc_hovered_tab"));
  // If hovering changed nothing, the contrast check below would merely measure the normal tab.
  ASSERT_NE(picture, before) << "the tab shows its hover";
  // The label's pixels stand out from the tab's ground.
  const QRgb ground = picture.pixel(tab.left() + 4, tab.top() + 4);
  int standing = 0;
  // The lowest 4 rows and 6 columns at each side are left out, so lines along those edges are not
  // counted as label.
  for (int y = tab.top(); y <= tab.bottom() - 4; ++y)
    for (int x = tab.left() + 6; x <= tab.right() - 6; ++x)
      standing += std::abs(qGray(picture.pixel(x, y)) - qGray(ground)) > 60;
  // A few stray pixels are not enough; more than 20 have to stand out for the label to count as
  // readable.
  EXPECT_GT(standing, 20) << "ground " << qGray(ground);
}
