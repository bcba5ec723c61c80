/*
 * Answers what a page needs when the user works with a row of the hub tree: which node is
 * selected, whether a folder can be made there and under which id, and a menu that starts the
 * creation. The functions keep no state; they work on the view and nodes passed in. A page makes
 * the menu, which may be null, and hands it on to be shown and disposed of.
 */
#include "synchalcyn_ui/cloudtreeselection.h"

#include "synchalcyn_ui/kilnornode.h"
#include "synchalcyn_ui/kilnortreemodels.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QTreeView>

#include <memory>

namespace CloudTreeSelection {

cKilnorNode* FirstSelectedNode(const QTreeView* view)
{
  const QItemSelectionModel* selection = view->selectionModel();
  // A view without a model has no selection model, which counts as nothing selected.
  const QModelIndexList rows = selection ? selection->selectedRows(0) : QModelIndexList();
  return rows.isEmpty() ? nullptr : KilnorTreeNodes::NodeOfIndex(rows.first(), nullptr);
}

bool MayHoldNewFolder(const cKilnorNode* node)
{
  if (!node || qobject_cast<const cPcbFeature*>(node))
    return false;
  return qobject_cast<const cKilnorFolder*>(node) || const_cast<cKilnorNode*>(node)->GetProject();
}

QString NewFolderParentId(cKilnorNode* node)
{
  if (auto* project = qobject_cast<cKilnorProject*>(node)) {
    // A project whose folders are not loaded yet finds none here and falls back to its own id.
    if (cKilnorFolder* folder = KilnorTreeNodes::FirstFolderOf(project))
      return folder->GetId();
    return project->GetId();
  }
  if (auto* folder = qobject_cast<cKilnorFolder*>(node))
    return folder->GetId();
  return QString();
}

QMenu* MakeNewFolderMenu(const QTreeView* view, const QPoint& point, QWidget* owner, std::function<void()> create)
{
  if (!view->indexAt(point).isValid() || !MayHoldNewFolder(FirstSelectedNode(view)))
    return nullptr;
  auto* menu = new QMenu(owner);
  // The product's own words, never translated.
  QAction* action = menu->addAction(QStringLiteral("Create New Folder"));
  QObject::connect(action, &QAction::triggered, owner, std::move(create));
  return menu;
}

void ExecMenu(QMenu* menu, const QTreeView* view, const QPoint& point)
{
  if (!menu)
    return;
  // exec returns once the menu has closed, so the deletion is requested after the choice was made.
  menu->exec(view->viewport()->mapToGlobal(point));
  menu->deleteLater();
}

QMetaObject::Connection LoadProjectThen(cKilnorProject* project, QObject* context,
                                        std::function<void(cKilnorProject*)> then)
{
  // The handler must know its own connection to drop it, but that exists only after connect
  // returns; the shared object is filled in then.
  auto connection = std::make_shared<QMetaObject::Connection>();
  QPointer<cKilnorProject> guard(project);
  *connection = QObject::connect(project, &cKilnorNode::ChildrenFinishedLoading, context, [connection, guard, then] {
    QObject::disconnect(*connection);
    if (guard)
      then(guard);
  });
  // Loading starts after the connection is made, so children that arrive at once are not missed.
  project->Load();
  return *connection;
}

} // namespace CloudTreeSelection
