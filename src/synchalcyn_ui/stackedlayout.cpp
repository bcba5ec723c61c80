#include "synchalcyn_ui/stackedlayout.h"

#include <QLayoutItem>
#include <QWidget>

cStackedLayout::cStackedLayout() = default;

void cStackedLayout::SetSizeMode(int mode)
{
  if (currentChangedConnection)
    disconnect(currentChangedConnection);
  currentChangedConnection = QMetaObject::Connection();
  if (mode == SizeFromCurrentPage)
    currentChangedConnection = connect(this, &QStackedLayout::currentChanged, this, [this] {
      if (QWidget* owner = parentWidget())
        owner->adjustSize();
    });
  sizeMode = mode;
}

QSize cStackedLayout::sizeHint() const
{
  if (sizeMode != SizeFromCurrentPage)
    return QStackedLayout::sizeHint();
  const int index = currentIndex();
  if (index < 0)
    return QSize(0, 0);
  QLayoutItem* item = itemAt(index);
  return item ? item->sizeHint() : QSize(0, 0);
}

QSize cStackedLayout::minimumSize() const
{
  if (sizeMode != SizeFromCurrentPage)
    return QStackedLayout::minimumSize();
  const int index = currentIndex();
  if (index < 0)
    return QSize(0, 0);
  QLayoutItem* item = itemAt(index);
  return item ? item->minimumSize() : QSize(0, 0);
}
