#include "UI/Inspector/groupitemseditor.h"

#include "UI/BrdDesignManager/contextmenutreeview.h"
#include "UI/Inspector/anypropertiesinspector.h"
#include "dialogs/widgets/contextmenuheaderview.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/objecttypes.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

// ---- cGroupItemsTableModel ----

cGroupItemsTableModel::cGroupItemsTableModel(cAnyPropertiesInspector* inspector, QSortFilterProxyModel* proxy,
                                             QObject* parent)
  : cSelectedItemsTableModel(nullptr, parent), inspector(inspector), proxy(proxy)
{
  Reload();
}

void cGroupItemsTableModel::Reload()
{
  CollectMembers();
  // Rows alike in the sorted column keep the drawing's order, not the set's, which
  // changes from run to run.
  std::vector<oAny*> ordered(members.begin(), members.end());
  SortInDrawingOrder(ordered);
  SetObjects(QList<oAny*>(ordered.begin(), ordered.end()));
}

void cGroupItemsTableModel::CollectMembers()
{
  members.clear();
  const QList<oAny*> objects = inspector ? inspector->GetObjects() : QList<oAny*>();
  SetDrawing(objects.isEmpty() ? nullptr : objects.first()->GetOwnerDrawing());
  for (oAny* object : objects)
    if (const oBaseGroup* group = object ? object->ToBaseGroup() : nullptr)
      members.unite(group->GetMembers());
}

// ---- cInspectorGroupItemsEditor ----

cInspectorGroupItemsEditor::cInspectorGroupItemsEditor(cAnyPropertiesInspector* inspector, bool compact)
  : QWidget(nullptr), inspector(inspector), compact(compact)
{
  auto* layout = new QVBoxLayout(this);
  const int spacing = compact ? 0 : 6;
  layout->setContentsMargins(spacing, spacing, spacing, spacing);
  layout->setSpacing(spacing);

  view = new ContextMenuTreeView(this);
  layout->addWidget(view);
  view->setUniformRowHeights(true);
  auto* header = new ContextMenuHeaderView(Qt::Horizontal, view);
  view->setHeader(header);
  view->setRootIsDecorated(false);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setAlternatingRowColors(true);

  proxy = new QSortFilterProxyModel(this);
  proxy->setSortRole(Qt::UserRole);
  model = new cGroupItemsTableModel(inspector, proxy, this);
  proxy->setSourceModel(model);
  view->setModel(proxy);
  view->setSortingEnabled(true);
  // Column 0 sorts by the type name; a new header's order is descending.
  view->sortByColumn(0, header->sortIndicatorOrder());

  // The viewport has its width only once the page has placed and shown the editor.
  // A page rebuilt before then has hidden the editor, and its objects may be gone with
  // the drawing: only a shown editor is measured.
  QTimer::singleShot(0, header, [header]() {
    if (header->isVisible())
      header->FitSectionsToViewport();
  });
}

void cInspectorGroupItemsEditor::Refresh()
{
  model->Reload();
}

// ---- the section of the inspector page ----

cInspectorGroupItemsEditor* cAnyPropertiesInspector::GetGroupItemsEditor() const
{
  return groupItemsEditor;
}

void cAnyPropertiesInspector::AddGroupItemsRows(const cLayerSet& kinds, QGridLayout* grid, int& row, oAny* object)
{
  (void)kinds;
  if (GetObjectType() != otGroup)
    return;
  // The pages of several objects name no object for a section: the first one stands.
  if (!object)
    object = GetObjects().value(0);
  const oBaseGroup* group = object ? object->ToBaseGroup() : nullptr;
  if (!group || group->GetMembers().isEmpty())
    return;
  auto* label = new QLabel(QStringLiteral("<b>Items in Group</b>"), grid->parentWidget());
  grid->addWidget(label, row++, 0, Qt::AlignTop);
  groupItemsEditor = new cInspectorGroupItemsEditor(this, true);
  grid->addWidget(groupItemsEditor, row++, 0, 1, 2);
}
