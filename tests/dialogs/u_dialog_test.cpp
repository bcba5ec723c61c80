/*
 * Runs cDialog in real modal loops and checks its buttons, its result, the walk that stores its
 * controls' values, and the undo on cancel. Execute blocks, so a test first queues an action on
 * cModalDriver; it runs while the dialog is open, copies what it sees into locals and closes the
 * dialog, and the checks follow. Controls are bound to a local variable or a KelvoRc key:
 * AcceptItems stores into the variables, cancelling puts the initial values back, and RefreshItems
 * shows the variables again. The last tests couple the dialog to running scripts.
 */
#include "commands/scriptreader.h"
#include "cstools.h"
#include "dialog_driver.h"
#include "dialogs/u_dialog.h"
#include "editor/basewindow.h"
#include "editor/currentwindow.h"
#include "kelvorc.h"
#include "message_answers.h"
#include "qt_print.h"
#include "scoped_setting.h"
#include "std_streams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

TEST(DialogBase, ButtonsFollowTheFlags)
{
  // DialogNoButtons gives the same result as DialogNoCancel and DialogNoOk together, while
  // DialogModeless drops modality as well as both buttons. The button box exists only if one of
  // the two buttons does, so GetButtonBox may return null.
  const struct {
    int flags;
    bool modal, ok, cancel;
  } cases[] = {
      {0, true, true, true},
      {cDialog::DialogNoCancel, true, true, false},
      {cDialog::DialogNoOk, true, false, true},
      {cDialog::DialogNoCancel | cDialog::DialogNoOk, true, false, false},
      {cDialog::DialogNoButtons, true, false, false},
      {cDialog::DialogModeless, false, false, false},
  };
  for (const auto& c : cases) {
    cDialog dialog(nullptr, QStringLiteral("Title"), c.flags, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Title"));
    EXPECT_EQ(dialog.isModal(), c.modal) << c.flags;
    EXPECT_EQ(dialog.GetOkButton() != nullptr, c.ok) << c.flags;
    EXPECT_EQ(dialog.GetCancelButton() != nullptr, c.cancel) << c.flags;
    EXPECT_EQ(dialog.GetButtonBox() != nullptr, c.ok || c.cancel) << c.flags;
    EXPECT_NE(dialog.GetContentLayout(), nullptr);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dialog.objectName().isEmpty());
    if (c.ok) {
      EXPECT_TRUE(dialog.GetOkButton()->isDefault());
    }
  }
  // With false as last argument the dialog gets no layout at all and GetContentLayout returns
  // null; code that adds controls to the content area needs true.
  cDialog bare(nullptr, QStringLiteral("Bare"), cDialog::DialogNoButtons, false);
  EXPECT_EQ(bare.GetContentLayout(), nullptr);
  EXPECT_EQ(bare.layout(), nullptr);
}

TEST(DialogBase, AddedButtonsJoinTheButtonBox)
{
  cDialog dialog(nullptr, QStringLiteral("Title"), cDialog::DialogNoButtons, true);
  EXPECT_EQ(dialog.GetButtonBox(), nullptr);
  // The first added button creates the box, and the second goes into the same one, hence the count
  // of 2.
  QPushButton* extra = dialog.AddButton(QStringLiteral("&Extra"), QDialogButtonBox::ActionRole);
  ASSERT_NE(dialog.GetButtonBox(), nullptr);
  EXPECT_EQ(extra->text(), QStringLiteral("&Extra"));
  EXPECT_EQ(dialog.GetButtonBox()->buttonRole(extra), QDialogButtonBox::ActionRole);
  QPushButton* second = dialog.AddButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
  EXPECT_EQ(dialog.GetButtonBox()->buttons().size(), 2);
  EXPECT_EQ(dialog.GetButtonBox()->buttonRole(second), QDialogButtonBox::HelpRole);
}

