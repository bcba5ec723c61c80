/*
 * Prepares and runs the right-click menu of a tree view from entries declared beforehand with
 * masks and count ranges. A context-menu event announces the clicked index, stores it with the
 * selection model in the tracked entries, reduces the selection to one mask and lets the menu hide
 * or grey entries by it. The wrapper of the chosen QAction then adds the stored context to the
 * plain Qt signal, so the context has to be set before the popup opens. Qt parentage ties wrappers
 * and submenus to their popup, and replacing the popup disposes of them too.
 */
#include "UI/BrdDesignManager/contextmenutreeview.h"

#include "dialogs/widgets/userrole.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

bool MatchActionMask(const QVariant& selectionMask, const QVariant& actionMask)
{
  if (!actionMask.isValid() || actionMask.isNull())
    return true;
  // With a selection mask of 6, an action mask of 4 gives 6 & 4 = 4 and matches, while an action
  // mask of 1 gives 0 and does not. A selection mask of 0 therefore hides every action that has a
  // mask.
  return (VariantToMask(selectionMask) & VariantToMask(actionMask)) != 0;
}

uint32_t VariantToMask(const QVariant& value)
{
  if (!value.isValid() || value.isNull())
    return 0;
  bool converted = false;
  const uint mask = value.toUInt(&converted);
  return converted ? mask : 0;
}

QVariant SelectionActionMask(const QAbstractItemView* view)
{
  const QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
  // All bits set is the neutral start for the AND: item masks 6 and 3 leave 6 & 3 = 2. An item
  // without a mask counts as 0 and so clears the whole result.
  uint32_t mask = selection && selection->hasSelection() ? 0xFFFFFFFFu : 0;
  if (!mask)
    return QVariant::fromValue(uint(mask));
  const QAbstractItemModel* model = selection->model();
  const auto combine = [&mask](const QVariant& itemMask) {
    mask &= VariantToMask(itemMask);
    // Once the mask is 0 no further item can bring a bit back, so a false result lets the loops
    // stop early.
    return mask != 0;
  };
  switch (view->selectionBehavior()) {
  case QAbstractItemView::SelectItems:
    for (const QModelIndex& index : selection->selectedIndexes())
      if (!combine(index.data(UserRole::ContextActionRole)))
        break;
    break;
  case QAbstractItemView::SelectRows:
    // selectedRows(0) lists only rows selected across all their columns. The mask comes from the
    // vertical header data of the row, so the model has to supply the role there and not in its
    // cells.
    for (const QModelIndex& index : selection->selectedRows(0))
      if (!combine(model->headerData(index.row(), Qt::Vertical, UserRole::ContextActionRole)))
        break;
    break;
  case QAbstractItemView::SelectColumns:
    for (const QModelIndex& index : selection->selectedColumns(0))
      if (!combine(model->headerData(index.column(), Qt::Horizontal, UserRole::ContextActionRole)))
        break;
    break;
  }
  return QVariant::fromValue(uint(mask));
}

// ---------------------------------------------------------------------------

ContextMenuTreeView::ContextMenuTreeView(QWidget* parent)
    : QTreeView(parent), actionFilter(MatchActionMask), menu(new Menu(this))
{
}

ContextMenuTreeView::~ContextMenuTreeView() = default;

void ContextMenuTreeView::contextMenuEvent(QContextMenuEvent* event)
{
  // indexAt expects viewport coordinates, hence the conversion from the global position. The
  // signal follows before SetContext and Update, so a directly connected slot can still rebuild
  // the menu and have its new entries prepared.
  const QModelIndex clicked = indexAt(viewport()->mapFromGlobal(event->globalPos()));
  emit ContextMenuRequestedAtIndex(clicked);
  menu->SetContext(clicked, selectionModel());
  menu->Update(SelectionActionMask(this), ActionPredicate(actionFilter));
  // The handlers of the chosen action do the work; nothing to do with the answer.
  menu->Exec(event->globalPos(), nullptr);
}

// ---------------------------------------------------------------------------

ContextMenuTreeView::Action::Action(QAction* action, QObject* parent) : QObject(parent), action(action)
{
  connect(action, &QAction::triggered, this, &Action::TriggeredMapping);
  connect(action, &QAction::toggled, this, &Action::ToggledMapping);
}

QVariant ContextMenuTreeView::Action::Data() const
{
  return action->data();
}

void ContextMenuTreeView::Action::SetData(const QVariant& data)
{
  action->setData(data);
}

void ContextMenuTreeView::Action::SetContext(const QModelIndex& clicked, QItemSelectionModel* selection)
{
  index = clicked;
  selectionModel = selection;
}

bool ContextMenuTreeView::Action::IsEnabledForSelection() const
{
  // Tested before the selection model, so an unrestricted entry stays enabled even when no context
  // was set. With a range of (2, 2) a restricted entry needs exactly two selection ranges.
  if (countRange.first == 0 && countRange.second == 0)
    return true;
  if (!selectionModel)
    return false;
  const int ranges = selectionModel->selection().size();
  return countRange.first <= ranges && ranges <= countRange.second;
}

