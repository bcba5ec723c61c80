// A tree row of the library lists that sorts as people read names: the upper-cased
// texts of the sort column compared by their natural keys (R2 before R10), and rows
// without text by their icons.
#pragma once

#include <QTreeWidgetItem>
#include <QVariant>

class QTreeWidget;

class cTreeWidgetItemAlnumIcon : public QTreeWidgetItem
{
public:
  explicit cTreeWidgetItemAlnumIcon(QTreeWidget* tree = nullptr);

  bool operator<(const QTreeWidgetItem& other) const override;
  // An icon sets the column's icon, any other value its text.
  void SetColumn(int column, const QVariant& value);
};
