// The CLASS command's dialog: OK applies the classes and the pending moves in one undo
// step, Cancel applies nothing, and unnamed or repeated names keep the dialog open.
#include "command_window.h"
#include "UI/NetClass/netclassdialog.h"
#include "checks/designrules.h"
#include "commands/undo.h"
#include "dialog_driver.h"
#include "model/o_board.h"
#include "model/o_signal.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace ClassCommandTest {

using CommandTest::tDrawingWindow;

// Opens the CLASS dialog on a board and checks what reaches its design rules and signals after OK,
// Cancel or a refused OK. The fixture prepares class 1 "Power" with VCC in it and leaves GND in
// class 0. Each test queues an action for the modal dialog and then types the command, which
// returns when the dialog has closed. Edit makes the same set of changes for the OK and the Cancel
// test, so the two differ in the button pressed. The changes stay pending in the dialog until OK,
// and the undo log shows whether anything was recorded.
class ClassCommand : public ::testing::Test {
protected:
  ClassCommand()
  {
    // Set directly on the rules and not by a command, so the undo log is still empty when a test
    // starts.
    Rules().GetNetClass(1)->SetName(QStringLiteral("Power"));
    Rules().GetNetClass(1)->SetWidth(16000);
    power = AddSignal("VCC", 1);
    ground = AddSignal("GND", 0);
  }
  // The returned pointer is kept so that a test can read the signal's class after the dialog, an
  // undo or a redo.
  oSignal* AddSignal(const char* name, int netClass)
  {
    auto* signal = new oSignal();
    signal->SetName(QString::fromLatin1(name));
    signal->netClass = uint8_t(netClass);
    w.drawing()->GetRootObject()->Add(signal);
    return signal;
  }
  cDesignRules& Rules() { return *w.drawing()->GetDesignRules(); }
  QStringList ClassNames()
  {
    QStringList names;
    // Runs over all class slots, including unnamed ones with an empty name, so a comparison also
    // notices a name that turned up in an unused slot.
    for (int i = 0; i < Rules().GetNetClassCount(); ++i)
      names << Rules().GetNetClassConst(i)->GetName();
    return names;
  }
  // Renames class 1, adds class 2 and moves GND into it.
  static void Edit(cNetClassDialog& dialog)
  {
    cNetClassManager* page = dialog.GetManager();
    cNetClassListModel* model = page->GetNetClassListModel();
    model->setData(model->index(1, 0), QStringLiteral("Supply"));
    // Row 2 does not exist until the button adds it, so this has to come before its name is set.
    page->GetForm().addButton->click();
    model->setData(model->index(2, 0), QStringLiteral("Signal"));
    QListView* noMembers = page->GetForm().noMemberListView;
    // GND is found by its text, as its row depends on which other signals are listed.
    for (int row = 0; row < noMembers->model()->rowCount(); ++row)
      if (noMembers->model()->index(row, 0).data().toString() == QLatin1String("GND"))
        noMembers->selectionModel()->select(noMembers->model()->index(row, 0), QItemSelectionModel::Select);
    // Assigns the selected signal to the class just added; the signal object keeps its old class
    // until OK.
    page->GetForm().addSelectionButton->click();
  }

  // Declared as a member with an initializer, so the window exists before the constructor body
  // adds signals to its drawing.
  tDrawingWindow w{wkBoard, "board"};
  oSignal* power = nullptr;
  oSignal* ground = nullptr;
};

