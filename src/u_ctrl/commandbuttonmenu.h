// The command buttons of an editor window, and the pop-up of the routing buttons.
#pragma once

#include "u_ctrl/commandpopup.h"
#include "u_ctrl/toolbar.h"

#include <QPoint>
#include <QString>

class cEditorWindow;

class cCommandButtonMenu : public cToolBar {
  Q_OBJECT
public:
  cCommandButtonMenu(const QString& prefix, cEditorWindow* window, int editorBits);
};

// The routing pop-up has no stored entries of its own; its entries run their command
// texts, and its context menu acts on the entry under the pointer.
class cRouteMenuCommandPopup : public cMenuCommandPopup {
  Q_OBJECT
public:
  cRouteMenuCommandPopup() = default;

public slots:
  void ActionContextMenu(const QPoint& position);
};
