// The bus dialog on the small schematic of busses: typing the bus text and the
// alias, moving nets between "Available" and "Included", the prefix box, the bus list
// and its context menu, saving and removing predefined busses, and pictures of the
// full and the reduced form.
#include "commands/bustools.h"
#include "commands/d_bus.h"
#include "commands/d_busdialog.h"
#include "messages.h"

#include "bus_window.h"
#include "dialog_driver.h"
#include "message_answers.h"
#include "popup_answer.h"
#include "screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <memory>

namespace BusTest {

// The texts of a list's items, "alias=nets" for the bus list.
QStringList Items(const QTreeWidget* tree)
{
  // Only top-level items are read, in the order the tree holds them. A bus without alias has an
  // empty first column and comes out as "=D[0..7]". Tests for which the order is no rule sort the
  // list first.
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = tree->topLevelItem(i);
    texts << (tree->columnCount() > 1 ? item->text(0) + QLatin1Char('=') + item->text(1) : item->text(0));
  }
  return texts;
}

// The first column must match exactly, case included, and the first match wins. Without a match
// the result is null. The callers here use the result at once, so the text they pass must be that
// of a listed row.
QTreeWidgetItem* Item(const QTreeWidget* tree, const QString& text)
{
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (tree->topLevelItem(i)->text(0) == text)
      return tree->topLevelItem(i);
  return nullptr;
}

// "n=ALIAS" for every stored predefined bus: the built-in ones may be stored by the
// window's popup or by the dialog, which write their members in different orders.
QStringList EntryAliases()
{
  QStringList aliases;
  // The part before the first semicolon is kept with its number, so an entry starting "2=SPI;"
  // gives "2=SPI". Keeping the number lets a test see whether the entries are still counted
  // without a gap after one was removed.
  for (const QString& entry : tPredefinedBusses::Entries())
    aliases << entry.section(QLatin1Char(';'), 0, 0);
  return aliases;
}

// The dialog of the window's design, as the property inspector or a test holds it:
// without a command.
class tBusDialogWindow : public tBusWindow
{
public:
  // The base class is constructed first, so the canvas and the window exist when the dialog is
  // created on them. The text is set before the lists are refreshed, and the tests read both lists
  // right after construction without another step.
  explicit tBusDialogWindow(const QString& busText)
  {
    dialog = std::make_unique<cCmdBusDialog>(&canvas(), window.get(), nullptr, 0, nullptr);
    dialog->SetSpecification(busText);
    dialog->RefreshLists(true);
  }
  cBusDialog& form() { return dialog->Form(); }
  QString field() { return form().line_name->text(); }

  // As a member of the derived class the dialog is destroyed before the base's window, to which it
  // holds a pointer.
  std::unique_ptr<cCmdBusDialog> dialog;
};

TEST(BusDialog, AnUnfinishedRangeIsDroppedWhileTyping)
{
  // Declared before the window, so the store is there when window and dialog are built and goes
  // away only after them. The other tests keep this order.
  tPredefinedBusses store;
  // The braces matter: with parentheses, w(QString()) would declare a function instead of an
  // object.
  tBusDialogWindow w{QString()};
  // While the bracket is open the dialog reports only the name before it, but the field keeps what
  // was typed. So typing can go on: the single "]" below completes the same text to D[0..3], and
  // the range counts from then on.
  TypeText(w.form().line_name, QStringLiteral("D[0..3"));
  EXPECT_EQ(w.dialog->GetSpecification(), QStringLiteral("D"));
  EXPECT_EQ(w.field(), QStringLiteral("D[0..3"));
  TypeText(w.form().line_name, QStringLiteral("]"));
  EXPECT_EQ(w.dialog->GetSpecification(), QStringLiteral("D[0..3]"));
  // Sorted because this test fixes which members are included, not their order.
  QStringList included = Items(w.form().tree_included);
  included.sort();
  EXPECT_EQ(included,
            QStringList({QStringLiteral("D0"), QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}));
}

