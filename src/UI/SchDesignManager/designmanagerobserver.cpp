#include "UI/SchDesignManager/designmanagerobserver.h"

#include "Document/DesignDocument.h"
#include "UI/SchDesignManager/DocumentDesignManagerView.h"
#include "checks/designrules.h"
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

void DesignManagerObserver::Flush(bool undoRedo)
{
  if (!view)
    return;
  if (view->DeliverObjectChanges(GetInsertedObjects(), GetRemovedObjects(), GetChangedObjects(), undoRedo))
    ClearChanges();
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
    const cNetClass* before = netClasses[i].data();
    const cNetClass* now = i < current.size() ? current[i].data() : nullptr;
    if (before == now)
      continue;
    const bool namedBefore = before && !before->GetName().isEmpty();
    const bool namedNow = now && !now->GetName().isEmpty();
    if (!namedBefore && namedNow)
      added.push_back(i);
    else if (namedBefore && !namedNow)
      removed.push_back(i);
    else if (namedBefore && namedNow)
      changed.push_back(i);
  }
  netClasses = current;
  if (view)
    view->DeliverNetClassChanges(added, removed, changed);
}
