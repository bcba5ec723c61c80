#include "UI/decorationitemdelegate.h"

#include <QApplication>
#include <QIcon>
#include <QModelIndex>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVariant>
#include <QWidget>

cDecorationItemDelegate::cDecorationItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void cDecorationItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
  const QVariant decoration = index.data(Qt::DecorationRole);
  const QIcon icon = decoration.value<QIcon>();
  if (icon.isNull()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  // The style draws the cell's panel only; the picture is ours.
  background.icon = QIcon();
  background.text.clear();
  background.features &= ~QStyleOptionViewItem::HasDecoration;
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
  const QIcon::Mode mode = !(option.state & QStyle::State_Enabled) ? QIcon::Disabled
                           : (option.state & QStyle::State_Selected) ? QIcon::Selected
                                                                      : QIcon::Normal;
  icon.paint(painter, option.rect, Qt::AlignCenter, mode, QIcon::Off);
}
