#include "editor/editorwindow.h"

#include "Document/Document.h"
#include "Document/DocumentView.h"
#include "Document/Observer.h"
#include "model/o_drawin.h"

cEditorWindow::cEditorWindow(int kind, QWidget* parent) : cBaseWindow(kind, QIcon(), 0, parent)
{
}

cEditorWindow::~cEditorWindow()
{
  // The panels go with the window; they must not reach the drawing on their way.
  if (oDrawing* drawing = GetDrawing())
    for (int i = drawing->GetViewCount() - 1; i >= 0; --i)
      if (auto* panel = dynamic_cast<DocumentPanelView*>(drawing->GetView(i)); panel && panel->parent() == this) {
        drawing->RemoveView(panel);
        panel->SetDocument(nullptr);
      }
}

oDrawing* cEditorWindow::GetDrawing() const
{
  return m_document ? m_document->GetDrawing() : nullptr;
}

void cEditorWindow::SetDocument(const ManagedRef& document)
{
  oDrawing* previous = GetDrawing();
  m_document = document;
  oDrawing* drawing = GetDrawing();
  if (!drawing || drawing == previous)
    return;
  if (cObserverManager* observers = drawing->GetObserverManager())
    observers->enabled = true;
  if (!m_panelsCreated) {
    m_panelsCreated = true;
    drawing->CreatePanelViews(this);
    return;
  }
  for (DockWidget* dock : findChildren<DockWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (auto* panel = dynamic_cast<DocumentPanelView*>(dock)) {
      if (previous)
        previous->RemoveView(panel);
      panel->SetDocument(drawing);
      drawing->AddView(panel);
    }
}