TEST(BusDialog, TypingDropsBlanksSemicolonsAndASecondColon)
{
  // Each row holds the keys typed, what the field shows afterwards and what the dialog returns. In
  // "X:A:B" the first colon ends the alias X, the second one is swallowed, and the members run
  // together as "X:AB". A comma stays and separates members.
  const struct {
    const char* typed;
    const char* field;
    const char* busText;
  } cases[] = {
    {"A, B", "A,B", "A,B"},
    {"A;B", "AB", "AB"},
    {"X:A:B", "X:AB", "X:AB"},
    {"X::A", "X:A", "X:A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new store and window for each row, so that typing starts from an empty field.
    tPredefinedBusses store;
    tBusDialogWindow w{QString()};
    TypeText(w.form().line_name, QString::fromLatin1(c.typed));
    EXPECT_EQ(w.field(), QString::fromLatin1(c.field));
    EXPECT_EQ(w.dialog->GetSpecification(), QString::fromLatin1(c.busText));
  }
}

TEST(BusDialog, AnAliasTypedIsPutBeforeTheMembersAndTakenAwayAgain)
{
  tPredefinedBusses store;
  tBusDialogWindow w(QStringLiteral("A,B"));
  // The alias box and the bus text are tied together: what is typed into the box appears in front
  // of the members, with the colon added by the dialog.
  TypeText(w.form().line_alias, QStringLiteral("DATA"));
  EXPECT_EQ(w.field(), QStringLiteral("DATA:A,B"));
  EXPECT_EQ(w.dialog->GetSpecification(), QStringLiteral("DATA:A,B"));
  // Four backspaces for the four letters of DATA. Once the alias box is empty the colon goes as
  // well, leaving "A,B" and not ":A,B".
  for (int i = 0; i < 4; ++i)
    PressKey(w.form().line_alias, Qt::Key_Backspace);
  EXPECT_EQ(w.field(), QStringLiteral("A,B"));
  EXPECT_EQ(w.dialog->GetSpecification(), QStringLiteral("A,B"));
}

TEST(BusDialog, MovingANetIntoIncludedFoldsTheRange)
{
  tPredefinedBusses store;
  tBusDialogWindow w(QStringLiteral("DATA:D[0..1]"));
  // The range in the text is spread out to single nets in "Included", and those nets are missing
  // from "Available", where D2 is the only D net left.
  EXPECT_EQ(Items(w.form().tree_included), QStringList({QStringLiteral("D0"), QStringLiteral("D1")}));
  EXPECT_EQ(Items(w.form().tree_availNets),
            QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D2")}));
  Item(w.form().tree_availNets, QStringLiteral("D2"))->setSelected(true);
  // The button is found by its text, blanks included. D2 joins D0 and D1, and the three are
  // written as one range, D[0..2], with the alias untouched.
  ClickButton(w.dialog.get(), QStringLiteral(" > "));
  EXPECT_EQ(w.field(), QStringLiteral("DATA:D[0..2]"));
  EXPECT_EQ(w.dialog->GetSpecification(), QStringLiteral("DATA:D[0..2]"));
  EXPECT_EQ(Items(w.form().tree_included),
            QStringList({QStringLiteral("D0"), QStringLiteral("D1"), QStringLiteral("D2")}));
  // And back.
  Item(w.form().tree_included, QStringLiteral("D0"))->setSelected(true);
  // Taking D0 away moves the lower end of the range, so D1 and D2 remain as D[1..2].
  ClickButton(w.dialog.get(), QStringLiteral(" < "));
  EXPECT_EQ(w.field(), QStringLiteral("DATA:D[1..2]"));
  // This button empties "Included" without any selection. The alias and its colon stay in the
  // field, unlike an alias that is deleted, which takes the colon with it.
  ClickButton(w.dialog.get(), QStringLiteral("<<"));
  EXPECT_EQ(w.field(), QStringLiteral("DATA:"));
  EXPECT_TRUE(Items(w.form().tree_included).isEmpty());
}

TEST(BusDialog, ThePrefixBoxPutsTheAliasBeforeEveryMemberAndTakesItAway)
{
  tPredefinedBusses store;
  tBusDialogWindow w(QStringLiteral("DATA:A,B"));
  EXPECT_FALSE(w.form().checkbox_prefixNets->isChecked());
  // Changing the check state by code sends the same toggled signal as a click, so the members are
  // rewritten here: A becomes DATA_A. Clearing the box must give back exactly the text from
  // before, and neither direction may raise a message.
  w.form().checkbox_prefixNets->setChecked(true);
  EXPECT_EQ(w.field(), QStringLiteral("DATA:DATA_A,DATA_B"));
  EXPECT_TRUE(w.form().checkbox_prefixNets->isChecked());
  w.form().checkbox_prefixNets->setChecked(false);
  EXPECT_EQ(w.field(), QStringLiteral("DATA:A,B"));
  EXPECT_TRUE(w.answers.Texts().isEmpty());
}

TEST(BusDialog, ThePrefixNeedsAnAlias)
{
  tPredefinedBusses store;
  tBusDialogWindow w(QStringLiteral("A,B"));
  // With "A,B" there is no alias to put in front. The dialog says so, leaves the text alone and
  // clears the box again, so that the box still agrees with the text.
  w.form().checkbox_prefixNets->setChecked(true);
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("An alias must be defined before adding or removing the prefix")});
  EXPECT_EQ(w.field(), QStringLiteral("A,B"));
  EXPECT_FALSE(w.form().checkbox_prefixNets->isChecked());
}

