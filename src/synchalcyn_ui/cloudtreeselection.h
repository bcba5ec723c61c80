// What the pages that show a hub's tree share about its selection: the node chosen, where
// a new folder may go and under which id, and the one-entry menu that creates it.
#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>

class QMenu;
class QPoint;
class QTreeView;
class QWidget;
class QObject;
class cKilnorNode;
class cKilnorProject;

namespace CloudTreeSelection {
// The node of the first selected row; null when nothing is selected.
cKilnorNode* FirstSelectedNode(const QTreeView* view);
// A folder can be made in a folder or anywhere inside a project, never in a feature.
bool MayHoldNewFolder(const cKilnorNode* node);
// The id a new folder is made under: a project's top folder once loaded, else the
// project; a folder itself; empty for anything else.
QString NewFolderParentId(cKilnorNode* node);
// The menu a right-click at the point of the view's viewport offers: "Create New Folder"
// running create, or none over empty space or where no folder can be made. The caller
// owns it.
QMenu* MakeNewFolderMenu(const QTreeView* view, const QPoint& point, QWidget* owner, std::function<void()> create);
// Shows the menu at the point of the view's viewport and lets it go afterwards.
void ExecMenu(QMenu* menu, const QTreeView* view, const QPoint& point);
// Loads the project and, once its children are there, runs then with it (unless it is
// gone by then). The returned connection, dropped after its first run, lets a caller that
// changes its mind disconnect it.
QMetaObject::Connection LoadProjectThen(cKilnorProject* project, QObject* context,
                                        std::function<void(cKilnorProject*)> then);
} // namespace CloudTreeSelection
