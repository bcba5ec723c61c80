/*
 * Paints a cell in two passes, first the style's normal drawing with the icon held back, then the
 * decoration on top in the middle of the cell. The icon has to be left out of the first pass, or
 * it would appear twice.
 */
#include "UI/decorationitemdelegate.h"

#include <QApplication>
#include <QIcon>
#include <QModelIndex>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVariant>
#include <QWidget>

cDecorationItemDelegate::cDecorationItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void cDecorationItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // Without this feature the style also reserves no room for an icon beside the text.
  cell.features &= ~QStyleOptionViewItem::HasDecoration;
  const QVariant decoration = index.data(Qt::DecorationRole);
  if (!decoration.isValid()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  cell.icon = QIcon();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

  QPixmap pixmap;
  const QIcon icon = decoration.value<QIcon>();
  if (!icon.isNull()) {
    pixmap = icon.pixmap(option.decorationSize, QIcon::Normal, QIcon::Off);
  } else {
    pixmap = decoration.value<QPixmap>();
    if (!pixmap.isNull())
      pixmap = pixmap.scaled(option.decorationSize, Qt::KeepAspectRatio, Qt::FastTransformation);
  }
  if (pixmap.isNull())
    return;
  // The pixmap's size is in device pixels; centre its logical size.
  const qreal ratio = pixmap.devicePixelRatio();
  // A pixmap 32 pixels wide at ratio 2 is 16 wide on screen, so it starts 8 left of the centre.
  const QPoint half(qRound(pixmap.width() / 2.0 / ratio), qRound(pixmap.height() / 2.0 / ratio));
  painter->drawPixmap(option.rect.center() - half, pixmap);
}
