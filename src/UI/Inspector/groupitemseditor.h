// The members of the persistent groups an inspector page shows, listed under "Items in
// Group": one row per member, one column per property any member has, sortable by
// clicking a column header. The list is for looking only: it edits nothing and offers no
// menu entries of its own.
#pragma once

#include "UI/Inspector/selectedobjectswidget.h"

#include <QSet>
#include <QWidget>

class QSortFilterProxyModel;
class ContextMenuTreeView;
class cAnyPropertiesInspector;
class oAny;

// The rows: every member of every inspected group, each once however many of the groups
// hold it, read afresh by each Reload.
class cGroupItemsTableModel : public cSelectedItemsTableModel {
  Q_OBJECT
public:
  cGroupItemsTableModel(cAnyPropertiesInspector* inspector, QSortFilterProxyModel* proxy, QObject* parent = nullptr);

  // The members collected again and their records read; the view's selection is dropped.
  void Reload();
  const QSet<oAny*>& GetMembers() const { return members; }

private:
  void CollectMembers();

  cAnyPropertiesInspector* inspector;
  QSortFilterProxyModel* proxy;
  QSet<oAny*> members;
};

class cInspectorGroupItemsEditor : public QWidget {
  Q_OBJECT
public:
  cInspectorGroupItemsEditor(cAnyPropertiesInspector* inspector, bool compact);

  // After a design change: the members as they are now.
  void Refresh();

  cGroupItemsTableModel* GetModel() const { return model; }
  QSortFilterProxyModel* GetProxy() const { return proxy; }
  ContextMenuTreeView* GetView() const { return view; }
  bool IsCompact() const { return compact; }

private:
  cAnyPropertiesInspector* inspector;
  cGroupItemsTableModel* model = nullptr;
  ContextMenuTreeView* view = nullptr;
  QSortFilterProxyModel* proxy = nullptr;
  bool compact;
};
