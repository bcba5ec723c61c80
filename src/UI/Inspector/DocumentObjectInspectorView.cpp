/*
 * Keeps an inspector widget in step with what is selected in a drawing. An observer registered
 * with the document sets a dirty flag on changes that can alter the page, and its Refresh turns
 * the current selection into one ShowObject or ShowObjects call on the panel, which passes it on
 * to the widget. The widget in turn gets two callbacks with which it suspends and resumes that
 * observer. A non-null document given to SetDocument brings a new observer, a null one leaves the
 * panel without any.
 */
#include "UI/Inspector/DocumentObjectInspectorView.h"

#include "Document/DesignDocument.h"
#include "Document/DocumentSelection.h"
#include "UI/Inspector/objectinspector.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "model/o_basegroup.h"
#include "model/o_drawin.h"

#include <QMainWindow>

bool HasInspectableObjects(const IDesignDocument* document)
{
  // A null document ends here as well, since dynamic_cast of null gives null.
  const auto* drawing = dynamic_cast<const oDrawing*>(document);
  if (!drawing)
    return false;
  if (drawing->GetBoard() || drawing->GetSchematic())
    return true;
  return drawing->GetLibrary() && (drawing->GetCurrentSymbol() || drawing->GetCurrentPackage());
}

// ---- The selection observer ----

cObjectInspectorSelectionObserver::cObjectInspectorSelectionObserver(IDesignDocument* document,
                                                                     cDocumentObjectInspectorView* view)
  : cObserver(okObjectInspectorSelection), document(document), view(view)
{
  if (document)
    document->AddObserver(this);
}

oDrawing* cObjectInspectorSelectionObserver::GetDrawing() const
{
  return dynamic_cast<oDrawing*>(document);
}

void cObjectInspectorSelectionObserver::OnObjectAdded(oAny* object)
{
  if (oDrawing* drawing = GetDrawing(); drawing && drawing->IsObjectSelected(object))
    dirty = true;
}

void cObjectInspectorSelectionObserver::OnObjectRemoved(oAny* object)
{
  // The drawing is asked at the moment of the report, so a removed object counts only if it is
  // still in the selection then.
  if (oDrawing* drawing = GetDrawing(); drawing && drawing->IsObjectSelected(object))
    dirty = true;
}

void cObjectInspectorSelectionObserver::Refresh()
{
  oDrawing* drawing = GetDrawing();
  const cDrawWindow* canvas = drawing ? drawing->GetWindow() : nullptr;
  const bool shown = canvas && canvas->ShowsSelectionGroup();
  // A flip of the canvas between showing and not showing the selection group counts as a change by
  // itself, even when no selection report has set the flag.
  if (shown != selectionShown)
    dirty = true;
  selectionShown = shown;
  // What changed is of no interest here, only whether the selection did.
  ClearChanges();
  // Leaving here keeps the flag as it is; it is cleared only after a page has been handed to the
  // view.
  if (!dirty || !drawing || !view)
    return;
  const cSelectionSet selected = drawing->GetSelection() ? drawing->GetSelection()->CopyObjects() : cSelectionSet();
  // Objects may be selected while the canvas does not show the group; the drawing's page appears
  // then too.
  if (!shown || selected.isEmpty()) {
    view->ShowObject(nullptr);
  } else if (selected.size() == 1) {
    oAny* object = *selected.begin();
    ResolveSheetGroup(object);
    view->ShowObject(object);
  } else {
    view->ShowObjects(QList<oAny*>(selected.begin(), selected.end()));
  }
  dirty = false;
}

// ---- The panel ----

cDocumentObjectInspectorView::cDocumentObjectInspectorView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Inspector"), document, window), window(window)
{
  // A page that outlives the panel, waiting for its deferred deletion, must not reach it.
  const QPointer<cDocumentObjectInspectorView> self(this);
  inspector = new cObjectInspector(
      document, window, [self] { if (self) self->SuspendUpdates(); },
      [self] { if (self) self->ResumeUpdates(); }, this);
  setWidget(inspector);
  // Inside a constructor this runs the SetDocument of this very class. With a null document the
  // observer stays empty, which SuspendUpdates and ResumeUpdates check for.
  if (document)
    SetDocument(document);
  if (auto* editor = qobject_cast<cEditorWindow*>(window))
    connect(editor, &cEditorWindow::DrawingTypeChanged, this, &cDocumentObjectInspectorView::OnDrawingTypeChanged);
}

cDocumentObjectInspectorView::~cDocumentObjectInspectorView()
{
  // The observer leaves the drawing before the panel it reports to goes.
  observer.reset();
  if (inspector)
    inspector->deleteLater();
}

void cDocumentObjectInspectorView::SetDocument(IDesignDocument* document)
{
  DocumentPanelView::SetDocument(document);
  if (inspector)
    inspector->SetDocument(document);
  if (!document) {
    observer.reset();
    return;
  }
  // The new observer is built and stored before the old one is destroyed, so the member already
  // points to the new one while the old one goes.
  std::unique_ptr<cObjectInspectorSelectionObserver> previous =
      std::exchange(observer, std::make_unique<cObjectInspectorSelectionObserver>(document, this));
  previous.reset();
  observer->Enable();
}

void cDocumentObjectInspectorView::ShowObject(oAny* object)
{
  if (!inspector)
    return;
  if (object && IsAvailable())
    inspector->ShowObject(object);
  else
    inspector->ShowDrawing();
}

void cDocumentObjectInspectorView::ShowObjects(const QList<oAny*>& objects)
{
  if (inspector && IsAvailable())
    inspector->ShowObjects(objects);
}

void cDocumentObjectInspectorView::SuspendUpdates()
{
  if (observer)
    observer->Suspend();
}

void cDocumentObjectInspectorView::ResumeUpdates()
{
  // Resume's result is read as the suspensions still open: after two suspends the first resume
  // gives 1 and refreshes nothing, the second gives 0 and refreshes.
  if (observer && observer->Resume() <= 0)
    observer->Refresh();
}

void cDocumentObjectInspectorView::OnDrawingTypeChanged()
{
  // DefersMenuToggle held the toggle back while the panel did not apply, so it is added once it
  // does. A window already destroyed leaves the QPointer null, and the cast then yields null.
  if (IsAvailable())
    if (auto* editor = qobject_cast<cEditorWindow*>(window.data()))
      editor->AddPanelToggleAction(toggleViewAction());
  ReapplyVisibility();
}
