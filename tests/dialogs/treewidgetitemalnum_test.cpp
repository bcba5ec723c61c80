// Tree items that sort numbers within their texts by value and ignore case.
#include "dialogs/widgets/treewidgetitemalnum.h"

#include <QStringList>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Walks the top-level items in their present order, so the returned list shows the row order that
// the last sort left behind.
QStringList Column(const QTreeWidget& tree, int column)
{
  QStringList texts;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    texts << tree.topLevelItem(i)->text(column);
  return texts;
}

} // namespace

TEST(TreeWidgetItemAlnum, SortsBySortColumnNaturallyAndIgnoringCase)
{
  QTreeWidget tree;
  tree.setColumnCount(3);
  // The tree owns each item built with it as parent and deletes it, so these pointers need no
  // delete.
  new cTreeWidgetItemAlnum(&tree, QStringLiteral("10"), QStringLiteral("bottom"), QStringLiteral("x9"));
  new cTreeWidgetItemAlnum(&tree, QStringLiteral("2"), QStringLiteral("Route2"), QStringLiteral("X10"));
  new cTreeWidgetItemAlnum(&tree, QStringLiteral("1"), QStringLiteral("route10"), QStringLiteral("x1"));
  const struct {
    int column;
    Qt::SortOrder order;
    QStringList numbers;  // column 0 after sorting
  } cases[] = {
      {0, Qt::AscendingOrder, {"1", "2", "10"}},
      {0, Qt::DescendingOrder, {"10", "2", "1"}},
      {1, Qt::AscendingOrder, {"10", "2", "1"}},   // bottom, Route2, route10
      {2, Qt::AscendingOrder, {"1", "10", "2"}},   // x1, x9, X10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    // Rows are identified by column 0 whatever column was sorted: column 2 sorts as x1, x9, X10
    // and so gives rows 1, 10, 2, where a plain text comparison would put X10 first.
    tree.sortItems(c.column, c.order);
    EXPECT_EQ(Column(tree, 0), c.numbers);
  }
}

TEST(TreeWidgetItemAlnum, NullTextsLeaveTheirColumnsUnset)
{
  QTreeWidget tree;
  tree.setColumnCount(3);
  // A null QString leaves the column without data, while a non-null empty string stores one.
  // text() is empty for both, so only the validity of data() tells them apart.
  cTreeWidgetItemAlnum* item = new cTreeWidgetItemAlnum(&tree, QStringLiteral("7"), QString(), QStringLiteral(""));
  EXPECT_EQ(item->treeWidget(), &tree);
  EXPECT_EQ(item->text(0), QStringLiteral("7"));
  EXPECT_FALSE(item->data(1, Qt::DisplayRole).isValid());
  EXPECT_TRUE(item->data(2, Qt::DisplayRole).isValid());
}