TEST(BusDialog, TheBusListShowsPredefinedBussesOrThoseOfTheDesign)
{
  tPredefinedBusses store;
  tBusDialogWindow w(QStringLiteral("DATA:A,B"));
  EXPECT_EQ(Items(w.form().tree_busList),
            QStringList({QStringLiteral("CAN=CAN:CAN_H,CAN_L"), QStringLiteral("I2C=I2C:SCL,SDA"),
                         QStringLiteral("SPI=SPI:CLK,CS,MISO,MOSI")}));
  // The second entry of the filter switches to the busses of the design. Switching only refills
  // the list; "Alias" still holds DATA until a row is clicked.
  w.form().filterDrop->setCurrentIndex(1);
  EXPECT_EQ(Items(w.form().tree_busList),
            QStringList({QStringLiteral("=D[0..7]"), QStringLiteral("DATA=DATA:D0,D1")}));
  // A bus without alias empties "Alias".
  EXPECT_EQ(w.form().line_alias->text(), QStringLiteral("DATA"));
  // The slot is called directly with the first row, the bus without alias. The click takes over
  // the whole bus, so the old alias must not stay in front of D[0..7].
  w.dialog->BusListItemClicked(w.form().tree_busList->topLevelItem(0), 1);
  EXPECT_EQ(w.form().line_alias->text(), QString());
  EXPECT_EQ(w.field(), QStringLiteral("D[0..7]"));
  EXPECT_EQ(w.dialog->GetSpecification(), QStringLiteral("D[0..7]"));
}

TEST(BusDialog, TheContextMenuOfTheBusListIsOnlyForPredefinedBusses)
{
  tPredefinedBusses store;
  tBusDialogWindow w{QString()};
  QTreeWidget* list = w.form().tree_busList;
  // The dialog is given a size and shown because the positions used below come from the list's
  // layout.
  w.dialog->resize(520, 582);
  w.dialog->show();
  ASSERT_GT(list->topLevelItemCount(), 0);
  list->topLevelItem(1)->setSelected(true);
  const QPoint onItem = list->visualItemRect(list->topLevelItem(1)).center();
  // The point lies 100 pixels below the visible part of the list, where no row is. The result is
  // false and no popup answer has been set up for this call.
  EXPECT_FALSE(w.dialog->BusListRightClickMenu(QPoint(onItem.x(), list->viewport()->height() + 100)));
  // "remove", the one entry, takes I2C out of the store and the list.
  AnswerPopup(0);
  EXPECT_TRUE(w.dialog->BusListRightClickMenu(onItem));
  EXPECT_EQ(Items(list), QStringList({QStringLiteral("CAN=CAN:CAN_H,CAN_L"), QStringLiteral("SPI=SPI:CLK,CS,MISO,MOSI")}));
  // SPI moves from number 3 to 2 when I2C goes: the stored numbers stay without a gap.
  EXPECT_EQ(EntryAliases(), QStringList({QStringLiteral("1=CAN"), QStringLiteral("2=SPI")}));
  w.form().filterDrop->setCurrentIndex(1);
  list->topLevelItem(0)->setSelected(true);
  // A row is under the point and selected, yet with the busses of the design listed the call
  // declines.
  EXPECT_FALSE(w.dialog->BusListRightClickMenu(list->visualItemRect(list->topLevelItem(0)).center()));
  w.dialog->hide();
}

