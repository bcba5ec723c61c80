// A tree view whose context menu is declared once as actions with masks and
// selection-count ranges. At each right click the bitwise AND of the selected rows'
// item masks decides which masked actions show, the number of selection ranges which
// of them are enabled, and the chosen action tells its handlers the clicked index and
// the selection model.
#pragma once

#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAbstractItemView;
class QAction;
class QContextMenuEvent;
class QItemSelectionModel;
class QMenu;

class ContextMenuTreeView : public QTreeView {
  Q_OBJECT
public:
  class Action;
  class Menu;
  // (selection mask, action mask): whether the action is shown.
  using ActionPredicate = std::function<bool(const QVariant&, const QVariant&)>;

  explicit ContextMenuTreeView(QWidget* parent = nullptr);
  ~ContextMenuTreeView() override;

  Menu* GetMenu() const { return menu; }
  ActionPredicate ActionFilter() const { return actionFilter; }
  void SetActionFilter(const ActionPredicate& filter) { actionFilter = filter; }

signals:
  // Emitted at every context-menu event, before the menu is prepared; invalid over
  // empty space.
  void ContextMenuRequestedAtIndex(const QModelIndex& ClickedIndex);

protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

private:
  ActionPredicate actionFilter;
  Menu* menu;
};

// One declared entry: the wrapped QAction (its data is the action mask) and the
// context of the last right click.
class ContextMenuTreeView::Action : public QObject {
  Q_OBJECT
public:
  Action(QAction* action, QObject* parent);

  QAction* GetAction() const { return action; }
  QVariant Data() const;
  void SetData(const QVariant& data);
  // (0, 0): not restricted.
  void SetSelectionCountRange(const QPair<int, int>& range) { countRange = range; }
  QPair<int, int> SelectionCountRange() const { return countRange; }
  QModelIndex ContextIndex() const { return index; }
  QItemSelectionModel* ContextSelectionModel() const { return selectionModel; }
  void SetContext(const QModelIndex& clicked, QItemSelectionModel* selection);
  // The number of selection ranges (not rows) lies within the range.
  bool IsEnabledForSelection() const;

signals:
  void Toggled(const QModelIndex& Index, QItemSelectionModel* SelectionModel, bool Checked);
  void Triggered(const QModelIndex& Index, QItemSelectionModel* SelectionModel, bool Checked);

public slots:
  void SetChecked(bool Checked);
  void SetEnabled(bool Enabled);
  void SetVisible(bool Visible);

private slots:
  void ToggledMapping(bool Checked);
  void TriggeredMapping(bool Checked);

private:
  QAction* action;
  QPair<int, int> countRange{0, 0};
  QModelIndex index;
  QItemSelectionModel* selectionModel = nullptr;
};

// A never shown holder of one popup and the actions and submenus declared in it.
class ContextMenuTreeView::Menu : public QWidget {
  Q_OBJECT
public:
  explicit Menu(QWidget* parent = nullptr);

  Action* AddAction(const QIcon& icon, const QString& text, const QVariant& mask = QVariant());
  Action* AddAction(const QString& text, const QVariant& mask = QVariant());
  void AppendAction(Action* action);
  Menu* AddMenu(const QIcon& icon, const QString& title);
  Menu* AddMenu(const QString& title);
  void AttachMenu(Menu* submenu);
  // A plain menu is not tracked: it is always shown and enabled.
  QAction* AddMenu(QMenu* menu);
  // Separators are never hidden.
  Action* AddSeparator();
  // The old popup is deleted later, so a handler of one of its actions may call it.
  void Clear();
  void SetContext(const QModelIndex& index, QItemSelectionModel* selection);
  // Shows and enables the entries for the selection; whether any entry is visible.
  bool Update(const QVariant& selectionMask, const ActionPredicate& filter);
  // The chosen entry's wrapper; null when the menu was dismissed.
  Action* Exec(const QPoint& globalPosition, QAction* at = nullptr);
  Action* FindAction(const QAction* action) const;
  Action* MenuAction() const { return menuAction; }
  QMenu* GetPopup() const { return popup; }
  const QList<Action*>& Actions() const { return actions; }
  const QList<Menu*>& Submenus() const { return submenus; }

private:
  QMenu* popup;
  Action* menuAction = nullptr;
  QList<Action*> actions;
  QList<Menu*> submenus;
};

// True for an action without mask, else when the masks share a bit.
bool MatchActionMask(const QVariant& selectionMask, const QVariant& actionMask);
// 0 for an invalid or null value or one that does not convert.
uint32_t VariantToMask(const QVariant& value);
// The AND of the selected rows' (items', columns') masks; 0 without a selection.
QVariant SelectionActionMask(const QAbstractItemView* view);
