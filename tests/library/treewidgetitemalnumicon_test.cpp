// The order of library list rows: names as people read them, case ignored, and rows
// without text by their icons.
#include "library/treewidgetitemalnumicon.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QTreeWidget>

#include <gtest/gtest.h>

TEST(TreeWidgetItemAlnumIcon, NamesSortNaturallyWithoutRegardToCase)
{
  struct tCase {
    const char* first;
    const char* second;
    bool less;
  };
  // Runs of digits compare by value, so R2 comes before R10, and A10 is not less than a2 because
  // 10 exceeds 2. A name that is the start of another comes first. SO8 and so8 count as equal, so
  // neither is less.
  const tCase cases[] = {
    {"R2", "R10", true},   {"R10", "R2", false}, {"r2", "R10", true},  {"A10", "a2", false},
    {"c0805", "C0805+", true}, {"C0805+", "C08055", true}, {"SO8", "so8", false}, {"", "A", true},
  };
  QTreeWidget tree;
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " < " + c.second);
    // The tree is the parent and deletes its rows, so the test frees nothing.
    auto* first = new cTreeWidgetItemAlnumIcon(&tree);
    first->SetColumnValue(0, QString::fromLatin1(c.first));
    auto* second = new cTreeWidgetItemAlnumIcon(&tree);
    second->SetColumnValue(0, QString::fromLatin1(c.second));
    EXPECT_EQ(*first < *second, c.less);
  }
}

TEST(TreeWidgetItemAlnumIcon, RowsWithoutTextSortByTheirIcons)
{
  QTreeWidget tree;
  QPixmap red(4, 4);
  red.fill(Qt::red);
  QPixmap blue(4, 4);
  blue.fill(Qt::blue);
  const QIcon redIcon(red);
  const QIcon blueIcon(blue);
  auto* redRow = new cTreeWidgetItemAlnumIcon(&tree);
  redRow->SetColumnValue(0, QVariant::fromValue(redIcon));
  auto* blueRow = new cTreeWidgetItemAlnumIcon(&tree);
  blueRow->SetColumnValue(0, QVariant::fromValue(blueIcon));
  // An icon goes into the column's icon, not its text.
  EXPECT_TRUE(redRow->text(0).isEmpty());
  EXPECT_FALSE(redRow->icon(0).isNull());
  // A cache key depends on how the pixmaps were created and not on their colours. The expected
  // order is therefore worked out from the keys, and both directions are checked against it.
  const bool redFirst = redRow->icon(0).cacheKey() < blueRow->icon(0).cacheKey();
  EXPECT_EQ(*redRow < *blueRow, redFirst);
  EXPECT_EQ(*blueRow < *redRow, !redFirst);
}