void ContextMenuTreeView::Action::SetChecked(bool Checked)
{
  action->setChecked(Checked);
}

void ContextMenuTreeView::Action::SetEnabled(bool Enabled)
{
  action->setEnabled(Enabled);
}

void ContextMenuTreeView::Action::SetVisible(bool Visible)
{
  action->setVisible(Visible);
}

void ContextMenuTreeView::Action::ToggledMapping(bool Checked)
{
  emit Toggled(index, selectionModel, Checked);
}

void ContextMenuTreeView::Action::TriggeredMapping(bool Checked)
{
  emit Triggered(index, selectionModel, Checked);
}

// ---------------------------------------------------------------------------

ContextMenuTreeView::Menu::Menu(QWidget* parent) : QWidget(parent), popup(new QMenu(this))
{
  hide();
}

ContextMenuTreeView::Action* ContextMenuTreeView::Menu::AddAction(const QIcon& icon, const QString& text,
                                                                  const QVariant& mask)
{
  // Both the QAction and its wrapper are children of the popup and are deleted with it, which
  // Clear relies on.
  auto* entry = new QAction(popup);
  auto* wrapper = new Action(entry, popup);
  entry->setText(text);
  entry->setIcon(icon);
  entry->setData(mask);
  AppendAction(wrapper);
  return wrapper;
}

ContextMenuTreeView::Action* ContextMenuTreeView::Menu::AddAction(const QString& text, const QVariant& mask)
{
  return AddAction(QIcon(), text, mask);
}

void ContextMenuTreeView::Menu::AppendAction(Action* action)
{
  popup->addAction(action->GetAction());
  actions.append(action);
}

ContextMenuTreeView::Menu* ContextMenuTreeView::Menu::AddMenu(const QIcon& icon, const QString& title)
{
  auto* submenu = new Menu(popup);
  submenu->popup->setTitle(title);
  submenu->popup->setIcon(icon);
  AttachMenu(submenu);
  return submenu;
}

ContextMenuTreeView::Menu* ContextMenuTreeView::Menu::AddMenu(const QString& title)
{
  return AddMenu(QIcon(), title);
}

void ContextMenuTreeView::Menu::AttachMenu(Menu* submenu)
{
  submenus.append(submenu);
  QAction* entry = popup->addMenu(submenu->popup);
  // This wrapper is kept apart from the actions list: Update shows or hides the submenu's entry
  // through it, depending on whether anything inside is visible.
  submenu->menuAction = new Action(entry, submenu->popup);
}

QAction* ContextMenuTreeView::Menu::AddMenu(QMenu* menu)
{
  return popup->addMenu(menu);
}

ContextMenuTreeView::Action* ContextMenuTreeView::Menu::AddSeparator()
{
  return new Action(popup->addSeparator(), popup);
}

void ContextMenuTreeView::Menu::Clear()
{
  for (Menu* submenu : submenus)
    submenu->Clear();
  submenus.clear();
  // The wrappers die with the old popup once the event loop gets to it, so the lists must drop
  // their pointers now.
  actions.clear();
  popup->deleteLater();
  popup = new QMenu(this);
}

void ContextMenuTreeView::Menu::SetContext(const QModelIndex& index, QItemSelectionModel* selection)
{
  for (Action* action : actions)
    action->SetContext(index, selection);
  for (Menu* submenu : submenus)
    submenu->SetContext(index, selection);
}

// An entry with a null mask counts as visible without asking the filter. Separators are not in the
// list, so they cannot keep an otherwise empty submenu on display. Being disabled does not hide an
// entry, and the result of each submenu feeds into that of its parent.
bool ContextMenuTreeView::Menu::Update(const QVariant& selectionMask, const ActionPredicate& filter)
{
  bool anyVisible = false;
  for (Action* action : actions) {
    const QVariant mask = action->Data();
    if (mask.isNull()) {
      anyVisible = true;
    } else {
      const bool shown = filter(selectionMask, mask);
      action->GetAction()->setVisible(shown);
      anyVisible = anyVisible || shown;
    }
    action->GetAction()->setEnabled(action->IsEnabledForSelection());
  }
  for (Menu* submenu : submenus) {
    const bool shown = submenu->Update(selectionMask, ActionPredicate(filter));
    if (submenu->menuAction)
      submenu->menuAction->GetAction()->setVisible(shown);
    anyVisible = anyVisible || shown;
  }
  return anyVisible;
}

ContextMenuTreeView::Action* ContextMenuTreeView::Menu::Exec(const QPoint& globalPosition, QAction* at)
{
  return FindAction(popup->exec(globalPosition, at));
}

// Searches this menu's own entries first, then each submenu in depth. An action from a plain QMenu
// or a separator has no listed wrapper and gives null as well.
ContextMenuTreeView::Action* ContextMenuTreeView::Menu::FindAction(const QAction* action) const
{
  if (!action)
    return nullptr;
  for (Action* wrapper : actions)
    if (wrapper->GetAction() == action)
      return wrapper;
  for (Menu* submenu : submenus)
    if (Action* found = submenu->FindAction(action))
      return found;
  return nullptr;
}
