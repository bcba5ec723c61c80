// An item delegate that draws an item's decoration centred in its cell, at the
// decoration size, instead of at the usual place beside the text.
#pragma once

#include <QStyledItemDelegate>

class QModelIndex;
class QObject;
class QPainter;
class QStyleOptionViewItem;

class cDecorationItemDelegate : public QStyledItemDelegate
{
  Q_OBJECT
public:
  explicit cDecorationItemDelegate(QObject* parent);

  // The cell as the style draws it without its icon (background, selection, focus and
  // text), then the decoration centred: an icon at the decoration size, a pixmap scaled
  // to it with its aspect kept. An item without a decoration is painted as usual.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
