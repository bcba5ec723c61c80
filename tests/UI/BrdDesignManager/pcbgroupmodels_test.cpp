// The group tree and the member list over small boards: a group under every group
// that holds it, the "[Ungrouped]" row, the members of the chosen groups with their
// property columns, and both lists following membership changes.
#include "UI/BrdDesignManager/pcbgroupmodels.h"

#include "UI/BrdDesignManager/designmanagersectionview.h"
#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_boardgroup.h"

#include "board_models_fixture.h"
#include "screenshot.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QStandardItem>
#include <QWidget>

#include <functional>

namespace {

using BoardModels::ColumnTexts;
using BoardModels::tLoaded;
using BoardModels::tParts;

// A holds the text T, the element E1 and the group C; B (not selectable) holds C and
// the wire of S1; C holds the circle and the group D; D holds the hole; F is empty.
// The rectangle, E2 and the via belong to no group.
tParts GroupParts()
{
  tParts parts;
  parts.packages = BoardModels::TwoContactPackage();
  parts.groups = QStringLiteral(
      "<board_group name=\"A\"/>\n<board_group name=\"B\" selectable=\"no\"/>\n"
      "<board_group name=\"C\" grouprefs=\"A B\"/>\n<board_group name=\"D\" grouprefs=\"C\"/>\n"
      "<board_group name=\"F\"/>\n");
  parts.plain = QStringLiteral(
      "<text x=\"1\" y=\"2\" size=\"1.5\" layer=\"21\" grouprefs=\"A\">T</text>\n"
      "<circle x=\"5\" y=\"5\" radius=\"2\" width=\"0.2\" layer=\"21\" grouprefs=\"C\"/>\n"
      "<hole x=\"40\" y=\"40\" drill=\"3.2\" grouprefs=\"D\"/>\n"
      "<rectangle x1=\"0\" y1=\"0\" x2=\"3\" y2=\"2\" layer=\"21\"/>\n");
  parts.elements = QStringLiteral(
      "<element name=\"E1\" library=\"fix\" package=\"P\" value=\"1\" x=\"10\" y=\"10\" grouprefs=\"A\"/>\n"
      "<element name=\"E2\" library=\"fix\" package=\"P\" value=\"2\" x=\"20\" y=\"10\"/>\n");
  parts.signalList = QStringLiteral(
      "<signal name=\"S1\">\n<wire x1=\"0\" y1=\"20\" x2=\"0\" y2=\"30\" width=\"0.3\" layer=\"16\" grouprefs=\"B\"/>\n"
      "<via x=\"15\" y=\"12\" extent=\"1-16\" drill=\"0.8\"/>\n</signal>\n");
  return parts;
}

// "name" for a row, "name(child child)" with its children, depth first.
QString TreeText(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
  QStringList rows;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    QString text = index.data().toString();
    if (model.rowCount(index) > 0)
      text += QLatin1Char('(') + TreeText(model, index) + QLatin1Char(')');
    rows << text;
  }
  rows.sort();
  return rows.join(QLatin1Char(' '));
}

struct tGroupLists {
  tLoaded board;
  PcbGroupsModel tree;
  QItemSelectionModel treeSelection{&tree};
  PcbGroupItemsModel items;