TEST(BusDialog, SavingAPredefinedBusNeedsAnAliasAndAsksBeforeReplacing)
{
  tPredefinedBusses store;
  tBusDialogWindow w(QStringLiteral("A,B"));
  // The store as it was before any click. The refused and the cancelled save are both compared
  // with it.
  const QStringList stored = tPredefinedBusses::Entries();
  ClickButton(w.dialog.get(), QStringLiteral("Save as Predfined Bus"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral("Predefined busses need an alias")});
  EXPECT_EQ(tPredefinedBusses::Entries(), stored);

  w.answers.Clear();
  // The lower case name must still meet the stored SPI: the question names SPI, and the bus is
  // saved later as SPI:A,B.
  w.form().line_name->setText(QStringLiteral("spi:a,b"));
  // The answer is set before the click, because the question comes up while the click is still
  // being handled.
  w.answers.Answer(mbCancel);
  ClickButton(w.dialog.get(), QStringLiteral("Save as Predfined Bus"));
  EXPECT_EQ(w.answers.Texts(), QStringList{QStringLiteral(
                                 "A predefined bus named SPI already exists.  Would you like to replace the existing bus?")});
  EXPECT_EQ(tPredefinedBusses::Entries(), stored);

  w.answers.Clear();
  w.answers.Answer(mbOk);
  ClickButton(w.dialog.get(), QStringLiteral("Save as Predfined Bus"));
  EXPECT_EQ(w.answers.Texts().size(), 1);
  EXPECT_EQ(FindPredefinedBusSpec(QStringLiteral("SPI"), QString()), QStringLiteral("SPI:A,B"));
  // The count is unchanged, so the old SPI was replaced and not joined by a second one.
  EXPECT_EQ(tPredefinedBusses::Entries().size(), stored.size());
  EXPECT_TRUE(Items(w.form().tree_busList).contains(QStringLiteral("SPI=SPI:A,B")));
}

TEST(BusDialog, RemovingAndSavingKeepEveryOtherEntryAndThePopupInStep)
{
  tPredefinedBusses store;
  tBusDialogWindow w{QString()};
  // The popup of the window's bus command offers the same predefined busses, so it has to follow
  // each change the dialog makes to the store.
  cMenuCommandPopup* popup = FindBusCommandPopup(w.window.get());
  ASSERT_NE(popup, nullptr);
  QTreeWidget* list = w.form().tree_busList;
  Item(list, QStringLiteral("CAN"))->setSelected(true);
  w.dialog->RemovePdbFromKelvoRc();
  w.form().line_name->setText(QStringLiteral("ctl:rd,wr"));
  ClickButton(w.dialog.get(), QStringLiteral("Save as Predfined Bus"));
  // Removing CAN moves I2C and SPI up to 1 and 2, and the new bus gets the next number, 3.
  EXPECT_EQ(EntryAliases(), QStringList({QStringLiteral("1=I2C"), QStringLiteral("2=SPI"), QStringLiteral("3=CTL")}));
  EXPECT_EQ(FindPredefinedBusSpec(QStringLiteral("CTL"), QString()), QStringLiteral("CTL:RD,WR"));
  // A name the popup no longer has gives an empty text.
  EXPECT_EQ(popup->GetParameters(QStringLiteral("CAN")), QString());
  EXPECT_EQ(popup->GetParameters(QStringLiteral("CTL")), QStringLiteral("CTL:RD,WR"));
  EXPECT_EQ(Items(list), QStringList({QStringLiteral("I2C=I2C:SCL,SDA"), QStringLiteral("SPI=SPI:CLK,CS,MISO,MOSI"),
                                      QStringLiteral("CTL=CTL:RD,WR")}));
}

