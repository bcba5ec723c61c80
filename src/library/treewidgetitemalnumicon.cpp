/*
 * Fills the cells of a library tree row from QVariants and decides where the row stands when the
 * tree sorts. The constructors that take values hand them through SetColumnValues to
 * SetColumnValue, which makes each one an icon or a text. While sorting, the tree calls operator<,
 * which picks the sort column and leaves the comparison to LessByTextOrIcon.
 */
#include "library/treewidgetitemalnumicon.h"

#include "texttools.h"

#include <QIcon>
#include <QString>
#include <QTreeWidget>

cTreeWidgetItemAlnumIcon::cTreeWidgetItemAlnumIcon(QTreeWidget* tree) : QTreeWidgetItem(tree) {}

cTreeWidgetItemAlnumIcon::cTreeWidgetItemAlnumIcon(QTreeWidgetItem* parent) : QTreeWidgetItem(parent) {}

cTreeWidgetItemAlnumIcon::cTreeWidgetItemAlnumIcon(QTreeWidget* tree, const QVariant& v0, const QVariant& v1,
                                                   const QVariant& v2, const QVariant& v3, const QVariant& v4,
                                                   const QVariant& v5)
    : QTreeWidgetItem(tree)
{
  SetColumnValues(v0, v1, v2, v3, v4, v5);
}

cTreeWidgetItemAlnumIcon::cTreeWidgetItemAlnumIcon(QTreeWidgetItem* parent, const QVariant& v0, const QVariant& v1,
                                                   const QVariant& v2, const QVariant& v3, const QVariant& v4,
                                                   const QVariant& v5)
    : QTreeWidgetItem(parent)
{
  SetColumnValues(v0, v1, v2, v3, v4, v5);
}

void cTreeWidgetItemAlnumIcon::SetColumnValues(const QVariant& v0, const QVariant& v1, const QVariant& v2,
                                               const QVariant& v3, const QVariant& v4, const QVariant& v5)
{
  // Called from the constructors: the base's own handling, whatever a subclass adds.
  const QVariant values[] = {v0, v1, v2, v3, v4, v5};
  for (int column = 0; column < 6; ++column)
    cTreeWidgetItemAlnumIcon::SetColumnValue(column, values[column]);
}

bool cTreeWidgetItemAlnumIcon::operator<(const QTreeWidgetItem& other) const
{
  const QTreeWidget* tree = treeWidget();
  // A row that is in no tree has no sort column to ask for, so it is compared by column 0.
  return LessByTextOrIcon(other, tree ? tree->sortColumn() : 0);
}

bool cTreeWidgetItemAlnumIcon::LessByTextOrIcon(const QTreeWidgetItem& other, int column) const
{
  const QString mine = text(column);
  const QString theirs = other.text(column);
  if (mine.isEmpty() && theirs.isEmpty()) {
    const QIcon myIcon = icon(column);
    const QIcon theirIcon = other.icon(column);
    // Cache keys bring rows with the same icon together. If either icon is missing, the two empty
    // texts compare as equal and neither row goes first.
    if (!myIcon.isNull() && !theirIcon.isNull())
      return myIcon.cacheKey() < theirIcon.cacheKey();
  }
  return MakeNaturalSortKey(mine.toUpper()) < MakeNaturalSortKey(theirs.toUpper());
}

void cTreeWidgetItemAlnumIcon::SetColumnValue(int column, const QVariant& value)
{
  if (!value.isValid())
    return;
  // A value that is neither an icon nor convertible to text changes nothing either.
  if (value.userType() == qMetaTypeId<QIcon>())
    setIcon(column, value.value<QIcon>());
  else if (value.canConvert<QString>())
    setText(column, value.toString());
}
