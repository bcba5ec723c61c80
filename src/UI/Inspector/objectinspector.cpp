/*
 * Shows one page at a time in a scroll area. The Show methods first store the current page's view
 * state, then build the next page from it and pass that to SetContent, which detaches the old page
 * and installs the new one. The stored state is what carries over, so saving has to come before
 * building.
 */
#include "UI/Inspector/objectinspector.h"

#include "Document/DesignDocument.h"
#include "UI/Inspector/drawinginspector.h"
#include "dialogs/widgets/designmanagerbase.h"
#include "model/o_drawin.h"

#include <QSizePolicy>
#include <QVBoxLayout>

#include <utility>

namespace {

// A document that is no drawing, or a null one, gives null, which the methods below take as having
// no drawing.
oDrawing* DrawingOfDocument(IDesignDocument* document)
{
  return dynamic_cast<oDrawing*>(document);
}

} // namespace

cObjectInspector::cObjectInspector(IDesignDocument* document, QObject* editorWindow,
                                   std::function<void()> suspendUpdates, std::function<void()> resumeUpdates,
                                   QWidget* parent)
  : QWidget(parent), drawing(DrawingOfDocument(document)), editorWindow(editorWindow),
    suspendUpdates(std::move(suspendUpdates)), resumeUpdates(std::move(resumeUpdates))
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  scrollArea = new cVerticalScrollArea;
  scrollArea->setStyleSheet(QStringLiteral("QScrollArea { padding: 0; margin: 0; border: none; }"));
  layout->addWidget(scrollArea);

  // Goes in first so that the area has a page even when ShowDrawing finds no drawing and installs
  // nothing.
  auto* empty = new cInspector(this, cInspectorViewState());
  scrollArea->setWidget(empty);
  scrollArea->UpdateMargins();
  content = empty;

  ShowDrawing();
  // The window is known only as a QObject, hence the connection by name. Looking the signal up
  // first avoids a failed connect and its warning.
  if (editorWindow && editorWindow->metaObject()->indexOfSignal("ParameterChanged()") >= 0)
    connect(editorWindow, SIGNAL(ParameterChanged()), this, SLOT(OnParameterChanged()));
}

cObjectInspector::~cObjectInspector()
{
  if (content)
    content->deleteLater();
}

void cObjectInspector::SetDocument(IDesignDocument* document)
{
  drawing = DrawingOfDocument(document);
  if (drawing) {
    ShowDrawing();
    return;
  }
  // ShowDrawing would leave the old page in place without a drawing, so the empty page is
  // installed here.
  SaveInspectorState();
  SetContent(new cInspector(this, viewState));
}

void cObjectInspector::ShowDrawing()
{
  SaveInspectorState();
  if (drawing)
    SetContent(new cDrawingInspector(drawing, viewState, this));
}

void cObjectInspector::ShowObject(oAny* object)
{
  SaveInspectorState();
  SetContent(cInspector::CreateForObject(object, viewState, false));
}

void cObjectInspector::ShowObjects(const QList<oAny*>& objects)
{
  SaveInspectorState();
  SetContent(cInspector::CreateForObjects(objects, viewState, false));
}

void cObjectInspector::SetContent(QWidget* widget)
{
  // The page has to be taken out of the area before setWidget below, which would otherwise delete
  // it at once, even in the middle of one of its handlers.
  if (QWidget* outgoing = content.data()) {
    if (scrollArea->widget() == outgoing)
      scrollArea->takeWidget();
    if (auto* page = qobject_cast<cInspector*>(outgoing))
      page->StopFollowingDrawing();
    // Kept as a hidden child until the event loop deletes it, so that a panel that
    // goes first still takes it along.
    outgoing->setParent(this);
    RetireInspectorWidget(outgoing);
    // Cleared by hand: the retired page still exists for a while, so the QPointer would go on
    // finding it.
    content = nullptr;
  }
  if (!widget)
    return;
  if (auto* page = qobject_cast<cInspector*>(widget)) {
    page->SetSuspendUpdates(suspendUpdates);
    page->SetResumeUpdates(resumeUpdates);
  }
  widget->setParent(this);
  scrollArea->setWidget(widget);
  scrollArea->UpdateMargins();
  content = widget;
}

void cObjectInspector::SaveInspectorState()
{
  if (auto* page = qobject_cast<cInspector*>(content.data()))
    page->SaveState(viewState);
}

void cObjectInspector::OnParameterChanged()
{
  if (!drawing)
    return;
  if (auto* page = qobject_cast<cInspector*>(content.data()))
    page->ResetAfterStateChanged();
}
