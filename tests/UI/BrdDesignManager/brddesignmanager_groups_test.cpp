// The group edits of the board design manager's groups view, each one undo step.
#include "panel_board.h"

#include "commands/d_newgroup.h"
#include "dialog_driver.h"

#include <QLineEdit>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace BrdGroupEditsTest {

using PanelBoard::tPanelBoard;

// Opens the panel in the groups view right in the constructor, so a test can choose rows and call
// the slots of the groups helper at once.
class tGroupPanel : public tPanelBoard
{
public:
  tGroupPanel() { panel->SetView(BrdDesignManager::PCBGroups); }

  GroupAspectHelper* groups() { return static_cast<GroupAspectHelper*>(helper(BrdDesignManager::PCBGroups)); }
  oBoardGroup* Group(const char* name) { return board()->FindGroup(QString::fromLatin1(name)); }
  // Turns names into group objects and selects their rows. An empty list leaves no group chosen. A
  // name must exist on the board, as the lookup result is passed on unchecked.
  void ChooseGroups(const std::vector<const char*>& names)
  {
    std::vector<oAny*> chosen;
    for (const char* name : names)
      chosen.push_back(Group(name));
    Choose(form().sectionGroup, chosen);
  }
  // Answers the New Group dialog with the name.
  void NameNextGroup(cModalDriver& driver, const QString& name)
  {
    // The answer is queued before the slot runs, because the slot itself opens the dialog.
    // ASSERT_NE leaves only this lambda, so the tests also check Handled() and the new group.
    driver.Queue([name](QWidget* widget) {
      auto* dialog = qobject_cast<cDlgNewGroup*>(widget);
      ASSERT_NE(dialog, nullptr);
      dialog->GetNameField()->setText(name);
      ClickButton(dialog, QStringLiteral("OK"));
    });
  }
};

TEST(BrdDesignManagerGroupEdits, DeletingAGroupWithItsSubGroupDeletesTheOuterOneInOneStep)
{
  // What deleting G3 alone leaves.
  QString outerAlone;
  {
    // The reference result comes from a board of its own, closed at the end of this block, so the
    // second board starts without its edits.
    tGroupPanel b;
    b.ChooseGroups({"G3"});
    b.groups()->SlotDelSelectedGroup();
    outerAlone = b.BoardXml();
  }
  tGroupPanel b;
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  b.ChooseGroups({"G3", "G4"});
  // Both rows must really be selected; with G3 alone the comparison below would hold trivially.
  ASSERT_EQ(b.form().sectionGroup->TreeView()->selectionModel()->selectedRows().size(), 2);
  b.groups()->SlotDelSelectedGroup();
  EXPECT_FALSE(b.Group("G3"));
  // Choosing the sub group as well must give exactly the board that deleting G3 alone gives.
  EXPECT_EQ(b.BoardXml(), outerAlone);
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.UndoText(), QStringLiteral("Delete Groups"));
  b.Undo();
  EXPECT_EQ(b.BoardXml(), before);
}

TEST(BrdDesignManagerGroupEdits, SlotsWithoutAChosenGroupOpenNoStep)
{
  tGroupPanel b;
  b.ChooseGroups({});
  const QString before = b.BoardXml();
  const int steps = b.UndoSteps();
  GroupAspectHelper* helper = b.groups();
  // The four slots share one signature, so a single loop can call them through member pointers. No
  // dialog answer is queued, since none of them should get as far as asking for a name.
  for (void (GroupAspectHelper::*slot)() :
       {&GroupAspectHelper::SlotDelSelectedGroup, &GroupAspectHelper::SlotClearSelectedGroup,
        &GroupAspectHelper::SlotUngroupSelectedGroup, &GroupAspectHelper::SlotCreateNewGroup})
    (helper->*slot)();
  EXPECT_EQ(b.UndoSteps(), steps);
  EXPECT_EQ(b.BoardXml(), before);
}

// The group chosen beforehand must not end up inside the new one, unlike SlotCreateNewGroup, which
// takes in the chosen members.
TEST(BrdDesignManagerGroupEdits, ANewGroupFromTheGroupsSectionIsEmpty)
{
  tGroupPanel b;
  b.ChooseGroups({"G1"});
  const int steps = b.UndoSteps();
  cModalDriver driver;
  b.NameNextGroup(driver, QStringLiteral("ng"));
  b.groups()->SlotGroupSectionNewGroup();
  EXPECT_EQ(driver.Handled(), 1);
  // The name is typed in lower case and the group is looked up as NG.
  ASSERT_TRUE(b.Group("NG"));
  EXPECT_TRUE(b.Group("NG")->GetMembers().empty());
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.UndoText(), QStringLiteral("New Group"));
}

