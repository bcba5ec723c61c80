/*
 * Hands a mouse press to QListView only when it hits a valid index, and drops it otherwise.
 */
#include "UI/Inspector/selectionfilterlistview.h"

#include <QModelIndex>
#include <QMouseEvent>

cSelectionFilterListView::cSelectionFilterListView(QWidget* parent) : QListView(parent) {}

void cSelectionFilterListView::mousePressEvent(QMouseEvent* event)
{
  if (indexAt(event->pos()).isValid())
    QListView::mousePressEvent(event);
}