TEST(DialogBase, ExecuteTellsAcceptedFromCancelled)
{
  const struct {
    const char* how;
    // Closing the window counts as cancelling, and calling the Ok slot as pressing OK; Execute
    // returns true for acceptance only.
    std::function<void(cDialog*)> close;
    bool accepted;
  } cases[] = {
      {"OK button", [](cDialog* d) { d->GetOkButton()->click(); }, true},
      {"Cancel button", [](cDialog* d) { d->GetCancelButton()->click(); }, false},
      {"window closed", [](cDialog* d) { d->close(); }, false},
      {"Ok slot", [](cDialog* d) { d->Ok(); }, true},
  };
  for (const auto& c : cases) {
    cDialog dialog(nullptr, QStringLiteral("Run"), 0, true);
    dialog.GetContentLayout()->addWidget(new QLabel(QStringLiteral("content"), &dialog));
    cModalDriver driver;
    bool sawDialog = false;
    driver.Queue([&](QWidget* modal) {
      sawDialog = modal == &dialog;
      c.close(&dialog);
    });
    EXPECT_EQ(dialog.Execute(), c.accepted) << c.how;
    EXPECT_TRUE(sawDialog) << c.how;
    EXPECT_EQ(driver.TimedOut(), 0);
  }
}

TEST(DialogBase, ExecuteAtAPositionAndWithoutTheBusyCursor)
{
  cDialog dialog(nullptr, QStringLiteral("Placed"), 0, true);
  cModalDriver driver;
  QPoint shownAt;
  bool overrideWhileOpen = true;
  driver.Queue([&](QWidget*) {
    shownAt = dialog.pos();
    overrideWhileOpen = QGuiApplication::overrideCursor() != nullptr;
    dialog.reject();
  });
  {
    // The wait cursor must give way while the dialog is open and come back when it closes. The
    // inner block ends the life of busy, after which no override cursor may be left.
    cBusyCursor busy(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(dialog.Execute(QPoint(40, 50)));
    // The wait cursor comes back once the dialog is gone.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(shownAt, QPoint(40, 50));
  EXPECT_FALSE(overrideWhileOpen);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace DialogBaseTest {
// A dialog with its controls in the order given, all directly in the content area.
struct Form {
  // Flags of 0 give OK and Cancel, and true gives the content layout that Add relies on.
  cDialog dialog{nullptr, QStringLiteral("Form"), 0, true};
  // The layout puts the control under the dialog, which then deletes it, so the returned pointer
  // is good only while the form lives.
  template <typename T>
  T* Add(T* control)
  {
    dialog.GetContentLayout()->addWidget(control);
    return control;
  }
};
}  // namespace DialogBaseTest

using namespace DialogBaseTest;

TEST(DialogBase, OptionalButtonTextAndStandardButtons)
{
  cDialog dialog(nullptr, QStringLiteral("Buttons"), 0, true);
  const QString original = dialog.GetOkButton()->text();
  dialog.SetOptionalButtonText(QStringLiteral("&Run"));
  EXPECT_EQ(dialog.GetOkButton()->text(), QStringLiteral("&Run"));
  // A null text brings back the text the button had before the first change. On a dialog without
  // an OK button the call creates none.
  dialog.SetOptionalButtonText(QString());
  EXPECT_EQ(dialog.GetOkButton()->text(), original);
  QPushButton* help = dialog.AddStandardButton(QDialogButtonBox::Help);
  EXPECT_EQ(dialog.GetButtonBox()->standardButton(help), QDialogButtonBox::Help);
  cDialog noOk(nullptr, QStringLiteral("No OK"), cDialog::DialogNoOk, true);
  noOk.SetOptionalButtonText(QStringLiteral("&Run"));
  EXPECT_EQ(noOk.GetOkButton(), nullptr);
}

TEST(DialogBase, ANamedDialogStoresItsSizeEvenWhenCancelled)
{
  cScopedSetting saved("Dialog.Test.Cancelled.Size", nullptr);
  {
    cDialog dialog(nullptr, QStringLiteral("Cancelled"), 0, true);
    // The name goes between "Dialog." and ".Size" to make the key, and the size is stored as width
    // and height with a blank between: 420 310.
    dialog.SetDialogName(QStringLiteral("Test.Cancelled"), QSize(420, 310));
    cModalDriver driver;
    driver.Queue([&](QWidget*) { dialog.GetCancelButton()->click(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(driver.Handled(), 1);
  }
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Dialog.Test.Cancelled.Size")), QStringLiteral("420 310"));
}

TEST(DialogBase, TheFocusedLineEditHasItsTextSelectedWhenTheDialogOpens)
{
  Form form;
  auto* first = form.Add(new QLineEdit(QStringLiteral("first")));
  auto* second = form.Add(new QLineEdit(QStringLiteral("second")));
  // A hidden widget can't take the focus yet; Qt notes it as the dialog's focus widget and gives
  // it the focus once the window is shown.
  second->setFocus();
  cModalDriver driver;
  QString selected;
  driver.Queue([&](QWidget*) {
    selected = second->selectedText();
    form.dialog.reject();
  });
  form.dialog.Execute();
  EXPECT_EQ(selected, QStringLiteral("second"));
  EXPECT_FALSE(first->hasSelectedText());
}

TEST(DialogWalk, TwoBadFieldsInOneLayoutGiveOneMessageAndTheFirstGetsTheFocus)
{
  Form form;
  int a = 5, b = 6;
  auto* first = form.Add(new cIntEdit(&a, 1, 100));
  auto* second = form.Add(new cIntEdit(&b, 1, 100));
  auto* plain = form.Add(new QLineEdit);
  // 0 lies below and 500 above the range 1..100, so both fields are bad. The walk reports only the
  // first in the layout, and neither a nor b changes.
  first->setText(QStringLiteral("0"));
  second->setText(QStringLiteral("500"));
  cMessageAnswers answers;
  cModalDriver driver;
  QWidget* focusAtOnce = nullptr;
  QWidget* focusLater = nullptr;
  bool openAfterOk = false;
  driver.Queue([&](QWidget*) {
    // The focus starts on a third field to make its move visible: it is still there right after
    // the refusal and on the first bad field 200 ms later. The dialog moves the focus from a
    // timer, so reading it at once would miss the move.
    plain->setFocus();
    form.dialog.GetOkButton()->click();
    openAfterOk = form.dialog.isVisible();
    focusAtOnce = form.dialog.focusWidget();
    // With the dialog as context object the timer is dropped if the dialog dies first. The lambda
    // also closes the dialog, which the refused OK left open.
    QTimer::singleShot(200, &form.dialog, [&]() {
      focusLater = form.dialog.focusWidget();
      form.dialog.reject();
    });
  });
  EXPECT_FALSE(form.dialog.Execute());
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("'0' is not in the valid\nrange '1..100'")});
  EXPECT_EQ(focusAtOnce, plain);
  EXPECT_EQ(focusLater, first);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 6);
}

TEST(DialogWalk, AfterARefusalOnlyOtherContainersAndSpinBoxesStoreTheirValues)
{
  cDialog dialog(nullptr, QStringLiteral("Walk"), 0, true);
  auto* firstBox = new QGroupBox(QStringLiteral("First"));
  auto* firstLayout = new QVBoxLayout(firstBox);
  auto* laterBox = new QGroupBox(QStringLiteral("Later"));
  auto* laterLayout = new QVBoxLayout(laterBox);
  dialog.GetContentLayout()->addWidget(firstBox);
  dialog.GetContentLayout()->addWidget(laterBox);
  int number = 5, spinValue = 1;
  bool sameParent = false, otherParent = false;
  auto* bad = new cIntEdit(&number, 1, 100);
  auto* skipped = new cCheckBox(&sameParent, QStringLiteral("same parent"));
  auto* spin = new cSpinBox(&spinValue, 0, 10, 1);
  auto* stored = new cCheckBox(&otherParent, QStringLiteral("later box"));
  firstLayout->addWidget(bad);
  firstLayout->addWidget(skipped);
  firstLayout->addWidget(spin);
  laterLayout->addWidget(stored);
  // The widgets change without telling, so that only the walk can store them.
  for (QWidget* control : std::initializer_list<QWidget*>{skipped, spin, stored}) {
    // The blocker lasts for one pass only. The else branch means the spin box, the one control
    // here that isn't a QCheckBox.
    const QSignalBlocker blocker(control);
    if (auto* box = qobject_cast<QCheckBox*>(control))
      box->setChecked(true);
    else
      spin->setValue(7);
  }
  bad->setText(QStringLiteral("-"));
  cMessageAnswers answers;
  // The refused field ends the storing for check boxes under its own parent, so sameParent stays
  // false. The spin box under that parent still stores 7, and the check box in the later group box
  // stores true.
  EXPECT_FALSE(dialog.AcceptItems(true));
  EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("'-' is not a valid number")});
  EXPECT_EQ(number, 5);
  EXPECT_FALSE(sameParent);
  EXPECT_EQ(spinValue, 7);
  EXPECT_TRUE(otherParent);
  // Without report nothing is shown, and the result is the same.
  answers.Clear();
  EXPECT_FALSE(dialog.AcceptItems(false));
  EXPECT_TRUE(answers.Texts().isEmpty());
  bad->setText(QStringLiteral("42"));
  EXPECT_TRUE(dialog.AcceptItems(true));
  EXPECT_EQ(number, 42);
  EXPECT_TRUE(sameParent);
}

TEST(DialogWalk, ADialogClosedRightAfterARefusalLeavesNoFocusTimerBehind)
{
  cMessageAnswers answers;
  int number = 5;
  // Made with new so that it can be deleted between the refusal, which starts the focus timer, and
  // the moment the timer would fire.
  auto* dialog = new cDialog(nullptr, QStringLiteral("Gone"), 0, true);
  auto* field = new cIntEdit(&number, 1, 100);
  dialog->GetContentLayout()->addWidget(field);
  field->setText(QStringLiteral("0"));
  EXPECT_FALSE(dialog->AcceptItems(true));
  delete dialog;
  QElapsedTimer waited;
  waited.start();
  // Events run for 200 ms to give a leftover timer the chance to fire on the deleted field. The
  // single message is the one from AcceptItems.
  while (waited.elapsed() < 200)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(answers.Messages().size(), 1);
}

TEST(DialogCancel, PutsTheInitialValuesBackAndTellsTheirObservers)
{
  cScopedSetting key("Test.Dialog.Check", nullptr);
  bool flag = false;
  int spinValue = 3;
  QList<bool> told;
  cDialog dialog(nullptr, QStringLiteral("Cancel"), 0, true);
  auto* box = new cCheckBox(&flag, QStringLiteral("flag"));
  auto* setting = new cCheckBox(QStringLiteral("Test.Dialog.Check"), false, QStringLiteral("setting"));
  auto* spin = new cSpinBox(&spinValue, 0, 10, 1);
  for (QWidget* control : std::initializer_list<QWidget*>{box, setting, spin})
    dialog.GetContentLayout()->addWidget(control);
  // The click must report true and Cancel must report false, so an observer that followed the
  // first change also learns of the undo. Other reports in between are allowed.
  QObject::connect(box, &cCheckBox::ValueChanged, [&](bool value) { told << value; });
  // A missing key takes the default at once.
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Test.Dialog.Check")), QStringLiteral("0"));
  cModalDriver driver;
  QString keyWhileOpen;
  driver.Queue([&](QWidget*) {
    box->click();
    setting->click();
    spin->setValue(8);
    keyWhileOpen = KelvoRc.GetString(QStringLiteral("Test.Dialog.Check"));
    dialog.GetCancelButton()->click();
  });
  EXPECT_FALSE(dialog.Execute());
  // Written through while open, put back by Cancel.
  EXPECT_EQ(keyWhileOpen, QStringLiteral("1"));
  ASSERT_FALSE(told.isEmpty());
  EXPECT_TRUE(told.first());
  EXPECT_FALSE(told.last());
  EXPECT_FALSE(flag);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(KelvoRc.GetString(QStringLiteral("Test.Dialog.Check")), QStringLiteral("0"));
  EXPECT_EQ(spinValue, 3);
}

TEST(DialogCancel, RefreshShowsTheVariablesWithoutTellingAnyone)
{
  cScopedSetting key("Test.Dialog.Refresh", "1");
  bool flag = false;
  int index = 0;
  QString name = QStringLiteral("old");
  // The null pointer ends the item list, so the combo has entries 0 to 2 and index 2 means c.
  const char* const items[] = {"a", "b", "c", nullptr};
  cDialog dialog(nullptr, QStringLiteral("Refresh"), 0, true);
  auto* box = new cCheckBox(&flag, QStringLiteral("flag"));
  auto* setting = new cCheckBox(QStringLiteral("Test.Dialog.Refresh"), false, QStringLiteral("setting"));
  auto* combo = new cComboBox(&index, items);
  auto* edit = new cStringEdit(&name);
  for (QWidget* control : std::initializer_list<QWidget*>{box, setting, combo, edit})
    dialog.GetContentLayout()->addWidget(control);
  int told = 0;
  QObject::connect(box, &cCheckBox::ValueChanged, [&]() { ++told; });
  QObject::connect(setting, &cCheckBox::ValueChanged, [&]() { ++told; });
  QObject::connect(combo, &cComboBox::ValueChanged, [&]() { ++told; });
  QObject::connect(edit, &cStringEdit::ValueChanged, [&]() { ++told; });
  // The variables and the key change behind the dialog's back; RefreshItems must carry the
  // variables into the controls without emitting ValueChanged, so told stays at 0.
  flag = true;
  index = 2;
  name = QStringLiteral("new");
  KelvoRc.Set(QStringLiteral("Test.Dialog.Refresh"), QStringLiteral("0"));
  dialog.RefreshItems();
  EXPECT_EQ(told, 0);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(edit->text(), QStringLiteral("new"));
  // A settings-bound box shows the value it started with.
  EXPECT_TRUE(setting->isChecked());
}

namespace DialogCancelTest {
// The window of the running activity, counting the scripts it was told to stop.
struct tScriptWindow : cBaseWindow {
  tScriptWindow() : cBaseWindow(wkBoard, QIcon(), 0) {}
  void AbortScript() override { ++aborted; }
  int aborted = 0;
};
}  // namespace DialogCancelTest

using DialogCancelTest::tScriptWindow;

TEST(DialogCancel, CancellingADialogThatARunningScriptOpenedStopsTheScript)
{
  tScriptWindow window;
  // Makes window the one whose AbortScript the dialog calls. It is declared after window and so
  // ends before it.
  ActivityWindowScope current(&window);
  const struct {
    const char* what;
    bool script;
    bool accept;
    int aborted;
  } cases[] = {
      {"cancelled while a script runs", true, false, 1},
      {"accepted while a script runs", true, true, 0},
      {"cancelled without a script", false, false, 0},
  };
  for (const auto& c : cases) {
    window.aborted = 0;
    // A script reader inside another counts as running.
    std::unique_ptr<cScriptReader> outer, inner;
    if (c.script) {
      outer.reset(new cScriptReader(QStringLiteral("outer.scr")));
      inner.reset(new cScriptReader(QStringLiteral("inner.scr")));
    }
    // Guards the setup: without a running script the first case would prove nothing. The readers
    // end with each pass, the inner one first.
    ASSERT_EQ(IsScriptRunning(), c.script);
    cDialog dialog(nullptr, QStringLiteral("Scripted"), 0, true);
    cModalDriver driver;
    driver.Queue([&](QWidget*) { c.accept ? dialog.Ok() : dialog.reject(); });
    EXPECT_EQ(dialog.Execute(), c.accept) << c.what;
    EXPECT_EQ(window.aborted, c.aborted) << c.what;
  }
}

// Where nobody sees the windows a modal dialog would wait for ever: it is rejected at
// once, says so on standard error, and stops no script, so that the commands that wait
// go on after the caller's refusal.
TEST(DialogCancel, WhereNobodyCanSeeItADialogIsRejectedAtOnce)
{
  tScriptWindow window;
  ActivityWindowScope current(&window);
  cScriptReader outer(QStringLiteral("outer.scr"));
  cScriptReader inner(QStringLiteral("inner.scr"));
  ASSERT_TRUE(IsScriptRunning());
  cDialog dialog(nullptr, QStringLiteral("Package Variant"), 0, true);
  // Shown, the dialog would be accepted.
  cModalDriver driver;
  // This would accept the dialog if it were ever shown, so the rejection and a Handled of 0 both
  // show that no modal window came up.
  driver.Queue([&](QWidget*) { dialog.Ok(); });
  cStderrCapture errors;
  // The switch outlives the dialog, so it has to be turned off before the test ends, or dialogs of
  // later tests would be rejected too.
  SetUnattendedRun(true);
  const bool accepted = dialog.Execute();
  // Calling exec without Execute must take the same way out; the two calls write the message once
  // each, hence repeated(2) below.
  const int direct = dialog.exec();
  SetUnattendedRun(false);
  EXPECT_FALSE(accepted);
  EXPECT_EQ(direct, int(QDialog::Rejected));
  EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(window.aborted, 0) << "the script goes on";
  EXPECT_EQ(driver.Handled(), 0);
  EXPECT_EQ(errors.Text(), QByteArray("\nDialog 'Package Variant' rejected: no window can be shown.\n").repeated(2));
}
