/*
 * Keeps an ordered list of attached views and furnishes an editor window with the dock panels that
 * suit its kind. CreatePanelViews picks panels by window kind, attaches them through AddView and
 * docks them, so GetView and FindView reach them afterwards like other views. The list holds plain
 * pointers, so a view must be taken out with RemoveView before it is deleted, or the searches here
 * would follow a dangling pointer.
 */
#include "Document/DesignDocument.h"

#include "Document/DocumentView.h"
#include "UI/DocumentSelectionFilterView.h"
#include "UI/DocumentSheetsView.h"
#include "UI/Inspector/DocumentObjectInspectorView.h"
#include "UI/SchDesignManager/DocumentDesignManagerView.h"
#include "editor/basewindow.h"
#include "editor/documentpanels.h"

#include <QMainWindow>
#include <QMetaObject>

#include <algorithm>

void DesignDocument::RemoveView(IDocumentView* view)
{
  // Takes out the first match only: removing A from {A, B, A} leaves {B, A}, so a view attached
  // twice needs two calls.
  const auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it != m_views.end())
    m_views.erase(it);
}

IDocumentView* DesignDocument::GetView(int index) const
{
  // The sign is tested before the cast, since -1 as size_t would become a huge index.
  return index >= 0 && index < GetViewCount() ? m_views[size_t(index)] : nullptr;
}

IDocumentView* DesignDocument::FindView(const std::string& name) const
{
  for (IDocumentView* view : m_views)
    if (view->GetName() == name)
      return view;
  return nullptr;
}

void DesignDocument::CreatePanelViews(QMainWindow* window)
{
  if (!window)
    return;
  std::vector<DocumentPanelView*> panels;
  // Stays null for a library window, which skips the signal connection at the end.
  DocumentDesignManagerView* designManager = nullptr;
  const auto addDesignManager = [&] {
    designManager = new DocumentDesignManagerView(this, window);
    panels.push_back(designManager);
  };
  switch (GetWindowKind(window)) {
  case wkBoard:
    addDesignManager();
    panels.push_back(new cDocumentObjectInspectorView(this, window));
    panels.push_back(new cDocumentSelectionFilterView(this, window));
    break;
  case wkLibrary:
    panels.push_back(new cDocumentObjectInspectorView(this, window));
    panels.push_back(new cDocumentSelectionFilterView(this, window));
    break;
  case wkSchematic:
    panels.push_back(new cDocumentSheetsView(this, window));
    panels.push_back(new cDocumentObjectInspectorView(this, window));
    panels.push_back(new cDocumentSelectionFilterView(this, window));
    addDesignManager();
    break;
  default:
    return;
  }
  for (DocumentPanelView* panel : panels) {
    AddView(panel);
    AddDocumentPanel(window, panel, Qt::LeftDockWidgetArea);
  }
  // Runs after the docking loop because a panel can be tabbed only onto one that already has a
  // place in the window.
  for (size_t i = 1; i < panels.size(); ++i)
    window->tabifyDockWidget(panels.front(), panels[i]);
  // Only editor windows have a parameter bar to repeat.
  if (designManager && window->metaObject()->indexOfSignal("ParameterChanged()") >= 0)
    QObject::connect(window, SIGNAL(ParameterChanged()), designManager, SIGNAL(ParameterChanged()));
}