TEST(BusDialog, TheInspectorAppliesTheNameUnlessNetsThatAreNoMembersTouchTheBus)
{
  const struct {
    const char* typed;
    bool applied;
    const char* message;
  } cases[] = {
    {"d[0..3],x", true, nullptr},
    // Net D0 ends on the bus.
    {"Q[0..3]", false,
     "You cannot have nets physically connected to the bus that are not part of the bus specification You must "
     "rename these nets, or remove their connection to this bus. "},
    {"", false, "Bus specification cannot be empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    tPredefinedBusses store;
    tBusWindow w;
    QObject inspector;
    // The last argument, null in the other tests, is what makes this the inspector's form: the
    // buttons for OK and for saving and the label box are hidden below.
    cCmdBusDialog dialog(&w.canvas(), w.window.get(), nullptr, 0, &inspector);
    dialog.SetSpecification(QStringLiteral("D[0..7]"));
    dialog.RefreshLists(true);
    // isHidden is asked and not isVisible, since the dialog is never shown here and isVisible
    // would be false for each of its widgets.
    EXPECT_TRUE(dialog.Form().btn_ok->isHidden());
    EXPECT_TRUE(dialog.Form().btn_pdbAdd->isHidden());
    EXPECT_TRUE(dialog.Form().checkbox_placeLabel->isHidden());
    const QString before = w.Xml();
    const int position = w.undo().GetUndoPosition();
    // The bus is looked up while it still has its old name. The pointer stays valid when the name
    // changes and is asked for the new one below.
    oBus* bus = w.Bus(QStringLiteral("D[0..7]"));
    dialog.Form().line_name->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(dialog.ApplyToSelectedBus(nullptr, bus->GetChildren().First()->ToSegment()), c.applied);
    EXPECT_EQ(w.answers.Texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    // An applied name must be exactly one step, which is undone here. The two checks after this
    // block then hold for each row: the undo position and the drawing are as they were, whether
    // the name was applied and undone or refused.
    if (c.applied) {
      EXPECT_EQ(bus->GetName(), QStringLiteral("D[0..3],X"));
      ASSERT_EQ(w.undo().GetUndoPosition(), position + 1);
      EXPECT_TRUE(w.undo().Undo(false).startsWith(QStringLiteral("Change Properties")));
    }
    EXPECT_EQ(w.undo().GetUndoPosition(), position);
    EXPECT_EQ(PlacingTest::FirstDifference(w.Xml(), before), "");
  }
}

TEST(BusDialog, PicturesOfTheFullAndTheReducedForm)
{
  tPredefinedBusses store;
  tBusWindow w;
  cCmdBusDialog full(&w.canvas(), w.window.get(), nullptr, 0, nullptr);
  full.SetSpecification(QStringLiteral("DATA:D[0..1]"));
  full.RefreshLists(true);
  full.resize(520, 582);
  const QImage picture = SaveScreenshot(&full, QStringLiteral("bus_dialog"));
  EXPECT_GE(picture.height(), 543);
  EXPECT_TRUE(full.Form().checkbox_placeLabel->isChecked());

  // The command line opens the dialog modally and returns only when it is closed. The handler must
  // therefore be queued before the line is typed, and must close the dialog itself with reject().
  cModalDriver driver;
  driver.Queue([](QWidget* widget) {
    auto* dialog = qobject_cast<cCmdBusDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    SaveScreenshot(dialog, QStringLiteral("bus_dialog_reduced"));
    EXPECT_TRUE(dialog->IsReduced());
    EXPECT_FALSE(dialog->Form().checkbox_placeLabel->isVisible());
    dialog->reject();
  });
  w.Type(QStringLiteral("BUS ?"));
  // Without this check a dialog that never opened would pass, because the expectations in the
  // handler would simply not run.
  EXPECT_EQ(driver.Handled(), 1);
}

} // namespace BusTest
