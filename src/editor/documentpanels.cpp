#include "editor/documentpanels.h"

#include "Document/DocumentView.h"
#include "editor/basewindow.h"

#include <QMainWindow>

int GetWindowKind(const QMainWindow* window)
{
  const auto* base = qobject_cast<const cBaseWindow*>(window);
  return base ? base->GetWindowKind() : -1;
}

void AddDocumentPanel(QMainWindow* window, DocumentPanelView* panel, Qt::DockWidgetArea area)
{
  if (!window || !panel)
    return;
  if (!window->restoreDockWidget(panel))
    window->addDockWidget(area, panel);
  panel->setParent(window);
  panel->SetWindowKind(GetWindowKind(window));
}
