/*
 * Answers size queries either from the current page alone or, through the base class, from all
 * pages, as the mode set by SetSizeMode decides.
 */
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

// The measure is a pointer to member, so both size queries share one check for a missing page; an
// empty stack has the current index -1.
QSize cStackedLayout::CurrentPageSize(QSize (QLayoutItem::*measure)() const) const
{
  const int index = currentIndex();
  QLayoutItem* item = index >= 0 ? itemAt(index) : nullptr;
  return item ? (item->*measure)() : QSize(0, 0);
}

QSize cStackedLayout::sizeHint() const
{
  if (sizeMode != SizeFromCurrentPage)
    return QStackedLayout::sizeHint();
  return CurrentPageSize(&QLayoutItem::sizeHint);
}

QSize cStackedLayout::minimumSize() const
{
  if (sizeMode != SizeFromCurrentPage)
    return QStackedLayout::minimumSize();
  return CurrentPageSize(&QLayoutItem::minimumSize);
}
