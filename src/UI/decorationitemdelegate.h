// An item delegate for lists whose entries are pictures only: the icon covers the whole
// cell instead of standing at its left in the icon size.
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

  // An item with an icon: the background as the style draws it (selection and hover
  // included), then the icon over the whole cell. Other items as usual.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
