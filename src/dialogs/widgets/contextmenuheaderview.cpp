/*
 * Gives a header view a right-click menu and keeps the columns marked as automatic out of sight
 * while their cells do not differ. setModel wires the model's change signals to ModelChanged,
 * which runs AutoHideColumns; that asks SectionClass whether a section is automatic and
 * IsSectionUniform whether its cells are alike. The menu is built anew for each right click, and
 * its entries call the resizing or visibility slots before emitting the matching signal. The paths
 * that fill the viewport first size sections to their contents, then hand the total to
 * SpreadOverViewport.
 */
#include "dialogs/widgets/contextmenuheaderview.h"

#include "dialogs/widgets/userrole.h"
#include "kelvoassert.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <memory>

namespace HeaderViewText {
QString Tr(const char* text)
{
  return Translate("ContextMenuHeaderView", text, nullptr);
}
}  // namespace HeaderViewText

ContextMenuHeaderView::Action::Action(QAction* action, QObject* parent, int logicalIndex)
    : QObject(parent), action(action), logicalIndex(logicalIndex)
{
}

void ContextMenuHeaderView::Action::SetChecked(bool Checked)
{
  action->setChecked(Checked);
}

void ContextMenuHeaderView::Action::SetEnabled(bool Enabled)
{
  action->setEnabled(Enabled);
}

void ContextMenuHeaderView::Action::SetCheckable(bool checkable)
{
  action->setCheckable(checkable);
}

void ContextMenuHeaderView::Action::SetToolTip(const QString& tip)
{
  action->setToolTip(tip);
}

QString ContextMenuHeaderView::Action::ToolTip() const
{
  return action->toolTip();
}

bool ContextMenuHeaderView::Action::IsCheckable() const
{
  return action->isCheckable();
}

bool ContextMenuHeaderView::Action::IsChecked() const
{
  return action->isChecked();
}

bool ContextMenuHeaderView::Action::IsEnabled() const
{
  return action->isEnabled();
}

// The wrapper is the connection's context, so the handler goes when the wrapper does. logicalIndex
// is read when the signal arrives, so a later SetLogicalIndex still takes effect. toggled also
// fires when SetChecked changes the state from code.
void ContextMenuHeaderView::Action::OnToggled(std::function<void(int, bool)> handler)
{
  connect(action, &QAction::toggled, this, [this, handler](bool checked) { handler(logicalIndex, checked); });
}

// Unlike toggled, triggered is not sent by setChecked, so this handler is not called for a state
// set from code.
void ContextMenuHeaderView::Action::OnTriggered(std::function<void(int, bool)> handler)
{
  connect(action, &QAction::triggered, this, [this, handler](bool checked) { handler(logicalIndex, checked); });
}

ContextMenuHeaderView::ContextMenuHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void ContextMenuHeaderView::setModel(QAbstractItemModel* newModel)
{
  if (model())
    disconnect(model(), nullptr, this, nullptr);
  QHeaderView::setModel(newModel);
  if (newModel) {
    const auto changed = [this]() { ModelChanged(); };
    connect(newModel, &QAbstractItemModel::modelReset, this, changed);
    connect(newModel, &QAbstractItemModel::dataChanged, this, changed);
    connect(newModel, &QAbstractItemModel::headerDataChanged, this, changed);
    connect(newModel, &QAbstractItemModel::rowsInserted, this, changed);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(newModel, &QAbstractItemModel::columnsInserted, this, changed);
    connect(newModel, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, changed);
    // A proxy can swap its source while staying the same model here, which changes the cells
    // IsSectionUniform reads.
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(newModel))
      connect(proxy, &QAbstractProxyModel::sourceModelChanged, this, changed);
  }
  // The first check waits for the event loop, so the current call can finish its set-up. With the
  // header as context, it is dropped if the header is destroyed first.
  QTimer::singleShot(0, this, &ContextMenuHeaderView::AutoHideColumns);
}

int ContextMenuHeaderView::SectionClass(int section) const
{
  if (!model())
    return HideableType::AlwaysShow;
  bool converted = false;
  // Missing or non-numeric header data fails the conversion, and a number outside 0 to 2 is
  // refused: 2 gives AutoHide, while 3 or -1 gives AlwaysShow.
  const int value = model()->headerData(section, orientation(), UserRole::HideableRole).toInt(&converted);
  return converted && value >= HideableType::AlwaysShow && value <= HideableType::AutoHide ? value
                                                                                            : HideableType::AlwaysShow;
}

