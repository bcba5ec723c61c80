/*
 * Sets up the two-column tree for library rows and routes its mouse, focus and drag events. A
 * right click asks the current row to build its own menu, drag enter and drop events go straight
 * to the canvas, and drag moves are judged here against an editor window. A flag raised when the
 * list gains the focus makes the next pressed row current and is lowered again by that press.
 */
#include "editor/liblistwidget.h"

#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "editor/libraryitems.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPoint>
#include <QStringList>
#include <QUrl>

#include <memory>

cLibListWidget::cLibListWidget(cDrawWindow* canvas, const QString& title, QWidget* parent)
  : QTreeWidget(parent), canvas(canvas)
{
  setColumnCount(2);
  setHeaderLabels(QStringList{title, QString()});
  // Left on, this setting would let the last section, the marker column, take up spare width that
  // the name column is meant to get.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::Stretch);
  resizeColumnToContents(1);
  setIndentation(0);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setAlternatingRowColors(true);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setAcceptDrops(true);
  connect(this, &QWidget::customContextMenuRequested, this, &cLibListWidget::slotContextMenu);
  connect(this, &QTreeWidget::itemPressed, this, &cLibListWidget::RowPressed);
}

void cLibListWidget::slotContextMenu(const QPoint& pos)
{
  // The current row is used, not the one under the pointer; the cast gives null for an item that
  // is no library row.
  auto* row = dynamic_cast<cListItemBase*>(currentItem());
  if (!row)
    return;
  // The menu has no parent, so the pointer deletes it once exec has returned.
  std::unique_ptr<QMenu> menu(row->BuildContextMenu());
  if (menu && !menu->actions().isEmpty())
    menu->exec(viewport()->mapToGlobal(pos));
}

void cLibListWidget::focusInEvent(QFocusEvent*)
{
  // Gaining the focus makes no row current by itself; the next press does.
  selectOnPress = true;
}

void cLibListWidget::RowPressed(QTreeWidgetItem* item)
{
  // A press without a preceding focus gain changes nothing here, so extended selections stay as
  // the tree made them.
  if (!selectOnPress || !item)
    return;
  selectOnPress = false;
  setCurrentItem(item);
}

// As on the canvas, the canvas's own handlers take the events: through the application
// they would come back to this list.
void cLibListWidget::dragEnterEvent(QDragEnterEvent* event)
{
  // QWidget::event is protected, while QObject::event is public and virtual; the cast therefore
  // reaches the canvas's own override.
  if (canvas)
    static_cast<QObject*>(canvas)->event(event);
  else
    event->ignore();
}

void cLibListWidget::dragMoveEvent(QDragMoveEvent* event)
{
  // The canvas's drop target is preferred; its editor window stands in when there is none, and
  // without a canvas the move is refused.
  cEditorWindow* window = canvas ? canvas->GetDropTarget() : nullptr;
  if (!window)
    window = canvas ? canvas->GetEditorWindow() : nullptr;
  const QMimeData* data = event->mimeData();
  // Of several dragged files only the first decides whether the drop is offered.
  if (window && data && data->hasUrls() && !data->urls().isEmpty() &&
      window->CanDropFile(data->urls().first().toLocalFile(), int(event->proposedAction()))) {
    event->setDropAction(event->proposedAction());
    event->accept();
    return;
  }
  event->ignore();
}

void cLibListWidget::dropEvent(QDropEvent* event)
{
  if (canvas)
    static_cast<QObject*>(canvas)->event(event);
  else
    event->ignore();
}
