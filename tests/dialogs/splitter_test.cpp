// The splitter and the tree widget that remember their layout, the tree search and
// the popup menu.
#include "dialogs/widgets/popupmenu.h"
#include "popup_answer.h"
#include "dialogs/widgets/splitter.h"
#include "dialogs/widgets/treewidget.h"
#include "kelvorc.h"
#include "qt_print.h"
#include "scoped_setting.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace SplitterTest {
// A shown splitter of two panes, the given total width apart from the handle.
std::unique_ptr<cSplitter> MakeSplitter(const QString& name, int width = 800)
{
  // A null name picks the constructor that takes no name, so both ways of creating a splitter go
  // through this helper.
  auto splitter = name.isNull() ? std::make_unique<cSplitter>(nullptr)
                                : std::make_unique<cSplitter>(Qt::Horizontal, nullptr, name);
  splitter->addWidget(new QWidget);
  splitter->addWidget(new QWidget);
  // The handle takes its width from the total. Adding it leaves exactly the given width for the
  // panes, so sizes such as 240 and 560 fit without being scaled.
  splitter->resize(width + splitter->handleWidth(), 100);
  splitter->show();
  QApplication::processEvents();
  return splitter;
}

QString Stored(const char* key)
{
  return KelvoRc.GetString(QString::fromLatin1(key));
}
}  // namespace SplitterTest

using namespace SplitterTest;

TEST(Splitter, AnUnnamedSplitterRemembersNothing)
{
  // This is the key that an empty name would give. The values stored there must be neither applied
  // to the splitter nor overwritten by it.
  cScopedSetting sizes(".Sizes", "100 700");
  auto splitter = MakeSplitter(QString());
  EXPECT_NE(splitter->sizes(), QList<int>({100, 700}));
  EXPECT_TRUE(splitter->opaqueResize());
  EXPECT_FALSE(splitter->childrenCollapsible());
  splitter->setSizes({300, 500});
  splitter.reset();
  EXPECT_EQ(Stored(".Sizes"), QStringLiteral("100 700"));
}

TEST(Splitter, SizesWithoutStatesGoAndComeBack)
{
  cScopedSetting sizes("Test.Split.Sizes", nullptr);
  auto splitter = MakeSplitter("Test.Split");
  EXPECT_EQ(splitter->objectName(), QStringLiteral("Test.Split"));
  // Panes without any minimum size get 20 pixels on each axis.
  EXPECT_EQ(splitter->widget(0)->minimumSize(), QSize(20, 20));
  splitter->setSizes({240, 560});
  // The sizes are written when the splitter is destroyed, so it is reset before the setting is
  // read.
  splitter.reset();
  EXPECT_EQ(Stored("Test.Split.Sizes"), QStringLiteral("240 560"));
  splitter = MakeSplitter("Test.Split");
  EXPECT_EQ(splitter->sizes(), QList<int>({240, 560}));
}

TEST(Splitter, TheFloorOnlyAppliesOnAnAxisWithoutMinimum)
{
  cSplitter splitter(Qt::Vertical, nullptr, QString());
  auto* label = new QLabel("some text");
  splitter.addWidget(label);
  splitter.show();
  QApplication::processEvents();
  // A label with text has a minimum size hint on both axes, so its explicit minimum stays 0. The
  // bare widgets of the test above have no such hint and get the floor.
  EXPECT_EQ(label->minimumWidth(), 0);
  EXPECT_EQ(label->minimumHeight(), 0);
}

TEST(Splitter, EachViewStateKeepsItsOwnSizes)
{
  cScopedSetting sizes("Test.States.Sizes", nullptr);
  auto splitter = MakeSplitter("Test.States");
  // SaveState() keeps the current sizes under the state selected so far and then switches to the
  // given one, showing its sizes if it has any. So 300 500 goes to state 0 with the switch to 1,
  // and 120 680 to state 1 with the switch back.
  splitter->SaveState(0);
  splitter->setSizes({300, 500});
  splitter->SaveState(1);
  splitter->setSizes({120, 680});
  splitter->SaveState(0);
  EXPECT_EQ(splitter->sizes(), QList<int>({300, 500}));
  splitter.reset();
  // Each group starts with '#' and the state number. The state that is current at the end is
  // written along with the other.
  EXPECT_EQ(Stored("Test.States.Sizes"), QStringLiteral("#0 300 500 #1 120 680"));
  // After a restart the first state the owner selects is shown.
  splitter = MakeSplitter("Test.States");
  // The sizes for state 1 are shown although the splitter was last closed in state 0.
  splitter->SaveState(1);
  EXPECT_EQ(splitter->sizes(), QList<int>({120, 680}));
  splitter->SaveState(0);
  EXPECT_EQ(splitter->sizes(), QList<int>({300, 500}));
}