// The menu is the parent of both the action and its wrapper, so deleting the menu frees both and
// callers own nothing.
ContextMenuHeaderView::Action* ContextMenuHeaderView::AddAction(QMenu* menu, const QString& text, int logicalIndex)
{
  return new Action(menu->addAction(text), menu, logicalIndex);
}

ContextMenuHeaderView::Action* ContextMenuHeaderView::AddAction(QMenu* menu, const QIcon& icon, const QString& text,
                                                                int logicalIndex)
{
  return new Action(menu->addAction(icon, text), menu, logicalIndex);
}

// The handlers capture this header, so the menu must not outlive it. An index outside the sections
// drops only the single-column entry; the visibility entries depend on a model being set.
QMenu* ContextMenuHeaderView::BuildContextMenu(int index)
{
  auto* menu = new QMenu;
  if (index >= 0 && index < count()) {
    AddAction(menu, HeaderViewText::Tr("Size column to fit"), index)->OnTriggered([this](int section, bool) {
      ResizeSectionToContents(section);
      emit ResizeActionTriggered(section);
    });
  }
  AddResizeActions(menu);
  if (model()) {
    menu->addSeparator();
    AddVisibilityActions(menu);
  }
  return menu;
}

void ContextMenuHeaderView::AddResizeActions(QMenu* menu)
{
  AddAction(menu, HeaderViewText::Tr("Size all columns to fit"), -1)->OnTriggered([this](int, bool) {
    ResizeAllSectionsToContentsToViewport();
    emit ResizeAllActionTriggered();
  });
}

void ContextMenuHeaderView::AddVisibilityActions(QMenu* menu)
{
  if (!model())
    return;
  for (int section = 0; section < count(); ++section) {
    const int kind = SectionClass(section);
    // Automatic columns get no entry, because the next AutoHideColumns would override the user's
    // choice.
    if (kind == HideableType::AutoHide)
      continue;
    Action* entry = AddAction(menu, model()->headerData(section, orientation(), Qt::DisplayRole).toString(), section);
    entry->SetCheckable(true);
    entry->SetChecked(!isSectionHidden(section));
    // An AlwaysShow column is still listed but greyed out, so the user sees its state and cannot
    // change it.
    entry->SetEnabled(kind == HideableType::Hideable);
    entry->OnTriggered([this](int logical, bool checked) {
      SetSectionVisible(logical, checked);
      emit VisibilityActionTriggered(logical, checked);
    });
  }
}

void ContextMenuHeaderView::contextMenuEvent(QContextMenuEvent* event)
{
  // logicalIndexAt expects viewport coordinates and gives -1 where there is no section, which
  // BuildContextMenu accepts.
  const QPoint local = viewport()->mapFromGlobal(event->globalPos());
  std::unique_ptr<QMenu> menu(BuildContextMenu(logicalIndexAt(local)));
  // exec returns only after the menu has closed, so the menu can be freed at the end of this
  // scope.
  menu->exec(event->globalPos());
}

void ContextMenuHeaderView::SetSectionVisible(int LogicalIndex, bool Checked)
{
  setSectionHidden(LogicalIndex, !Checked);
}

// Follows the chain of proxies down to the first model that is not one. The result is null when a
// proxy on the way has no source.
const QAbstractItemModel* ContextMenuHeaderView::InnermostSourceModel(const QAbstractItemModel* model)
{
  while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
    model = proxy->sourceModel();
  return model;
}

// Goes down one proxy level; IsSectionUniform repeats it for each level. Mapping needs a cell, so
// the first row (or column) serves as the probe, and when that maps to nothing the section number
// comes back unchanged.
int ContextMenuHeaderView::MapSectionToSource(int section, const QAbstractItemModel* model) const
{
  const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
  if (!proxy)
    return section;
  const QModelIndex index = orientation() == Qt::Horizontal ? proxy->index(0, section) : proxy->index(section, 0);
  const QModelIndex source = proxy->mapToSource(index);
  if (!source.isValid())
    return section;
  return orientation() == Qt::Horizontal ? source.column() : source.row();
}

