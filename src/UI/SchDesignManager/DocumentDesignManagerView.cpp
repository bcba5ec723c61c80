/*
 * Fills a dock with the design manager that suits its window and keeps that manager supplied with
 * the document and its changes. The constructor picks the manager by window kind. SetDocument then
 * ties a fresh observer to each document, and the observer calls back into the two Deliver
 * methods. When the dock becomes visible, event lets the observer hand over what it held back.
 * Every use of the manager allows for null, since some windows get none or install theirs later.
 */
#include "UI/SchDesignManager/DocumentDesignManagerView.h"

#include "UI/BrdDesignManager/brddesignmanager.h"
#include "UI/SchDesignManager/designmanagerobserver.h"
#include "UI/SchDesignManager/schdesignmanager.h"
#include "editor/basewindow.h"
#include "editor/documentpanels.h"
#include "editor/editorwindow.h"

#include <QEvent>
#include <QMainWindow>
#include <QVariant>

#include <set>

DocumentDesignManagerView::DocumentDesignManagerView(IDesignDocument* document, QMainWindow* window)
  : DocumentPanelView(QStringLiteral("Design Manager"), document, window)
{
  // The base constructor could only reach its own SetDocument; no manager is there yet.
  SetDocument(document);
  // Without a window the kind is -1, so neither branch runs and the dock stays without a manager.
  const int kind = window ? ::GetWindowKind(window) : -1;
  if (kind == wkBoard) {
    auto* board = new BrdDesignManager(nullptr, window, this);
    manager = board;
    setWidget(board);
    connect(this, &DocumentDesignManagerView::ParameterChanged, board, &BrdDesignManager::OnParameterChanged);
    // The board manager is built without a document and gets it here; the schematic one takes it
    // in its constructor.
    board->SetDocument(document);
  } else if (kind == wkSchematic) {
    auto* editor = qobject_cast<cEditorWindow*>(window);
    auto* schematic = new SchDesignManager(document, editor, this);
    manager = schematic;
    setWidget(schematic);
    connect(this, &DocumentDesignManagerView::ParameterChanged, schematic, &SchDesignManager::OnParameterChanged);
    if (editor)
      connect(editor, &cEditorWindow::SheetOrganisation, schematic, &SchDesignManager::SheetOrganisation);
  }
  setObjectName(QStringLiteral("DesignManagerView"));
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
}

bool DocumentDesignManagerView::ShowsLists() const
{
  // A dock behind another tab is moved out of its window rather than hidden: the test
  // the dock's own visibility signal makes.
  return isVisible() && geometry().right() >= 0 && geometry().bottom() >= 0;
}

bool DocumentDesignManagerView::event(QEvent* event)
{
  // The base class handles the event first, so the visibility test below sees the dock's state
  // after it.
  const bool handled = DocumentPanelView::event(event);
  // What waited while the dock was not shown reaches its lists as they show: when the
  // window or the dock shows, its tab comes up, or it grows from nothing.
  const QEvent::Type type = event->type();
  if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && observer &&
      observer->HasWaitingChanges() && ShowsLists())
    observer->FlushWaiting();
  return handled;
}

DocumentDesignManagerView::~DocumentDesignManagerView()
{
  // The observer reports into the manager: it goes first.
  observer.reset();
}

void DocumentDesignManagerView::SetDocument(IDesignDocument* document)
{
  DocumentPanelView::SetDocument(document);
  // The old observer goes before the manager changes documents, so no batch of the old drawing can
  // reach lists of the new one. Whatever it still held waiting is dropped with it.
  observer.reset();
  if (manager)
    manager->SetDocument(document);
  if (document)
    observer = std::make_unique<DesignManagerObserver>(document, this);
}

void DocumentDesignManagerView::InstallManager(BaseDesignManager* newManager)
{
  manager = newManager;
  if (manager)
    manager->SetDocument(GetDocument());
}

void DocumentDesignManagerView::RestoreState(cStateGetter getter)
{
  DocumentPanelView::RestoreState(getter);
  if (manager)
    manager->RestoreState(getter);
}

void DocumentDesignManagerView::SaveState(cStateSetter setter)
{
  DocumentPanelView::SaveState(setter);
  if (manager)
    manager->SaveState(setter);
}

bool DocumentDesignManagerView::DeliverObjectChanges(const cObserver::cObjects& added,
                                                     const cObserver::cObjects& removed,
                                                     const cObserver::cChanges& changed, bool undoRedo)
{
  // False tells the observer to keep its batch for a later flush.
  if (!manager)
    return false;
  // With added {A, B}, removed {B} and changed {A, B}, the manager gets added {A}, removed {B} and
  // changed {A}. Removals are passed on whole, even for an object that came in the same batch.
  BaseDesignManager::ObjectSet addedNow;
  for (oAny* object : added)
    if (!removed.contains(object))
      addedNow.insert(object);
  BaseDesignManager::ObjectSet removedNow(removed.begin(), removed.end());
  BaseDesignManager::ObjectSet changedNow;
  for (auto it = changed.begin(); it != changed.end(); ++it)
    if (!removed.contains(it.key()))
      changedNow.insert(it.key());
  manager->DesignChanged(addedNow, removedNow, changedNow, undoRedo);
  return true;
}

void DocumentDesignManagerView::DeliverNetClassChanges(const std::vector<int>& added, const std::vector<int>& removed,
                                                       const std::vector<int>& changed)
{
  // Nothing is reported back here: net class changes that find no manager are not repeated, unlike
  // object batches.
  if (manager)
    manager->NetClassesChanged(added, removed, changed);
}
