/*
 * Supplies defaults that ignore a design manager's notifications, and a few panel widgets with
 * fixed layout behaviour. A manager overrides just the notifications it needs. The scroll area
 * keeps content and vertical bar in step: event refreshes the content's margin, and eventFilter
 * adjusts the area's minimum width when the content resizes. The delegate paints check states
 * itself and leaves editing nothing to work on.
 */
#include "dialogs/widgets/designmanagerbase.h"

#include <QCheckBox>
#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>

void BaseDesignManager::SaveState(Writer writer)
{
  Q_UNUSED(writer);
}

bool BaseDesignManager::RestoreState(Reader reader)
{
  Q_UNUSED(reader);
  return false;
}

void BaseDesignManager::Refresh()
{
}

void BaseDesignManager::DesignChanged(const ObjectSet& inserted, const ObjectSet& removed, const ObjectSet& changed,
                                      bool undone)
{
  Q_UNUSED(inserted);
  Q_UNUSED(removed);
  Q_UNUSED(changed);
  Q_UNUSED(undone);
}

void BaseDesignManager::NetClassesChanged(const std::vector<int>& added, const std::vector<int>& removed,
                                          const std::vector<int>& changed)
{
  Q_UNUSED(added);
  Q_UNUSED(removed);
  Q_UNUSED(changed);
}

void BaseDesignManager::SelectionChanged(QItemSelectionModel* selection)
{
  Q_UNUSED(selection);
}

cVerticalScrollArea::cVerticalScrollArea(QWidget* parent) : QScrollArea(parent)
{
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Does nothing until a content widget with a layout is set. A visible bar 14 pixels wide gives a
// right margin of 14, a hidden one gives 0.
void cVerticalScrollArea::UpdateMargins()
{
  QScrollBar* bar = verticalScrollBar();
  if (!bar || !widget() || !widget()->layout())
    return;
  widget()->layout()->setContentsMargins(0, 0, bar->isVisible() ? bar->width() : 0, 0);
}

bool cVerticalScrollArea::event(QEvent* event)
{
  // The base class goes first, since handling the event may show, hide or resize the bar that
  // UpdateMargins measures.
  const bool result = QScrollArea::event(event);
  UpdateMargins();
  return result;
}

// QScrollArea installs itself as event filter on the widget given to setWidget, which is how the
// content's resizes arrive here. With the horizontal bar always off, content wider than the area
// could not be scrolled to, so the minimum width follows the content.
bool cVerticalScrollArea::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == widget() && event->type() == QEvent::Resize)
    setMinimumWidth(widget()->minimumSizeHint().width() +
                    (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0));
  return QScrollArea::eventFilter(watched, event);
}

void cCenterAlignCheckboxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
  if (!index.isValid())
    return;
  const QVariant state = index.data(Qt::CheckStateRole);
  // Cells without a check state get the normal item painting, so the delegate can also be set on
  // columns that mix both.
  if (!state.isValid()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // This box is never shown; it only lends its look to the cell through render.
  QCheckBox box;
  box.setPalette(option.palette);
  // Partially checked draws as checked.
  box.setChecked(state.toInt() != Qt::Unchecked);
  painter->save();
  const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  if (option.state & QStyle::State_Selected)
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
  else if (option.state & QStyle::State_MouseOver)
    painter->fillRect(option.rect, QColor(QStringLiteral("#CDEAF8")));
  const QSize hint = box.sizeHint();
  box.resize(hint);
  // The painter's origin moves so that the box lands in the middle: a cell centre of (100, 50) and
  // a hint of 20 by 16 give (90, 42). save and restore keep the shift from reaching the next cell.
  painter->translate(option.rect.center().x() - hint.width() / 2, option.rect.center().y() - hint.height() / 2);
  box.render(painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  painter->restore();
}

// An empty widget takes the editor's place, so editing opens no text field. setEditorData and
// setModelData transfer nothing, which leaves the model's value alone.
QWidget* cCenterAlignCheckboxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const
{
  Q_UNUSED(option);
  Q_UNUSED(index);
  return new QWidget(parent);
}

void cCenterAlignCheckboxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  Q_UNUSED(editor);
  Q_UNUSED(index);
}

void cCenterAlignCheckboxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                const QModelIndex& index) const
{
  Q_UNUSED(editor);
  Q_UNUSED(model);
  Q_UNUSED(index);
}

HToolBar::HToolBar(QWidget* parent) : QToolBar(parent)
{
  setIconSize(QSize(16, 16));
  if (layout()) {
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
  }
}

HToolBar::~HToolBar() = default;
