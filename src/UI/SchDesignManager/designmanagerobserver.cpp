/*
 * Turns the changes collected on a drawing into batches for the design manager dock, or holds them
 * while nobody can see the lists. The end of a step and an undo or redo both lead to Flush, which
 * delivers directly, sends only the removals, or merges the new batch with what waited. The
 * collected changes are cleared only once the view has accepted them. Net classes take a separate
 * path that compares the new table with a stored snapshot.
 */
#include "UI/SchDesignManager/designmanagerobserver.h"

#include "Document/DesignDocument.h"
#include "UI/SchDesignManager/DocumentDesignManagerView.h"
#include "checks/designrules.h"
#include "dialogs/widgets/designmanagerbase.h"
#include "model/o_drawin.h"

#include <vector>

DesignManagerObserver::DesignManagerObserver(IDesignDocument* document, DocumentDesignManagerView* view)
  : cObserver(okDesignManager), document(document), view(view)
{
  oDrawing* drawing = dynamic_cast<oDrawing*>(document);
  if (document)
    document->AddObserver(this);
  // Adding again moves the observer, so it is held once whatever the document did.
  if (drawing && drawing->GetObserverManager())
    drawing->GetObserverManager()->AddObserver(this);
  if (drawing && drawing->GetDesignRules())
    netClasses = drawing->GetDesignRules()->GetNetClasses();
}

DesignManagerObserver::~DesignManagerObserver() = default;

void DesignManagerObserver::OnStepDone()
{
  Flush(false);
}

void DesignManagerObserver::OnStepUndoRedo()
{
  Flush(true);
}

bool DesignManagerObserver::Waits() const
{
  // Without a view or a manager nothing waits; the batch then goes the direct way, and the view's
  // refusal keeps it.
  const BaseDesignManager* manager = view ? view->GetManager() : nullptr;
  return manager && manager->WaitsWhileHidden() && !view->ShowsLists();
}

void DesignManagerObserver::Flush(bool undoRedo)
{
  if (!view)
    return;
  const bool waits = Waits();
  // Only this path passes on the real undoRedo flag. Once anything has waited, the merged batch
  // goes out as an ordinary change.
  if (!HasWaitingChanges() && !waits) {
    if (view->DeliverObjectChanges(GetInsertedObjects(), GetRemovedObjects(), GetChangedObjects(), undoRedo))
      ClearChanges();
    return;
  }
  const cObjects removed = GetRemovedObjects();
  FoldIntoWaiting();
  if (waits) {
    // Flagged as undone, a removal leaves the rest of the lists for the next ordinary
    // change, which the waiting objects bring as the dock shows.
    if (removed.isEmpty() || view->DeliverObjectChanges(cObjects(), removed, cChanges(), true))
      ClearChanges();
    return;
  }
  // After a refusal the collected changes stay and are folded again next time. The waiting objects
  // are sets, so folding twice adds nothing twice.
  if (DeliverWaiting(removed))
    ClearChanges();
}

void DesignManagerObserver::StopWaitingFor(const cObjects& objects)
{
  for (oAny* object : objects) {
    waitingInserted.remove(object);
    waitingChanged.remove(object);
  }
}

void DesignManagerObserver::FoldIntoWaiting()
{
  StopWaitingFor(GetRemovedObjects());
  waitingInserted.unite(GetInsertedObjects());
  for (auto it = GetChangedObjects().begin(); it != GetChangedObjects().end(); ++it)
    waitingChanged.insert(it.key());
}

bool DesignManagerObserver::DeliverWaiting(const cObjects& removed)
{
  // Only the keys matter to the view's batch, so each waiting object is entered with a null value.
  cChanges changed;
  for (oAny* object : waitingChanged)
    changed.insert(object, nullptr);
  if (!view->DeliverObjectChanges(waitingInserted, removed, changed, false))
    return false;
  // Emptied only after a delivery that was accepted; a refused one leaves the objects waiting.
  waitingInserted.clear();
  waitingChanged.clear();
  return true;
}

void DesignManagerObserver::FlushWaiting()
{
  if (!view || !HasWaitingChanges())
    return;
  // A step still open may have taken a waiting object out: that one waits for the
  // step's own end, which tells its removal.
  StopWaitingFor(GetRemovedObjects());
  DeliverWaiting(cObjects());
}

void DesignManagerObserver::ForgetObjects(const cObjects& objects)
{
  // The waiting sets hold plain pointers, so a forgotten object must leave them as well as the
  // base class's collections.
  StopWaitingFor(objects);
  cObserver::ForgetObjects(objects);
}

void DesignManagerObserver::OnDesignRulesChanged(cDesignRules* rules)
{
  if (!rules)
    return;
  std::vector<int> added;
  std::vector<int> removed;
  std::vector<int> changed;
  const QVector<QSharedPointer<cNetClass>> current = rules->GetNetClasses();
  for (int i = 0; i < netClasses.size(); ++i) {
    // Classes are compared by pointer, so a replaced class counts as changed even under the same
    // name. The snapshot shares ownership, which keeps the old classes alive for this comparison.
    const cNetClass* before = netClasses[i].data();
    const cNetClass* now = i < current.size() ? current[i].data() : nullptr;
    if (before == now)
      continue;
    // A class without a name counts as absent. If slot 3 held an unnamed class and now holds a
    // named one, 3 goes to added; the reverse puts it in removed.
    const bool namedBefore = before && !before->GetName().isEmpty();
    const bool namedNow = now && !now->GetName().isEmpty();
    if (!namedBefore && namedNow)
      added.push_back(i);
    else if (namedBefore && !namedNow)
      removed.push_back(i);
    else if (namedBefore && namedNow)
      changed.push_back(i);
  }
  // Stored even when there is no view, so that the next comparison starts from this table.
  netClasses = current;
  if (view)
    view->DeliverNetClassChanges(added, removed, changed);
}
