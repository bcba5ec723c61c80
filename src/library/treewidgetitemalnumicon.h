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
  explicit cTreeWidgetItemAlnumIcon(QTreeWidgetItem* parent);
  // The six values go to columns 0 to 5 through SetColumnValue.
  cTreeWidgetItemAlnumIcon(QTreeWidget* tree, const QVariant& v0, const QVariant& v1, const QVariant& v2,
                           const QVariant& v3, const QVariant& v4, const QVariant& v5);
  cTreeWidgetItemAlnumIcon(QTreeWidgetItem* parent, const QVariant& v0, const QVariant& v1, const QVariant& v2,
                           const QVariant& v3, const QVariant& v4, const QVariant& v5);

  bool operator<(const QTreeWidgetItem& other) const override;
  // An icon sets the column's icon, any other value its text; an invalid value leaves
  // the column as it is.
  virtual void SetColumnValue(int column, const QVariant& value);

protected:
  // The upper-cased natural order of the column's texts, or the icons of rows without text.
  bool LessByTextOrIcon(const QTreeWidgetItem& other, int column) const;
  void SetColumnValues(const QVariant& v0, const QVariant& v1, const QVariant& v2, const QVariant& v3,
                       const QVariant& v4, const QVariant& v5);
};