  explicit tGroupLists(const tParts& parts)
      : board(parts), tree(board.drawing.get(), nullptr), items(board.drawing.get(), nullptr, nullptr)
  {
  }
  oBoardGroup* Group(const char* name) const { return board.board->FindGroup(QString::fromLatin1(name)); }
  QModelIndex TopRow(const QString& name) const
  {
    for (int row = 0; row < tree.rowCount(); ++row)
      if (tree.index(row, 0).data().toString() == name)
        return tree.index(row, 0);
    return QModelIndex();
  }
  void Choose(const QStringList& topRows)
  {
    treeSelection.clearSelection();
    for (const QString& name : topRows)
      treeSelection.select(TopRow(name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    items.Rebuild(&treeSelection);
  }
  // The items' type names and, for named objects, "type name".
  QStringList Listed() const
  {
    QStringList listed;
    for (int row = 0; row < items.rowCount(); ++row) {
      oAny* object = AnyObjectFromVariant(items.index(row, 0).data(UserRole::AnyObjectRole));
      listed << items.index(row, 0).data(Qt::ToolTipRole).toString() + QLatin1Char(' ') +
                    (object ? object->GetName() : QStringLiteral("?"));
    }
    listed.sort();
    return listed;
  }
  void Step(const KelvoBaseModelClass::ObjectSet& changed)
  {
    tree.ApplyPartialUpdate({}, {}, changed, {});
    items.ApplyPartialUpdate({}, {}, changed, {});
  }
};

}  // namespace

TEST(PcbGroups, WithoutGroupsOnlyTheUngroupedRowWithItsCount)
{
  tParts parts = GroupParts();
  parts.groups.clear();
  for (QString* text : {&parts.plain, &parts.elements, &parts.signalList})
    text->replace(QRegularExpression(QStringLiteral(" grouprefs=\"[A-Z ]*\"")), QString());
  tGroupLists lists(parts);
  ASSERT_TRUE(lists.board.board);
  ASSERT_EQ(lists.tree.rowCount(), 1);
  const QModelIndex ungrouped = lists.tree.index(0, 0);
  EXPECT_EQ(ungrouped.data().toString(), UngroupedRowText());
  EXPECT_EQ(AnyObjectFromVariant(ungrouped.data(UserRole::ParentObjectRole)), lists.board.board);
  // The text, circle, hole, rectangle, two elements, a wire and a via.
  const auto objects = ungrouped.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>();
  EXPECT_EQ(objects.size(), 8u);
  EXPECT_EQ(lists.tree.index(0, 2).data().toInt(), 8);
  EXPECT_EQ(lists.tree.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  EXPECT_TRUE(lists.tree.IsPinnedLast(UngroupedRowText()));

  // Choosing it lists exactly those objects.
  lists.Choose({UngroupedRowText()});
  EXPECT_EQ(lists.items.rowCount(), 8);
  EXPECT_EQ(lists.items.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
  EXPECT_GT(lists.items.columnCount(), 1);
}

TEST(PcbGroups, AGroupIsShownUnderEveryGroupThatHoldsItAndNotAtTheTop)
{
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("A(C(D)) B(C(D)) F [Ungrouped]"));
  EXPECT_EQ(ColumnTexts(lists.tree).last(), UngroupedRowText());

  const QModelIndex a = lists.TopRow("A");
  const QModelIndex c = lists.tree.index(0, 0, a);
  const QModelIndex d = lists.tree.index(0, 0, c);
  EXPECT_EQ(c.data(UserRole::TreeHierarchyStringRole).toString(), QStringLiteral("A:C"));
  EXPECT_EQ(d.data(UserRole::TreeHierarchyStringRole).toString(), QStringLiteral("A:C:D")) << "the whole path";
  EXPECT_EQ(AnyObjectFromVariant(d.data(UserRole::AnyObjectRole)), lists.Group("D"));
  EXPECT_EQ(lists.tree.FindRowsOf(lists.Group("D"), -1).size(), 2);

  const struct {
    const char* group;
    int checked;
    int items;
  } rows[] = {{"A", Qt::Checked, 3}, {"B", Qt::Unchecked, 2}, {"F", Qt::Checked, 0}};
  for (const auto& r : rows) {
    const QModelIndex row = lists.TopRow(r.group);
    EXPECT_EQ(row.sibling(row.row(), 1).data(Qt::CheckStateRole).toInt(), r.checked) << r.group;
    EXPECT_EQ(row.sibling(row.row(), 2).data().toInt(), r.items) << r.group;
    EXPECT_FALSE(lists.tree.flags(row.sibling(row.row(), 1)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
  }
  EXPECT_EQ(lists.tree.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  EXPECT_EQ(lists.tree.headerData(1, Qt::Horizontal, UserRole::SortRole).toInt(), int(Qt::CheckStateRole));

  // A top-level row added for a group that another group holds does not stay, and the
  // child rows stay where they are.
  lists.tree.AppendGroupRow(lists.Group("C"));
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("A(C(D)) B(C(D)) F [Ungrouped]"));
}

TEST(PcbGroupItems, TheDirectMembersOfTheChosenGroupsInOneList)
{
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  EXPECT_EQ(lists.items.columnCount(), 0) << "nothing chosen";
  EXPECT_EQ(lists.items.rowCount(), 0);

  const struct {
    QStringList chosen;
    QStringList listed;
  } cases[] = {
      {{"A"}, {"Device E1", "Group C", "Text "}},
      {{"F"}, {}},
      {{"B", UngroupedRowText()}, {"Device E2", "Group C", "Rectangle ", "Via ", "Wire "}},
  };
  for (const auto& c : cases) {
    lists.Choose(c.chosen);
    EXPECT_EQ(lists.Listed(), c.listed) << c.chosen.join(',').toStdString();
  }
  // An empty group has no property columns: no columns at all.
  lists.Choose({"F"});
  EXPECT_EQ(lists.items.columnCount(), 0);

  lists.Choose({"A"});
  const cAllObjectPropertiesTable& table = lists.items.GetPropertyTable();
  ASSERT_EQ(lists.items.columnCount(), table.GetColumnCount() + 1);
  EXPECT_EQ(table.GetRowCount(), lists.items.rowCount()) << "one entry per row";
  for (int row = 0; row < lists.items.rowCount(); ++row) {
    EXPECT_EQ(table.GetObject(row), AnyObjectFromVariant(lists.items.index(row, 0).data(UserRole::AnyObjectRole)));
    for (int column = 1; column < lists.items.columnCount(); ++column)
      EXPECT_EQ(lists.items.index(row, column).data().toString(),
                table.data(lists.items.index(row, column), Qt::DisplayRole).toString());
  }
  EXPECT_EQ(lists.items.headerData(1, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::AlwaysShow));
  EXPECT_EQ(lists.items.headerData(0, Qt::Horizontal, UserRole::SortRole).toInt(), int(Qt::ToolTipRole));
}

TEST(PcbGroups, AGroupLeavingItsParentsMovesToTheTopOnceItHasLeftThemAll)
{
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  oBoardGroup* a = lists.Group("A");
  oBoardGroup* b = lists.Group("B");
  oBoardGroup* c = lists.Group("C");
  lists.Choose({"A"});

  ASSERT_TRUE(a->TakeMember(c));
  lists.Step({a, c});
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("A B(C(D)) F [Ungrouped]"));
  EXPECT_EQ(lists.Listed(), QStringList({"Device E1", "Text "})) << "C is no longer a member of A";
  EXPECT_EQ(lists.items.GetPropertyTable().GetRowCount(), lists.items.rowCount());

  ASSERT_TRUE(b->TakeMember(c));
  lists.Step({b, c});
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("A B C(D) F [Ungrouped]"));
  EXPECT_EQ(lists.tree.FindRowsOf(c, -1).size(), 1);
  EXPECT_EQ(lists.tree.FindRowsOf(lists.Group("D"), -1).size(), 1);

  // Joining again puts it back under A and takes its top-level row away.
  ASSERT_TRUE(a->InsertMember(c));
  lists.Step({a, c});
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("A(C(D)) B F [Ungrouped]"));
  EXPECT_EQ(lists.Listed(), QStringList({"Device E1", "Group C", "Text "}));

  // A removed group leaves every place it was shown.
  oBoardGroup* d = lists.Group("D");
  lists.tree.ApplyPartialUpdate({}, {d}, {}, {});
  EXPECT_TRUE(lists.tree.FindRowsOf(d, -1).isEmpty());
}

TEST(PcbGroups, AGroupThatRefusedACycleStaysUnderItsParentAcrossUpdates)
{
  tParts parts = GroupParts();
  // B names A, A names B: the board keeps only the first of the two that does not
  // close a circle.
  parts.groups = QStringLiteral("<board_group name=\"A\" grouprefs=\"B\"/>\n<board_group name=\"B\" grouprefs=\"A\"/>\n"
                                "<board_group name=\"C\"/>\n<board_group name=\"D\"/>\n");
  tGroupLists lists(parts);
  ASSERT_TRUE(lists.board.board);
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("B(A) C D [Ungrouped]"));
  lists.tree.ApplyPartialUpdate({}, {}, {lists.Group("A"), lists.Group("B")}, {});
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("B(A) C D [Ungrouped]"));
  EXPECT_EQ(lists.tree.index(0, 0, lists.TopRow("B")).data(UserRole::TreeHierarchyStringRole).toString(),
            QStringLiteral("B:A"));
}

TEST(PcbGroups, TreeAndMembersShownInTheDesignManagerViews)
{
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* treeView = new DesignManagerTreeView(&window);
  auto* itemView = new DesignManagerTreeView(&window);
  layout->addWidget(treeView);
  layout->addWidget(itemView);
  treeView->SetDocument(lists.board.drawing.get());
  itemView->SetDocument(lists.board.drawing.get());
  treeView->setModel(&lists.tree);
  itemView->setModel(&lists.items);
  treeView->expandAll();
  lists.treeSelection.select(lists.TopRow("A"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  lists.treeSelection.select(lists.TopRow(UngroupedRowText()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  lists.items.Rebuild(&lists.treeSelection);
  window.resize(900, 320);
  const QImage picture = SaveScreenshot(&window, QStringLiteral("board_manager_groups"));
  EXPECT_GT(CountInk(picture), 3000);
  EXPECT_EQ(itemView->model()->rowCount(), 6) << "A's three members and the three ungrouped objects";
}