TEST(Splitter, StoredValuesThatDoNotFitHarmNothing)
{
  const struct {
    const char* value;
    int state;       // selected after the restore, -1 none
    QList<int> shown;  // empty: whatever the splitter makes of it
    const char* written;
  } cases[] = {
      // A group of zeros is neither read nor written.
      {"#0 0 0 #1 100 700", 0, {}, nullptr},
      {"#0 0 0 #1 100 700", 1, {100, 700}, "#1 100 700"},
      // Groups are not applied while no state is selected.
      {"#0 300 500", -1, {}, "#0 300 500"},
      {"50", -1, {}, nullptr},
      {"x y", -1, {}, nullptr},
  };
  for (const auto& c : cases) {
    // Declared before the splitter and in scope until the end of the pass, so the value is in
    // place for the restore and for what the destructor writes.
    cScopedSetting sizes("Test.Odd.Sizes", c.value);
    auto splitter = MakeSplitter("Test.Odd");
    if (c.state >= 0)
      splitter->SaveState(c.state);
    const QList<int> shown = splitter->sizes();
    ASSERT_EQ(shown.size(), 2) << c.value;
    // However odd the stored value is, no pane may end up with a size of zero and so out of the
    // user's reach.
    EXPECT_GT(shown[0], 0) << c.value;
    EXPECT_GT(shown[1], 0) << c.value;
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(shown, c.shown) << c.value;
    }
    splitter.reset();
    // A null pointer means that the case makes no claim about what is written.
    if (c.written) {
      EXPECT_EQ(Stored("Test.Odd.Sizes"), QString::fromLatin1(c.written)) << c.value;
    }
  }
  // A splitter never shown has only zero sizes: nothing is written.
  cScopedSetting unset("Test.Hidden.Sizes", nullptr);
  {
    // The inner block destroys the splitter, and with it any write happens, before the key is
    // looked up.
    cSplitter hidden(Qt::Horizontal, nullptr, "Test.Hidden");
    hidden.addWidget(new QWidget);
    hidden.addWidget(new QWidget);
    hidden.SaveState(0);
  }
  EXPECT_FALSE(KelvoRc.Contains("Test.Hidden.Sizes"));
}

namespace TreeWidgetTest {
std::unique_ptr<cTreeWidget> MakeTree(const QString& name, int columns = 3)
{
  auto tree = std::make_unique<cTreeWidget>(nullptr, name);
  tree->setColumnCount(columns);
  tree->setSortingEnabled(true);
  // A stretched last column would be widened to fill the tree, and the widths set by a test would
  // not hold.
  tree->header()->setStretchLastSection(false);
  // Added out of order, so the position of an item shows whether and how the tree was sorted.
  for (const char* text : {"b", "a", "c"})
    new QTreeWidgetItem(tree.get(), QStringList{text, text, text});
  tree->resize(600, 300);
  tree->show();
  QApplication::processEvents();
  return tree;
}
}  // namespace TreeWidgetTest

TEST(TreeWidget, SortOrderWidthsAndColumnOrderGoAndComeBack)
{
  using namespace TreeWidgetTest;
  cScopedSetting header("Test.Tree.Header", nullptr);
  auto tree = MakeTree("Test.Tree.Header");
  tree->sortByColumn(2, Qt::DescendingOrder);
  tree->setColumnWidth(0, 120);
  tree->setColumnWidth(1, 200);
  tree->setColumnWidth(2, 80);
  tree->header()->moveSection(1, 2);  // visual order: 0, 2, 1
  tree.reset();
  // The first number is the sort column counted from 1, negative for descending: column 2 gives
  // -3. Counting from 1 lets column 0 carry a sign too. The pairs of column and width follow in
  // visual order, which is how the moved column is remembered.
  EXPECT_EQ(Stored("Test.Tree.Header"), QStringLiteral("-3 0:120 2:200 1:80"));
  tree = MakeTree("Test.Tree.Header");
  EXPECT_EQ(tree->header()->sortIndicatorSection(), 2);
  EXPECT_EQ(tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("c"));
  EXPECT_EQ(tree->header()->visualIndex(1), 2);
  EXPECT_EQ(tree->header()->visualIndex(2), 1);
  EXPECT_EQ(tree->columnWidth(0), 120);
  EXPECT_EQ(tree->columnWidth(2), 80);
  // The column shown last keeps the width it has.
  EXPECT_NE(tree->columnWidth(1), 200);
}

TEST(TreeWidget, StoredValuesThatDoNotFitHarmNothing)
{
  using namespace TreeWidgetTest;
  // The values name more columns than the tree has, columns 9 and -4, words instead of numbers, a
  // missing width and a surplus colon. The tree has to keep its two columns and three items with
  // each of them.
  for (const char* value : {"1 0:50 1:60 2:70 3:80 4:90", "2 9:50 -4:60 x", "0", "abc", "1 0:", "5 0:1:2"}) {
    cScopedSetting header("Test.Tree.Odd", value);
    auto tree = MakeTree("Test.Tree.Odd", 2);
    EXPECT_EQ(tree->topLevelItemCount(), 3) << value;
    EXPECT_EQ(tree->header()->count(), 2) << value;
    for (int column = 0; column < 2; ++column)
      EXPECT_GE(tree->header()->visualIndex(column), 0) << value;
  }
  cScopedSetting unnamed("", nullptr);
  MakeTree(QString()).reset();
  EXPECT_FALSE(KelvoRc.Contains(QString()));
}