TEST_F(ClassCommand, OkAppliesInOneUndoStepAndUndoRestores)
{
  const QStringList before = ClassNames();
  cModalDriver driver;
  driver.Queue([&](QWidget* modal) {
    auto* dialog = qobject_cast<cNetClassDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Net classes"));
    EXPECT_EQ(dialog->GetDialogName(), QStringLiteral("Dialog.NetClasses"));
    ASSERT_EQ(dialog->GetTabWidget()->count(), 2);
    EXPECT_EQ(dialog->GetTabWidget()->tabText(0), QStringLiteral("Classes"));
    EXPECT_EQ(dialog->GetTabWidget()->tabText(1), QStringLiteral("Rules"));
    // The dialog lists the two named classes, although the rules have 16 slots.
    ASSERT_EQ(dialog->GetClasses().size(), 2);
    EXPECT_EQ(dialog->GetClasses().at(1)->GetWidth(), 16000);
    Edit(*dialog);
    EXPECT_EQ(Rules().GetNetClassConst(1)->GetName(), QStringLiteral("Power")) << "nothing applied yet";
    EXPECT_EQ(ground->netClass, 0);
    dialog->GetOkButton()->click();
  });
  w.Type(QStringLiteral("class"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_EQ(Rules().GetNetClassConst(1)->GetName(), QStringLiteral("Supply"));
  // Renaming the class must not lose its width.
  EXPECT_EQ(Rules().GetNetClassConst(1)->GetWidth(), 16000);
  EXPECT_EQ(Rules().GetNetClassConst(2)->GetName(), QStringLiteral("Signal"));
  EXPECT_EQ(Rules().GetNetClassConst(2)->GetNumber(), 2);
  EXPECT_EQ(Rules().GetNetClassCount(), 16);
  EXPECT_EQ(ground->netClass, 2);
  EXPECT_EQ(power->netClass, 1);

  cUndoHandler& log = w.window->GetDrawWindow()->GetUndoHandler();
  // Renaming class 1, adding class 2 and moving GND together make one step, so one undo has to
  // restore the names as well as the signal's class.
  EXPECT_EQ(log.GetStepCount(), 1);
  log.Undo(false);
  EXPECT_EQ(ClassNames(), before);
  EXPECT_EQ(ground->netClass, 0);
  log.Redo(false);
  EXPECT_EQ(Rules().GetNetClassConst(2)->GetName(), QStringLiteral("Signal"));
  EXPECT_EQ(ground->netClass, 2);
}

TEST_F(ClassCommand, OkWithoutChangesRecordsNothing)
{
  cModalDriver driver;
  driver.Queue([&](QWidget* modal) { qobject_cast<cDialog*>(modal)->GetOkButton()->click(); });
  w.Type(QStringLiteral("class"));
  ASSERT_EQ(driver.Handled(), 1);
  // An OK without edits must not leave an empty step in the log.
  EXPECT_FALSE(w.window->GetDrawWindow()->GetUndoHandler().CanUndo());
  EXPECT_EQ(Rules().GetNetClassConst(1)->GetName(), QStringLiteral("Power"));
}

TEST_F(ClassCommand, CancelAppliesNothing)
{
  const QStringList before = ClassNames();
  cModalDriver driver;
  driver.Queue([&](QWidget* modal) {
    auto* dialog = qobject_cast<cNetClassDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    Edit(*dialog);
    dialog->GetCancelButton()->click();
  });
  w.Type(QStringLiteral("class"));
  ASSERT_EQ(driver.Handled(), 1);
  EXPECT_EQ(ClassNames(), before);
  EXPECT_EQ(ground->netClass, 0);
  EXPECT_EQ(power->netClass, 1);
  EXPECT_FALSE(w.window->GetDrawWindow()->GetUndoHandler().CanUndo());
}

TEST_F(ClassCommand, UnnamedChosenOrRepeatedNamesKeepTheDialogOpen)
{
  // Class 1 "Power" holds VCC; a class 2 "Other" is added on the first page.
  const struct {
    const char* what;
    // The names given to class 1 and class 2 before OK. A null message marks the row where OK is
    // accepted.
    const char* second;
    const char* third;
    int chosen;
    const char* message;
  } cases[] = {
    {"the chosen class unnamed", "Power", "", 2, "Can't use unnamed net class 2"},
    {"a name repeated in another case", "Power", "POWER", 0, "Duplicate net class name: 'Power'"},
    {"a class in use unnamed", "", "Other", 0, "Net class 1 is in use\n(name must not be empty!)"},
    {"an unnamed class not chosen", "Power", "", 0, nullptr},
  };
  // The rows share one window. That works because the refused rows end in Cancel and the accepted
  // one comes last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cModalDriver driver;
    driver.Queue([&](QWidget* modal) {
      auto* dialog = qobject_cast<cNetClassDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      cNetClassListModel* model = dialog->GetManager()->GetNetClassListModel();
      // Adds class 2, so that row 2 of the model can be named below.
      dialog->GetManager()->GetForm().addButton->click();
      model->setData(model->index(1, 0), QString::fromLatin1(c.second));
      model->setData(model->index(2, 0), QString::fromLatin1(c.third));
      dialog->GetTabWidget()->setCurrentIndex(1);
      dialog->GetRulesWidget()->GetRadioButton(c.chosen)->setChecked(true);
      w.answers.Clear();
      dialog->GetOkButton()->click();
      // A refused OK leaves the dialog open; it has to be cancelled here for the typed command to
      // return.
      if (c.message) {
        EXPECT_EQ(w.answers.Texts(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(dialog->isVisible());
        dialog->GetCancelButton()->click();
      }
    });
    w.Type(QStringLiteral("class"));
    EXPECT_EQ(driver.Handled(), 1);
    // Holds for both outcomes: Cancel discards the edits, and the accepted row writes the same
    // name again.
    EXPECT_EQ(Rules().GetNetClassConst(1)->GetName(), QStringLiteral("Power"));
    if (!c.message) {
      EXPECT_TRUE(w.answers.Texts().isEmpty());
      // Leaving an added class unnamed is allowed as long as it is neither chosen nor in use; its
      // slot then stays empty with width 0.
      EXPECT_EQ(Rules().GetNetClassConst(2)->GetName(), QString()) << "applied as an unnamed class";
      EXPECT_EQ(Rules().GetNetClassConst(2)->GetWidth(), 0);
    }
  }
}

}  // namespace ClassCommandTest
