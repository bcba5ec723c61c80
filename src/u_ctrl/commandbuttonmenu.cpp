#include "u_ctrl/commandbuttonmenu.h"

#include "editor/editorwindow.h"
#include "kelvoassert.h"

cCommandButtonMenu::cCommandButtonMenu(const QString& prefix, cEditorWindow* window, int editorBits)
  : cToolBar(TR("Command buttons"), prefix + QStringLiteral("CommandButtonMenu"), window)
{
  Q_UNUSED(editorBits);
}

void cRouteMenuCommandPopup::ActionContextMenu(const QPoint& position)
{
  Q_UNUSED(position);
}
