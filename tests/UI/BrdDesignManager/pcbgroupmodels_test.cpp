// The group tree and the member list over small boards: a group under every group
// that holds it, the "[Ungrouped]" row, the members of the chosen groups with their
// property columns, and both lists following membership changes.
#include "UI/BrdDesignManager/pcbgroupmodels.h"

#include "UI/BrdDesignManager/designmanagersectionview.h"
#include "UI/BrdDesignManager/designmanagertreeview.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_boardgroup.h"
#include "model/o_signal.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"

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
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
  // C names two groups in one attribute, so it has to appear under both A and B, and D below it
  // appears twice as well. F is named by nothing, which gives the tests a group with a count of
  // zero.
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
  // One signal carries both cases: its wire is a member of B and its via is in no group, so copper
  // has to be judged object by object and not by its signal.
  parts.signalList = QStringLiteral(
      "<signal name=\"S1\">\n<wire x1=\"0\" y1=\"20\" x2=\"0\" y2=\"30\" width=\"0.3\" layer=\"16\" grouprefs=\"B\"/>\n"
      "<via x=\"15\" y=\"12\" extent=\"1-16\" drill=\"0.8\"/>\n</signal>\n");
  return parts;
}

// "name" for a row, "name(child child)" with its children, depth first.
QString TreeText(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
  // Each level is sorted before it is joined, so the text shows which rows hang under which parent
  // but says nothing about row order. "[" sorts after the capital letters, which puts
  // "[Ungrouped]" last here even if the model has it elsewhere. Tests that care about order read
  // the rows directly.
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

// A loaded board with both models over it, the tree feeding the item list through a selection. The
// member order matters: the models are built from the board's drawing and the selection from the
// tree. Destruction runs the other way round, so the board goes after everything that points into
// it.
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
  // Searches the top level only and gives an invalid index for an unknown name, so a group that
  // sits only under another group is not found here.
  QModelIndex TopRow(const QString& name) const
  {
    for (int row = 0; row < tree.rowCount(); ++row)
      if (tree.index(row, 0).data().toString() == name)
        return tree.index(row, 0);
    return QModelIndex();
  }
  void Choose(const QStringList& topRows)
  {
    // Select without Clear adds to what is already selected, which is how several names end up
    // chosen together. The old choice therefore has to be cleared first.
    treeSelection.clearSelection();
    for (const QString& name : topRows)
      treeSelection.select(TopRow(name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The item list is not connected to the selection here, so it must be rebuilt by hand after
    // each new choice.
    items.Rebuild(&treeSelection);
  }
  // The items' type names and, for named objects, "type name".
  QStringList Listed() const
  {
    // The list is sorted, so a comparison with it checks content and not order. A nameless object
    // keeps the blank after its type, as in "Text " or "Via ", and the expected lists have to
    // carry it too.
    QStringList listed;
    for (int row = 0; row < items.rowCount(); ++row) {
      oAny* object = AnyObjectFromVariant(items.index(row, 0).data(UserRole::AnyObjectRole));
      listed << items.index(row, 0).data(Qt::ToolTipRole).toString() + QLatin1Char(' ') +
                    (object ? object->GetName() : QStringLiteral("?"));
    }
    listed.sort();
    return listed;
  }
  // Reports the same changed objects to both models, with the other sets empty. The tree goes
  // first, and the choice made earlier stays in force for the items.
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
  // The references have to go together with the groups, or the objects would name groups that the
  // board does not have. The blank inside the brackets also matches a list of several names such
  // as "A B".
  for (QString* text : {&parts.plain, &parts.elements, &parts.signalList})
    text->replace(QRegularExpression(QStringLiteral(" grouprefs=\"[A-Z ]*\"")), QString());
  tGroupLists lists(parts);
  ASSERT_TRUE(lists.board.board);
  ASSERT_EQ(lists.tree.rowCount(), 1);
  const QModelIndex ungrouped = lists.tree.index(0, 0);
  EXPECT_EQ(ungrouped.data().toString(), UngroupedRowText());
  // The row stands for no single object: its object role carries a whole vector, and the board is
  // given as the parent object.
  EXPECT_EQ(AnyObjectFromVariant(ungrouped.data(UserRole::ParentObjectRole)), lists.board.board);
  // The text, circle, hole, rectangle, two elements, a wire and a via.
  const auto objects = ungrouped.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>();
  EXPECT_EQ(objects.size(), 8u);
  EXPECT_EQ(lists.tree.index(0, 2).data().toInt(), 8);
  EXPECT_EQ(lists.tree.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  EXPECT_TRUE(lists.tree.IsPinnedLast(UngroupedRowText()));

  // Choosing it lists exactly those objects.
  lists.Choose({UngroupedRowText()});
  // The 8 are four plain objects, two elements, one wire and one via. The signal that holds the
  // copper is not counted itself.
  EXPECT_EQ(lists.items.rowCount(), 8);
  EXPECT_EQ(lists.items.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
  EXPECT_GT(lists.items.columnCount(), 1);
}

TEST(PcbGroups, AGroupIsShownUnderEveryGroupThatHoldsItAndNotAtTheTop)
{
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("A(C(D)) B(C(D)) F [Ungrouped]"));
  // TreeText sorts its rows, so the real position of the ungrouped row is checked here on the
  // unsorted column.
  EXPECT_EQ(ColumnTexts(lists.tree).last(), UngroupedRowText());

  const QModelIndex a = lists.TopRow("A");
  // C is the only child row of A although A has three members: the text and E1 are not groups and
  // get no row in the tree.
  const QModelIndex c = lists.tree.index(0, 0, a);
  const QModelIndex d = lists.tree.index(0, 0, c);
  EXPECT_EQ(c.data(UserRole::TreeHierarchyStringRole).toString(), QStringLiteral("A:C"));
  EXPECT_EQ(d.data(UserRole::TreeHierarchyStringRole).toString(), QStringLiteral("A:C:D")) << "the whole path";
  EXPECT_EQ(AnyObjectFromVariant(d.data(UserRole::AnyObjectRole)), lists.Group("D"));
  // D is a member of C alone, but C is shown under A and under B, so D has the two rows A:C:D and
  // B:C:D.
  EXPECT_EQ(lists.tree.FindRowsOf(lists.Group("D"), -1).size(), 2);

  // The counts take direct members only. A has T, E1 and C, which makes 3; the circle and D belong
  // to C and do not add to it. B has C and the wire, which makes 2. B is the one declared with
  // selectable="no", hence its unchecked box.
  const struct {
    const char* group;
    int checked;
    int items;
  } rows[] = {{"A", Qt::Checked, 3}, {"B", Qt::Unchecked, 2}, {"F", Qt::Checked, 0}};
  for (const auto& r : rows) {
    const QModelIndex row = lists.TopRow(r.group);
    EXPECT_EQ(row.sibling(row.row(), 1).data(Qt::CheckStateRole).toInt(), r.checked) << r.group;
    EXPECT_EQ(row.sibling(row.row(), 2).data().toInt(), r.items) << r.group;
    // The box only displays the state: it can be neither toggled nor edited from the tree.
    EXPECT_FALSE(lists.tree.flags(row.sibling(row.row(), 1)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
  }
  EXPECT_EQ(lists.tree.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  // Column 1 shows its value as a check state, so sorting has to read that role instead of the
  // display text.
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
  // No Choose call has been made yet, so this is the state straight after construction.
  EXPECT_EQ(lists.items.columnCount(), 0) << "nothing chosen";
  EXPECT_EQ(lists.items.rowCount(), 0);

  // The last case joins a group with the ungrouped row: C and the wire come from B, the rectangle,
  // E2 and the via from the other row. The circle is missing on purpose, because it is a member of
  // C and C itself was not chosen.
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
  // Column 0 holds the type and comes from the item list itself, so the list has one column more
  // than the property table behind it. The comparison below starts at column 1 for that reason.
  ASSERT_EQ(lists.items.columnCount(), table.GetColumnCount() + 1);
  EXPECT_EQ(table.GetRowCount(), lists.items.rowCount()) << "one entry per row";
  for (int row = 0; row < lists.items.rowCount(); ++row) {
    // Row n of the list and entry n of the table must be the same object, otherwise a row would
    // show the properties of another one.
    EXPECT_EQ(table.GetObject(row), AnyObjectFromVariant(lists.items.index(row, 0).data(UserRole::AnyObjectRole)));
    for (int column = 1; column < lists.items.columnCount(); ++column)
      EXPECT_EQ(lists.items.index(row, column).data().toString(),
                table.data(lists.items.index(row, column), Qt::DisplayRole).toString());
  }
  EXPECT_EQ(lists.items.headerData(1, Qt::Horizontal, UserRole::HideableRole).toInt(), int(HideableType::AlwaysShow));
  // The type name is read from the tooltip role, so column 0 must sort by that role too.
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
  // C still has B as a parent after this step, so it must lose its place under A without getting a
  // row at the top.
  lists.Step({a, c});
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("A B(C(D)) F [Ungrouped]"));
  EXPECT_EQ(lists.Listed(), QStringList({"Device E1", "Text "})) << "C is no longer a member of A";
  // The table has to shrink along with the rows. A leftover entry would shift the properties of
  // the rows after it.
  EXPECT_EQ(lists.items.GetPropertyTable().GetRowCount(), lists.items.rowCount());

  ASSERT_TRUE(b->TakeMember(c));
  // B was the last parent, so C now moves to the top level and brings D along. D goes from two
  // rows to one.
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
  // The board still holds D at this point. The rows go only because D is in the second set, the
  // one for removed objects, and the pointer stays valid for the lookup that follows.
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
  // The reference of A to B is accepted, so B holds A. The reference of B to A would then make B a
  // member of its own member and is refused, which leaves B at the top.
  tGroupLists lists(parts);
  ASSERT_TRUE(lists.board.board);
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("B(A) C D [Ungrouped]"));
  // Both groups are reported unchanged in fact, so the tree has to work out their places again and
  // must come to the same result, with the refused reference still without effect.
  lists.tree.ApplyPartialUpdate({}, {}, {lists.Group("A"), lists.Group("B")}, {});
  EXPECT_EQ(TreeText(lists.tree), QStringLiteral("B(A) C D [Ungrouped]"));
  EXPECT_EQ(lists.tree.index(0, 0, lists.TopRow("B")).data(UserRole::TreeHierarchyStringRole).toString(),
            QStringLiteral("B:A"));
}

// A group's members are a set whose order follows the pointers' hash, new for every
// board read. The tree shows a group's groups in the order the board lists its groups,
// as its top does, and the member list follows the board's lists: the plain objects,
// the groups, the elements, then each signal's copper, each list from the front. The
// names are out of name order, so that neither names nor pointers give that order.
TEST(PcbGroups, SubGroupsAndMembersFollowTheBoardsListsOnEveryRead)
{
  const QStringList groups = {"K", "D", "Q", "B", "M", "H", "T", "C", "P", "F"};
  const QStringList texts = {"t7", "t2", "t9", "t1", "t5", "t8"};
  const QStringList elements = {"E3", "E1", "E4", "E2"};
  tParts parts;
  parts.packages = BoardModels::TwoContactPackage();
  parts.groups = QStringLiteral("<board_group name=\"ALL\"/>\n");
  // ALL is written before the groups that refer to it, and every group names it, so ALL is the
  // only group left at the top level.
  for (const QString& name : groups)
    parts.groups += QStringLiteral("<board_group name=\"%1\" grouprefs=\"ALL\"/>\n").arg(name);
  for (int k = 0; k < texts.size(); ++k)
    parts.plain +=
        QStringLiteral("<text x=\"%1\" y=\"2\" size=\"1.5\" layer=\"21\" grouprefs=\"ALL\">%2</text>\n")
            .arg(k)
            .arg(texts[k]);
  for (int k = 0; k < elements.size(); ++k)
    parts.elements +=
        QStringLiteral("<element name=\"%1\" library=\"fix\" package=\"P\" value=\"1\" x=\"%2\" "
                       "y=\"10\" grouprefs=\"ALL\"/>\n")
            .arg(elements[k])
            .arg(10 * (k + 1));
  parts.signalList =
      QStringLiteral("<signal name=\"S1\">\n<wire x1=\"0\" y1=\"20\" x2=\"0\" y2=\"30\" width=\"0.3\" "
                     "layer=\"16\" grouprefs=\"ALL\"/>\n"
                     "<via x=\"15\" y=\"12\" extent=\"1-16\" drill=\"0.8\" grouprefs=\"ALL\"/>\n</signal>\n");
  // The expected list is built in the order of the board's lists, not in the order of the file's
  // text: plain objects, groups, elements, then copper. Compared unsorted, it pins both the order
  // of the kinds and the order within each kind.
  QStringList members;
  for (const QString& text : texts)
    members << QStringLiteral("Text ") + text;
  for (const QString& group : groups)
    members << QStringLiteral("Group ") + group;
  for (const QString& element : elements)
    members << QStringLiteral("Device ") + element;
  members << QStringLiteral("Wire ") << QStringLiteral("Via ");

  // Every pass loads the board again and so gets new object addresses. An order that came from
  // hashing pointers could match by luck once, but is unlikely to do so three times in a row.
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    tGroupLists lists(parts);
    ASSERT_TRUE(lists.board.board);
    EXPECT_EQ(ColumnTexts(lists.tree), QStringList({"ALL", UngroupedRowText()}));
    const QModelIndex all = lists.TopRow("ALL");
    QStringList children;
    // The children are read row by row, since TreeText would sort them and hide a wrong order.
    for (int row = 0; row < lists.tree.rowCount(all); ++row)
      children << lists.tree.index(row, 0, all).data().toString();
    EXPECT_EQ(children, groups);

    lists.Choose({"ALL"});
    QStringList listed;
    for (int row = 0; row < lists.items.rowCount(); ++row) {
      oAny* object = AnyObjectFromVariant(lists.items.index(row, 0).data(UserRole::AnyObjectRole));
      ASSERT_TRUE(object) << row;
      // A text has an empty name, so its content is used instead. With the name alone all six
      // texts would look alike and their order could not be checked.
      const oText* text = object->ToText();
      listed << lists.items.index(row, 0).data(Qt::ToolTipRole).toString() + QLatin1Char(' ') +
                    (text ? text->GetText() : object->GetName());
    }
    EXPECT_EQ(listed, members);
    // The property table's entries stay those of the rows.
    for (int row = 0; row < lists.items.rowCount(); ++row)
      EXPECT_EQ(lists.items.GetPropertyTable().GetObject(row),
                AnyObjectFromVariant(lists.items.index(row, 0).data(UserRole::AnyObjectRole)))
          << row;
  }
}

TEST(PcbGroups, TreeAndMembersShownInTheDesignManagerViews)
{
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  // The window is declared after the lists and owns both views, so the views are gone before the
  // models they show.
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
  // The choice is made in the lists' own selection model, not in that of the tree view, because
  // this is the one handed to Rebuild. The second select adds to the first.
  lists.treeSelection.select(lists.TopRow("A"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  lists.treeSelection.select(lists.TopRow(UngroupedRowText()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  lists.items.Rebuild(&lists.treeSelection);
  window.resize(900, 320);
  const QImage picture = SaveScreenshot(&window, QStringLiteral("board_manager_groups"));
  EXPECT_GT(CountInk(picture), 3000);
  EXPECT_EQ(itemView->model()->rowCount(), 6) << "A's three members and the three ungrouped objects";
}

namespace {

using tObjects = KelvoBaseModelClass::ObjectSet;

// What the ungrouped row lists, as a set, with the count it shows.
std::pair<cObjectSet, int> UngroupedRow(const tGroupLists& lists)
{
  const QModelIndex row = lists.TopRow(UngroupedRowText());
  cObjectSet shown;
  for (oAny* object : row.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>())
    shown.insert(object);
  return {shown, row.sibling(row.row(), 2).data().toInt()};
}

// Looks at the holder's own lists only and does not go down further: a search on the board does
// not reach the wires inside its signals. Gives null when nothing matches. The predicate is a
// plain function pointer, so a lambda passed here must not capture anything.
oAny* FirstChildOf(oAny* holder, bool (*pick)(oAny*))
{
  for (cObjectList* list : holder->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (pick(child))
        return child;
  return nullptr;
}

} // namespace

// After a step the row must list what a count over the whole board gives, whether the
// step touched only tracks and vias (looked at alone) or anything else (counted anew).
// An undo's changes are only noted: the row stays until the next step.
// Track steps follow one another: wires of the row go from its front, its back and its
// middle, come back and new ones join. After each the row lists every ungrouped object
// once, as a count over the board does, and shows how many.
TEST(PcbGroups, TheUngroupedRowFollowsTrackStepsWithEachObjectListedOnce)
{
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  oBoard* board = lists.board.board;
  oSignal* signal = board->FindSignal(QStringLiteral("S1"));
  ASSERT_TRUE(signal);
  std::vector<std::unique_ptr<oAny>> takenOut;
  // The wire S1 was loaded with belongs to B, so these six are the only ungrouped wires of the
  // signal. With the rectangle, E2 and the via the row starts the steps with 9 objects.
  for (int k = 0; k < 6; ++k) {
    auto* wire = new oWire();
    wire->Set(0, 1000000 * (k + 1), 254000, 1000000 * (k + 1), 25400, 1, 0);
    signal->Add(wire);
    lists.tree.UpdateUngroupedRows({wire}, {}, {});
  }
  const auto shownList = [&lists] {
    const QModelIndex row = lists.TopRow(UngroupedRowText());
    return row.data(UserRole::AnyObjectRole).value<std::vector<oAny*>>();
  };
  // Where in the shown list the step takes its wire: front, back or middle.
  enum class ePlace { Front, Back, Middle };
  // Picks by position in the shown list, not in the signal's list, since removal from the row's
  // own storage is what is being tried. The wire is kept alive in takenOut because the update
  // still receives its pointer.
  const auto takeWire = [&](ePlace place) {
    std::vector<oAny*> wires;
    for (oAny* object : shownList())
      if (object->ToWire() && object->Parent() == signal)
        wires.push_back(object);
    EXPECT_GE(wires.size(), 3u);
    if (wires.size() < 3)
      return;
    // With at least three wires the middle one is neither end: 3 wires give index 1, 4 give index
    // 2. The steps leave no fewer than 4 wires before any removal.
    oAny* wire = place == ePlace::Front ? wires.front() : place == ePlace::Back ? wires.back() : wires[wires.size() / 2];
    signal->Take(wire);
    takenOut.emplace_back(wire);
    lists.tree.UpdateUngroupedRows({}, {wire}, {});
  };
  const auto putBack = [&] {
    // A failed assertion leaves only this lambda, so the checks after the step still run.
    ASSERT_FALSE(takenOut.empty());
    // The pointer is released before the signal takes the wire, so that it never has two owners.
    // The wire taken last comes back first.
    oAny* wire = takenOut.back().release();
    takenOut.pop_back();
    signal->Add(wire);
    lists.tree.UpdateUngroupedRows({wire}, {}, {});
  };
  // The number of wires runs 6, 5, 4, 3, 4, 3, 5, 3 over the steps, and the row's count is that
  // plus three: 9, 8, 7, 6, 7, 6, 8, 6.
  const struct {
    const char* name;
    std::function<void()> apply;
  } steps[] = {
      {"the front wire goes", [&] { takeWire(ePlace::Front); }},
      {"the back wire goes", [&] { takeWire(ePlace::Back); }},
      {"a middle wire goes", [&] { takeWire(ePlace::Middle); }},
      {"it comes back", putBack},
      {"the back wire goes again", [&] { takeWire(ePlace::Back); }},
      {"both come back", [&] { putBack(); putBack(); }},
      {"a middle wire goes, then the front one", [&] { takeWire(ePlace::Middle); takeWire(ePlace::Front); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    cObjectSet counted;
    board->GetUngroupedObjects(counted);
    const std::vector<oAny*> shown = shownList();
    const cObjectSet shownSet(shown.begin(), shown.end());
    // Equal sizes prove that the vector holds no object twice; the set comparison below could not
    // notice that.
    EXPECT_EQ(shown.size(), size_t(shownSet.size()));
    EXPECT_EQ(shownSet, counted);
    const QModelIndex row = lists.TopRow(UngroupedRowText());
    EXPECT_EQ(row.sibling(row.row(), 2).data().toInt(), counted.size());
  }
}

TEST(PcbGroups, TheUngroupedRowAfterAStepListsWhatACountOverTheBoardGives)
{
  // One change to the board and the sets that report it. apply changes the board first and then
  // fills added, removed and changed, in that order, the way the tree's update takes them.
  struct tStep {
    const char* name;
    std::function<void(tGroupLists&, tObjects&, tObjects&, tObjects&)> apply;
    // Marks a step that is only noted in the tree, so the row must stay as it was. Undo and redo
    // steps both set it.
    bool undo = false;
  };
  // Shared by the undo step and the redo step after it, so that the redo can check it puts back
  // the very same wire. The steps all work on one board and depend on running in this order.
  oWire* undone = nullptr;
  tGroupLists lists(GroupParts());
  ASSERT_TRUE(lists.board.board);
  oBoard* board = lists.board.board;
  // Declared after the board, so that they go first.
  std::vector<std::unique_ptr<oAny>> takenOut;
  const auto newWire = [](int32_t y, int layer) {
    auto* wire = new oWire();
    wire->Set(0, y, 254000, y, 25400, layer, 0);
    return wire;
  };
  const auto isVia = [](oAny* object) { return object->ToVia() != nullptr; };
  const auto isWire = [](oAny* object) { return object->ToWire() != nullptr; };
  const tStep steps[] = {
      {"a wire joins the signal",
       [&](tGroupLists& l, tObjects& added, tObjects&, tObjects&) {
         oWire* wire = newWire(1000000, 1);
         l.board.board->FindSignal(QStringLiteral("S1"))->Add(wire);
         added.insert(wire);
       }},
      {"a wire drawn on the board",
       [&](tGroupLists& l, tObjects& added, tObjects&, tObjects&) {
         oWire* wire = newWire(2000000, 21);
         l.board.board->Add(wire);
         added.insert(wire);
       }},
      {"the ungrouped via is taken out",
       [&](tGroupLists& l, tObjects&, tObjects& removed, tObjects&) {
         oSignal* signal = l.board.board->FindSignal(QStringLiteral("S1"));
         oAny* via = FirstChildOf(signal, isVia);
         ASSERT_TRUE(via);
         signal->Take(via);
         takenOut.emplace_back(via);
         removed.insert(via);
       }},
      {"the grouped wire leaves its group, the group unreported",
       [&](tGroupLists& l, tObjects&, tObjects&, tObjects& changed) {
         // The loaded wire is expected in front of the one added earlier; the assertion on its
         // groups stops the step if another wire was found. Only the wire is reported below, so
         // the row must gain it without hearing of B.
         oAny* wire = FirstChildOf(l.board.board->FindSignal(QStringLiteral("S1")), isWire);
         ASSERT_TRUE(wire && !wire->GetGroupRefs().isEmpty());
         l.Group("B")->TakeMember(wire);
         wire->TakeFromGroupsList(l.Group("B"));
         ASSERT_TRUE(wire->GetGroupRefs().isEmpty());
         changed.insert(wire);
       }},
      {"a new wire joins group A with the group",
       [&](tGroupLists& l, tObjects& added, tObjects&, tObjects& changed) {
         oWire* wire = newWire(3000000, 16);
         l.board.board->FindSignal(QStringLiteral("S1"))->Add(wire);
         ASSERT_TRUE(l.Group("A")->InsertMember(wire));
         wire->InsertToGroupsList(l.Group("A"));
         added.insert(wire);
         // The group is neither a track nor a via, so its presence among the changes takes the
         // step off the path that looks at tracks alone. The new wire must not appear in the row.
         changed.insert(l.Group("A"));
       }},
      {"a grouped wire reported alone",
       [&](tGroupLists& l, tObjects& added, tObjects&, tObjects&) {
         oWire* wire = newWire(4000000, 1);
         l.board.board->FindSignal(QStringLiteral("S1"))->Add(wire);
         // Only the wire is told of its group here: F does not get it as a member and is not
         // reported. The answer for the wire alone and the count over the board still have to
         // agree.
         wire->InsertToGroupsList(l.Group("F"));
         added.insert(wire);
       }},
      {"the text leaves its group",
       [&](tGroupLists& l, tObjects&, tObjects&, tObjects& changed) {
         oAny* text = FirstChildOf(l.board.board, [](oAny* object) { return object->ToText() != nullptr; });
         ASSERT_TRUE(text);
         l.Group("A")->TakeMember(text);
         text->TakeFromGroupsList(l.Group("A"));
         changed.insert(text);
       }},
      {"an undo takes a wire out",
       [&](tGroupLists& l, tObjects&, tObjects& removed, tObjects&) {
         oSignal* signal = l.board.board->FindSignal(QStringLiteral("S1"));
         undone = static_cast<oWire*>(FirstChildOf(signal, [](oAny* object) {
           return object->ToWire() != nullptr && object->GetGroupRefs().isEmpty();
         }));
         ASSERT_TRUE(undone);
         signal->Take(undone);
         // The row goes on listing this wire until the next real update, so the object has to
         // outlive its removal from the signal.
         takenOut.emplace_back(undone);
         removed.insert(undone);
       },
       true},
      {"and a redo puts it back",
       [&](tGroupLists& l, tObjects& added, tObjects&, tObjects&) {
         ASSERT_EQ(takenOut.back().get(), undone);
         // Adding the wire cancels the removal noted before it. The next step then has both notes
         // to settle along with its own new via, and this wire must be listed exactly once.
         l.board.board->FindSignal(QStringLiteral("S1"))->Add(takenOut.back().release());
         takenOut.pop_back();
         added.insert(undone);
       },
       true},
      {"the next step adds a via",
       [&](tGroupLists& l, tObjects& added, tObjects&, tObjects&) {
         oSignal* signal = l.board.board->FindSignal(QStringLiteral("S1"));
         auto* via = new oVia(signal);
         via->Set(5000000, 5000000, 800000, 400000, 1, 0xF0, false);
         signal->Add(via);
         added.insert(via);
       },
       false},
      {"a wire leaves the signal while another of it changes",
       [&](tGroupLists& l, tObjects&, tObjects&, tObjects& changed) {
         oSignal* signal = l.board.board->FindSignal(QStringLiteral("S1"));
         // The wires are collected first and taken afterwards, so the signal's list does not
         // change under the iterator. At least two are needed for the front and the back to be
         // different objects.
         std::vector<oAny*> ungrouped;
         for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* object = it.Current();
              it.Next())
           if (object->ToWire() && object->GetGroupRefs().isEmpty())
             ungrouped.push_back(object);
         ASSERT_GE(ungrouped.size(), 2u);
         // Still the signal's child by its owner, no longer by the signal's lists.
         signal->Take(ungrouped.front());
         takenOut.emplace_back(ungrouped.front());
         // The taken wire is reported as changed, not as removed, so the row has to find out for
         // itself that the wire is no longer on the board.
         changed.insert(ungrouped.front());
         changed.insert(ungrouped.back());
       }},
      {"an undo takes the board's wire out",
       [&](tGroupLists& l, tObjects&, tObjects& removed, tObjects&) {
         // This finds the wire drawn directly on the board by an earlier step. The following step
         // reports nothing, so its update has to drop this wire purely from what was noted here.
         oAny* wire = FirstChildOf(l.board.board, [](oAny* object) { return object->ToWire() != nullptr; });
         ASSERT_TRUE(wire);
         l.board.board->Take(wire);
         takenOut.emplace_back(wire);
         removed.insert(wire);
       },
       true},
      {"a step with no change of its own",
       [&](tGroupLists&, tObjects&, tObjects&, tObjects&) {}},
      {"a wire that no board holds",
       [&](tGroupLists&, tObjects&, tObjects&, tObjects& changed) {
         // This wire is never added to anything, so a report of its change must not bring it into
         // the row.
         oWire* wire = newWire(5000000, 1);
         takenOut.emplace_back(wire);
         changed.insert(wire);
       }},
  };
  for (const tStep& step : steps) {
    SCOPED_TRACE(step.name);
    tObjects added, removed, changed;
    // Taken before the step runs, as it is the state an undo step must leave on display.
    const auto shownBefore = UngroupedRow(lists);
    step.apply(lists, added, removed, changed);
    if (step.undo) {
      lists.tree.NoteUngroupedChanges(added, removed, changed);
      EXPECT_EQ(UngroupedRow(lists), shownBefore);
      continue;
    }
    lists.tree.UpdateUngroupedRows(added, removed, changed);
    cObjectSet counted;
    board->GetUngroupedObjects(counted);
    const auto [shown, count] = UngroupedRow(lists);
    EXPECT_EQ(shown, counted);
    EXPECT_EQ(count, counted.size());
    // The board's own answer for each of its tracks and vias agrees with the count.
    std::vector<oAny*> tracks;
    for (cObjectListIterator it(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = it.Current(); it.Next())
      for (cObjectList* list : signal->GetChildLists())
        for (cObjectListIterator child(*list); oAny* object = child.Current(); child.Next())
          tracks.push_back(object);
    for (cObjectList* list : board->GetChildLists())
      for (cObjectListIterator child(*list); oAny* object = child.Current(); child.Next())
        if (object->ToWire() || object->ToVia())
          tracks.push_back(object);
    for (oAny* object : tracks)
      EXPECT_EQ(board->IsUngroupedTrackObject(object), std::optional<bool>(counted.contains(object)));
    // One listing shared by all of them answers alike, the taken-out tracks included.
    oBoard::cTrackListing listing;
    for (const std::unique_ptr<oAny>& object : takenOut)
      tracks.push_back(object.get());
    for (oAny* object : tracks)
      EXPECT_EQ(board->IsUngroupedTrackObject(object, &listing), board->IsUngroupedTrackObject(object));
    // A group and a signal are neither tracks nor vias, so the answer must be empty, which is
    // different from false.
    for (oAny* other : {static_cast<oAny*>(lists.Group("A")), static_cast<oAny*>(board->FindSignal(QStringLiteral("S1")))})
      EXPECT_FALSE(board->IsUngroupedTrackObject(other).has_value());
  }
}
