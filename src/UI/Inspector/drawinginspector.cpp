/*
 * Builds the page shown while nothing is selected and keeps its board table in step with the
 * drawing. The observer passes each change straight to the table, which only takes note of it, and
 * redraws once when the step ends. Unfolding the section leads to the same refresh, through the
 * fold widget's signal. The stored view state decides whether a table is built at all, so it has
 * to be written before it is read.
 */
#include "UI/Inspector/drawinginspector.h"

#include "UI/Inspector/boardinformation.h"
#include "dialogs/widgets/foldwidget.h"
#include "model/o_any.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Empties the layout, nested layouts included: widgets go at once, so that the page
// never shows the old content beside the new.
void ClearDrawingInspectorLayout(QLayout* layout)
{
  while (QLayoutItem* item = layout->takeAt(0)) {
    // A taken item no longer belongs to the layout, and deleting it does not delete its widget, so
    // both are deleted here. A nested layout is its own item and goes with the last line once it
    // is empty; a stretch has neither widget nor inner layout.
    if (QWidget* widget = item->widget())
      delete widget;
    else if (QLayout* inner = item->layout())
      ClearDrawingInspectorLayout(inner);
    delete item;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// cDrawingChangeObserver

cDrawingChangeObserver::cDrawingChangeObserver(oDrawing* drawing, cDrawingInspector* inspector)
    : cObserver(okDrawingChange), drawing(drawing), inspector(inspector)
{
  if (drawing)
    drawing->AddObserver(this);
}

void cDrawingChangeObserver::OnObjectAdded(oAny* object)
{
  // Set even when there is no table, since the end of the step must still reach the page. A table
  // built later needs none of the missed notes, because its constructor counts the whole board.
  dirty = true;
  if (inspector)
    if (cBoardInformation* information = inspector->GetBoardInformation())
      information->NoteAdded(object);
}

void cDrawingChangeObserver::OnObjectRemoved(oAny* object)
{
  dirty = true;
  if (inspector)
    if (cBoardInformation* information = inspector->GetBoardInformation())
      information->NoteRemoved(object);
}

void cDrawingChangeObserver::OnObjectChanged(oAny* object, oAny* oldCopy)
{
  dirty = true;
  if (inspector)
    if (cBoardInformation* information = inspector->GetBoardInformation())
      information->NoteChanged(object, oldCopy);
}

void cDrawingChangeObserver::ProcessChanges()
{
  if (!dirty)
    return;
  // Cleared before the page is called, so a step with many changes refreshes once and a second
  // call without new changes does nothing.
  dirty = false;
  if (inspector)
    inspector->ResetAfterStateChanged();
}

// ---------------------------------------------------------------------------
// cDrawingInspector

cDrawingInspector::cDrawingInspector(oDrawing* drawing, const cInspectorViewState& state, QWidget* parent)
    : cInspector(parent, state), drawing(drawing)
{
  layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setAlignment(Qt::AlignTop);
  setMinimumWidth(200);
  setMaximumWidth(500);
  connect(this, &cInspector::StateChanged, this, &cDrawingInspector::Rebuild);
  observer = std::make_unique<cDrawingChangeObserver>(drawing, this);
  observer->Enable();
  Rebuild();
}

cDrawingInspector::~cDrawingInspector()
{
  // The observer leaves the drawing before the page it reports to goes.
  observer.reset();
}

bool cDrawingInspector::ShowsBoard() const
{
  // A missing drawing or root object counts as no board, which leaves the page with its header
  // alone.
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  return root && root->ToBoard();
}

void cDrawingInspector::Rebuild()
{
  ClearDrawingInspectorLayout(layout);
  boardInformation = nullptr;
  boardInformationFold = nullptr;

  auto* header = new QHBoxLayout();
  header->setContentsMargins(9, 9, 9, 9);
  header->addStretch();
  header->addWidget(new QLabel(QStringLiteral("<b>Nothing Selected</b>"), this));
  header->addStretch();
  layout->addLayout(header);

  if (!ShowsBoard())
    return;
  const bool folded = viewState.IsFolded(cInspectorViewState::sectionBoardInformation);
  // A folded section gets no table, which spares the count of the board until it is opened.
  if (!folded)
    boardInformation = new cBoardInformation(drawing->GetRootObject()->ToBoard(), this);
  boardInformationFold = new cFoldWidget(QStringLiteral("<b>Board Information</b>"), boardInformation, folded, this);
  boardInformationFold->SetFolded(folded);
  // Slots run in the order they were connected: the new fold state must be saved first, because
  // the reset reads it from the view state and would otherwise act on the old one.
  connect(boardInformationFold, &cFoldWidget::Toggled, this, &cDrawingInspector::SaveFoldStates);
  connect(boardInformationFold, &cFoldWidget::Toggled, this, &cDrawingInspector::ResetAfterStateChanged);
  layout->addWidget(boardInformationFold);
}

void cDrawingInspector::ResetAfterStateChanged()
{
  // While folded, an existing table is not redrawn, but it still receives the notes, so the
  // refresh on unfolding catches up.
  if (!ShowsBoard() || viewState.IsFolded(cInspectorViewState::sectionBoardInformation))
    return;
  if (!boardInformation && boardInformationFold) {
    boardInformation = new cBoardInformation(drawing->GetRootObject()->ToBoard(), this);
    // Taking the content announces the fold state again, which would come back here.
    const QSignalBlocker quiet(boardInformationFold.data());
    boardInformationFold->SetWidget(boardInformation);
  } else if (boardInformation) {
    boardInformation->Refresh();
  }
}

void cDrawingInspector::SaveFoldStates()
{
  if (boardInformationFold)
    viewState.SetFolded(cInspectorViewState::sectionBoardInformation, boardInformationFold->IsFolded());
}