TEST(BrdDesignManagerGroupEdits, AMemberChosenInTwoRowsJoinsTheNewGroupOnce)
{
  tGroupPanel b;
  b.ChooseGroups({"G1"});
  QTreeView* items = b.form().sectionGroupItem->TreeView();
  // G1 has one member, the device E1, so the list starts with a single row.
  ASSERT_EQ(items->model()->rowCount(), 1);
  // A second row for the same device, as a member listed under two chosen groups.
  auto* source = qobject_cast<QStandardItemModel*>(b.form().sectionGroupItem->SourceModel());
  ASSERT_TRUE(source);
  // The row is added to the source model, and the view's own model has to follow, which the count
  // of 2 confirms. clone() copies the item data, so both rows refer to the same device; an empty
  // cell has no item to clone and gets a new one. appendRow takes ownership of the items.
  QList<QStandardItem*> copy;
  for (int column = 0; column < source->columnCount(); ++column)
    copy << (source->item(0, column) ? source->item(0, column)->clone() : new QStandardItem);
  source->appendRow(copy);
  ASSERT_EQ(items->model()->rowCount(), 2);
  items->selectAll();
  ASSERT_EQ(items->selectionModel()->selectedRows().size(), 2);
  const int steps = b.UndoSteps();
  cModalDriver driver;
  b.NameNextGroup(driver, QStringLiteral("ng"));
  b.groups()->SlotCreateNewGroup();
  EXPECT_EQ(driver.Handled(), 1);
  ASSERT_TRUE(b.Group("NG"));
  // Two selected rows, one device: the member list must hold it once.
  EXPECT_EQ(b.Group("NG")->GetMembers().size(), 1u);
  EXPECT_TRUE(b.Group("NG")->Contains(b.Element("E1")));
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.UndoText(), QStringLiteral("New Group"));
}

TEST(BrdDesignManagerGroupEdits, ClearingKeepsTheGroupAndOneUndoBringsTheMembersBack)
{
  tGroupPanel b;
  const QString before = b.BoardXml();
  b.ChooseGroups({"G2"});
  ASSERT_EQ(b.Group("G2")->GetMembers().size(), 2u);
  const int steps = b.UndoSteps();
  b.groups()->SlotClearSelectedGroup();
  ASSERT_TRUE(b.Group("G2"));
  EXPECT_TRUE(b.Group("G2")->GetMembers().empty());
  // A member names its groups in grouprefs, while the group has its own board_group element.
  // Clearing drops the first and keeps the second.
  EXPECT_FALSE(b.BoardXml().contains(QStringLiteral("grouprefs=\"G2\"")));
  EXPECT_TRUE(b.BoardXml().contains(QStringLiteral("<board_group name=\"G2\"")));
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.UndoText(), QStringLiteral("Clear Group"));
  b.Undo();
  EXPECT_EQ(b.BoardXml(), before);
}

TEST(BrdDesignManagerGroupEdits, UngroupingTwoGroupsIsOneStepAndKeepsTheMembers)
{
  tGroupPanel b;
  const QString before = b.BoardXml();
  b.ChooseGroups({"G1", "G2"});
  const int steps = b.UndoSteps();
  b.groups()->SlotUngroupSelectedGroup();
  EXPECT_FALSE(b.Group("G1"));
  EXPECT_FALSE(b.Group("G2"));
  ASSERT_TRUE(b.Element("E1"));
  // Neither the references held by members nor the group definitions may remain in the board text.
  for (const char* gone : {"grouprefs=\"G1\"", "grouprefs=\"G2\"", "name=\"G1\"", "name=\"G2\""})
    EXPECT_FALSE(b.BoardXml().contains(QLatin1String(gone))) << gone;
  // The members stay on the board.
  EXPECT_TRUE(b.ViaOf("S1"));
  EXPECT_TRUE(b.WireOn("S1", 1));
  EXPECT_EQ(b.UndoSteps(), steps + 1);
  EXPECT_EQ(b.UndoText(), QStringLiteral("Ungroup"));
  b.Undo();
  EXPECT_EQ(b.BoardXml(), before);
}

TEST(BrdDesignManagerGroupEdits, PropertiesOpenForTheCurrentGroupAndMember)
{
  tGroupPanel b;
  b.ChooseGroups({"G1"});
  // Makes the first row current, runs the slot and returns the class name of the dialog that
  // appeared, or an empty string if none did. The queued answer closes the dialog so that the slot
  // can return.
  const auto opened = [](QAbstractItemView* view, const std::function<void()>& slot) {
    QString dialogClass;
    cModalDriver driver(5000);
    driver.Queue([&dialogClass](QWidget* dialog) {
      dialogClass = QString::fromLatin1(dialog->metaObject()->className());
      dialog->close();
    });
    view->setCurrentIndex(view->model()->index(0, 0));
    slot();
    return dialogClass;
  };
  GroupAspectHelper* helper = b.groups();
  QTreeView* groups = b.form().sectionGroup->TreeView();
  QTreeView* items = b.form().sectionGroupItem->TreeView();
  EXPECT_EQ(opened(groups, [helper] { helper->SlotViewGroupProperties(); }), QStringLiteral("cMenuObjectProperties"));
  EXPECT_EQ(opened(items, [helper] { helper->SlotViewGroupItemProperties(); }),
            QStringLiteral("cMenuObjectProperties"));
}

}  // namespace BrdGroupEditsTest
