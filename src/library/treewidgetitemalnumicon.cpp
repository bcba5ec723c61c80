#include "library/treewidgetitemalnumicon.h"

#include "texttools.h"

#include <QIcon>
#include <QString>
#include <QTreeWidget>

cTreeWidgetItemAlnumIcon::cTreeWidgetItemAlnumIcon(QTreeWidget* tree) : QTreeWidgetItem(tree) {}

bool cTreeWidgetItemAlnumIcon::operator<(const QTreeWidgetItem& other) const
{
  const QTreeWidget* tree = treeWidget();
  const int column = tree ? tree->sortColumn() : 0;
  const QString mine = text(column);
  const QString theirs = other.text(column);
  if (mine.isEmpty() && theirs.isEmpty()) {
    const QIcon myIcon = icon(column);
    const QIcon theirIcon = other.icon(column);
    if (!myIcon.isNull() && !theirIcon.isNull())
      return myIcon.cacheKey() < theirIcon.cacheKey();
  }
  return MakeNaturalSortKey(mine.toUpper()) < MakeNaturalSortKey(theirs.toUpper());
}

void cTreeWidgetItemAlnumIcon::SetColumn(int column, const QVariant& value)
{
  if (value.canConvert<QIcon>() && value.userType() == qMetaTypeId<QIcon>())
    setIcon(column, value.value<QIcon>());
  else
    setText(column, value.toString());
}
