/*
 * Orders tree items by natural sort keys of their upper-cased texts, in the column the tree is
 * sorted by.
 */
#include "dialogs/widgets/treewidgetitemalnum.h"

#include "texttools.h"

#include <QTreeWidget>

cTreeWidgetItemAlnum::cTreeWidgetItemAlnum(QTreeWidget* tree, const QString& text0, const QString& text1,
                                           const QString& text2)
  : QTreeWidgetItem(tree)
{
  const QString texts[] = {text0, text1, text2};
  // Only null is skipped; an empty text that is not null is still set.
  for (int column = 0; column < 3; ++column)
    if (!texts[column].isNull())
      setText(column, texts[column]);
}

bool cTreeWidgetItemAlnum::operator<(const QTreeWidgetItem& other) const
{
  const QTreeWidget* tree = treeWidget();
  // An item outside a tree has no sort column to ask for, so column 0 is compared.
  const int column = tree ? tree->sortColumn() : 0;
  return MakeNaturalSortKey(text(column).toUpper()) < MakeNaturalSortKey(other.text(column).toUpper());
}