// Recurses to the innermost model before comparing, so rows that a filter hides still count. Only
// top-level cells are read, not those of child rows.
bool ContextMenuHeaderView::IsSectionUniform(int section, const QAbstractItemModel* model) const
{
  if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model))
    return IsSectionUniform(MapSectionToSource(section, proxy), proxy->sourceModel());
  if (!model)
    return true;
  const bool horizontal = orientation() == Qt::Horizontal;
  const int cells = horizontal ? model->rowCount() : model->columnCount();
  QVariant previous;
  // Comparing neighbours is enough, as one differing pair settles it: A, A, B stops at the third
  // cell. The test i > 0 keeps the first cell from being compared with the empty variant. With no
  // cell or just one the result is true, so an automatic column hides.
  for (int i = 0; i < cells; ++i) {
    const QVariant value = (horizontal ? model->index(i, section) : model->index(section, i)).data(Qt::DisplayRole);
    if (i > 0 && value != previous)
      return false;
    previous = value;
  }
  return true;
}

void ContextMenuHeaderView::ModelChanged()
{
  AutoHideColumns();
  // A proxy tells of removed rows before its source has removed them: look again once
  // the change is complete.
  if (!recheckPending) {
    // One queued recheck serves a burst of signals: a hundred changes in one go run the immediate
    // check a hundred times and the deferred one once. The flag is cleared when the timer fires,
    // so that later changes can queue another.
    recheckPending = true;
    QTimer::singleShot(0, this, [this]() {
      recheckPending = false;
      AutoHideColumns();
    });
  }
}

void ContextMenuHeaderView::AutoHideColumns()
{
  // Without an innermost model IsSectionUniform answers true, which would hide automatic columns
  // for lack of data.
  if (!model() || !InnermostSourceModel(model()))
    return;
  // Sections of the other classes are not touched, so what the user hid through the menu stays
  // hidden.
  for (int section = 0; section < count(); ++section)
    if (SectionClass(section) == HideableType::AutoHide)
      setSectionHidden(section, IsSectionUniform(section, model()));
}

// Takes the larger of the header's own size and the view's hint for the cells: a header of 60 over
// cells of 85 gives 85. Without an item view as parent, the header's size alone decides.
int ContextMenuHeaderView::ResizeSectionToContents(int LogicalIndex)
{
  const QSize contents = sectionSizeFromContents(LogicalIndex);
  int size = orientation() == Qt::Horizontal ? contents.width() : contents.height();
  if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget()))
    size = std::max(size, orientation() == Qt::Horizontal ? view->sizeHintForColumn(LogicalIndex)
                                                          : view->sizeHintForRow(LogicalIndex));
  resizeSection(LogicalIndex, size);
  return size;
}

int ContextMenuHeaderView::ResizeAllSectionsToContents()
{
  int total = 0;
  // Hidden sections are sized too, so that they fit when shown again, but they take no space and
  // stay out of the total.
  for (int section = 0; section < count(); ++section) {
    const int size = ResizeSectionToContents(section);
    if (!isSectionHidden(section))
      total += frameWidth() + size;
  }
  return total;
}

void ContextMenuHeaderView::ResizeAllSectionsToContentsToViewport()
{
  const int total = ResizeAllSectionsToContents();
  if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget()))
    SpreadOverViewport(view, total);
}

void ContextMenuHeaderView::FitSectionsToViewport()
{
  auto* view = qobject_cast<QAbstractItemView*>(parentWidget());
  if (!view)
    return;
  int total = 0;
  for (int section = 0; section < count(); ++section)
    if (!isSectionHidden(section))
      total += frameWidth() + ResizeSectionToContents(section);
  SpreadOverViewport(view, total);
}

void ContextMenuHeaderView::SpreadOverViewport(const QAbstractItemView* view, int total)
{
  const int available = orientation() == Qt::Horizontal ? view->viewport()->width() : view->viewport()->height();
  // Sections are widened here and not shrunk: contents that already fill or exceed the viewport
  // keep their sizes.
  if (total >= available)
    return;
  const int visible = count() - hiddenSectionCount();
  // With 500 available and three visible sections of 100 and a frame width of 1, total is 303 and
  // extra is 197 / 3 = 65. Each section becomes 165, sum is 495, and the first one ends at 170.
  // The test on visible avoids a division by zero when all sections are hidden.
  const int extra = visible > 0 ? (available - total) / visible : 0;
  int sum = 0;
  int first = -1;
  int firstSize = 0;
  for (int section = 0; section < count(); ++section) {
    if (isSectionHidden(section))
      continue;
    const int size = sectionSize(section) + extra;
    resizeSection(section, size);
    sum += size;
    // First means the lowest logical index, which need not be the leftmost section once sections
    // have been moved.
    if (first < 0) {
      first = section;
      firstSize = size;
    }
  }
  if (first >= 0 && sum != available)
    resizeSection(first, firstSize + available - sum);
}