TEST(TreeWidget, SpaceActivatesTheCurrentItemOnceAndReturnGoesToTheWindow)
{
  using namespace TreeWidgetTest;
  auto tree = MakeTree(QString());
  tree->setCurrentItem(tree->topLevelItem(1));
  // Making an item current also selects it. The selection is cleared so that the empty one
  // expected below shows that Space did not select the item again.
  tree->clearSelection();
  QList<QTreeWidgetItem*> activated;
  QObject::connect(tree.get(), &QTreeWidget::itemActivated,
                   [&](QTreeWidgetItem* item, int column) {
                     activated << item;
                     EXPECT_EQ(column, 0);
                   });
  const struct {
    int key;
    const char* text;
    bool accepted;  // taken by the tree, or left for the window
    int activations;
  } cases[] = {
    {Qt::Key_Space, " ", true, 1},
    {Qt::Key_Return, "\r", false, 0},
    {Qt::Key_Enter, "\r", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    activated.clear();
    // The tree has no parent here, so a key it leaves alone is not passed on, and the accepted
    // flag tells what the tree itself decided.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QLatin1String(c.text));
    QApplication::sendEvent(tree.get(), &press);
    EXPECT_EQ(press.isAccepted(), c.accepted);
    EXPECT_EQ(activated.size(), c.activations);
    for (QTreeWidgetItem* item : activated)
      EXPECT_EQ(item, tree->topLevelItem(1));
    // What the tree acted on is not handed to the item view's own keys as well.
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
  }
}

TEST(TreeWidgetSearch, HidesTopLevelItemsWithoutTheNeedle)
{
  QTreeWidget tree;
  tree.setColumnCount(2);
  // The needle "gn" is in the searched column 1 of the first item only. The second has "gnd" in
  // column 0, which must not count.
  auto* gnd = new QTreeWidgetItem(&tree, QStringList{"x", "GND"});
  auto* vcc = new QTreeWidgetItem(&tree, QStringList{"gnd", "VCC"});
  auto* child = new QTreeWidgetItem(vcc, QStringList{"y", "other"});
  cTreeWidgetSearch search(&tree, 1, "Search");
  EXPECT_EQ(search.GetLineEdit()->placeholderText(), QStringLiteral("Search"));
  EXPECT_EQ(search.SearchTextEdited("gn"), 2);
  EXPECT_FALSE(gnd->isHidden());
  EXPECT_TRUE(vcc->isHidden());
  // Only top-level items get the hidden flag. The child keeps its own and disappears from view
  // with its parent.
  EXPECT_FALSE(child->isHidden());
  search.SearchTextEdited("");
  EXPECT_FALSE(vcc->isHidden());
  // Edits of the user reach it.
  search.GetLineEdit()->setFocus();
  // insert() counts as an edit by the user, whereas setText() would not emit textEdited. "cc" is
  // found in "VCC" but not in "GND".
  search.GetLineEdit()->insert("cc");
  EXPECT_TRUE(gnd->isHidden());
}


TEST(PopupMenu, TitleEntriesAndTheChosenIndex)
{
  // The list has no count, so the null pointer marks its end.
  const char* const entries[] = {"Copy", "Move", "Delete", nullptr};
  cPopupMenu menu(entries, "Part R1");
  const QList<QAction*> actions = menu.actions();
  // The title and its separator come before the three entries.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Part R1"));
  EXPECT_TRUE(actions[1]->isSeparator());
  // The answer is prepared before Execute(), which waits for a choice. It counts all actions,
  // title and separator included, while GetIndex() counts the entries only: action 4 is entry 4 -
  // 2 = 2.
  AnswerPopup(4);
  EXPECT_TRUE(menu.Execute());
  EXPECT_EQ(menu.GetIndex(), 2);
  EXPECT_EQ(menu.GetText(), QStringLiteral("Delete"));
  // The menu is left without a choice this time, and the index and text of the run before must not
  // remain.
  AnswerPopup(-1);
  EXPECT_FALSE(menu.Execute());
  EXPECT_EQ(menu.GetIndex(), -1);
  EXPECT_TRUE(menu.GetText().isNull());

  // With strings a null QString ends the list.
  const QString texts[] = {"One", "Two", QString()};
  cPopupMenu untitled(texts);
  ASSERT_EQ(untitled.actions().size(), 2);
  // Without a title the entries start at action 0, so index 1 is "Two".
  SetMenuEntryEnabled(&untitled, 1, false);
  EXPECT_TRUE(untitled.actions()[0]->isEnabled());
  EXPECT_FALSE(untitled.actions()[1]->isEnabled());
}
