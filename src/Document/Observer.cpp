/*
 * Passes reports about a drawing from the manager to its observers through one template, Notify,
 * whose gate decides who is called. Object reports use the Always gate and land in the collections
 * of cObserver; step ends use Ready, and the collections last until ClearChanges starts a new
 * period. The manager holds raw pointers and the observer a weak reference, so the destructor of
 * either side undoes the link.
 */
#include "Document/Observer.h"

// ---- cObserver ----

cObserver::cObserver(int kind) : m_kind(kind)
{
}

cObserver::~cObserver()
{
  if (cObserverManager* manager = GetManager())
    manager->RemoveObserver(this);
}

int cObserver::Resume()
{
  // Suspensions nest: after two Suspend calls the first Resume answers 1 and the observer is still
  // held back, the second answers 0.
  if (m_suspension > 0)
    --m_suspension;
  return m_suspension;
}

void cObserver::OnObjectAdded(oAny* object)
{
  // Taken out and put back within one period: nothing happened to it.
  if (m_removed.remove(object))
    return;
  m_inserted.insert(object);
}

void cObserver::OnObjectRemoved(oAny* object)
{
  // A removed object needs no old copy. If it also came in during this period, insertion and
  // removal cancel out and it is listed in none of the three collections.
  m_changed.remove(object);
  if (m_inserted.remove(object))
    return;
  m_removed.insert(object);
}

void cObserver::OnObjectChanged(oAny* object, oAny* oldCopy)
{
  // The first old copy of a period is the state the period started from.
  if (!m_changed.contains(object))
    m_changed.insert(object, oldCopy);
}

void cObserver::ClearChanges()
{
  m_inserted.clear();
  m_removed.clear();
  m_changed.clear();
}

void cObserver::ForgetObjects(const cObjects& objects)
{
  for (oAny* object : objects) {
    m_inserted.remove(object);
    m_removed.remove(object);
    m_changed.remove(object);
  }
  // An old copy can be on the list while its live object is not. The entry is then dropped whole,
  // since its value would point at a deleted object.
  for (auto it = m_changed.begin(); it != m_changed.end();) {
    if (objects.contains(it.value()))
      it = m_changed.erase(it);
    else
      ++it;
  }
}

// ---- cObserverManager ----

std::shared_ptr<cObserverManager> cObserverManager::Create()
{
  // The constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<cObserverManager>(new cObserverManager);
}

cObserverManager::~cObserverManager()
{
  for (cObserver* observer : m_observers)
    observer->m_manager.reset();
}

void cObserverManager::AddObserver(cObserver* observer)
{
  // The old manager must let go first: m_manager names one manager, and the observer's destructor
  // could no longer clear the raw pointer left in another.
  if (cObserverManager* previous = observer->GetManager())
    previous->RemoveObserver(observer);
  m_observers.insert(observer);
  observer->m_manager = weak_from_this();
}

void cObserverManager::RemoveObserver(cObserver* observer)
{
  if (m_observers.remove(observer))
    observer->m_manager.reset();
}

cObserver* cObserverManager::FindObserver(int kind) const
{
  // The low byte decides, so 0x103 finds an observer of kind 3. With two matches the unordered
  // walk of the set settles which one is returned.
  for (cObserver* observer : m_observers)
    if ((observer->GetKind() & 0xFF) == (kind & 0xFF))
      return observer;
  return nullptr;
}

void cObserverManager::EnableObserver(int kind)
{
  if (cObserver* observer = FindObserver(kind))
    observer->Enable();
}

void cObserverManager::DisableObserver(int kind)
{
  if (cObserver* observer = FindObserver(kind))
    observer->Disable();
}

// An observer may register or destroy observers from inside its call: the loop walks a
// copy and skips those that left meanwhile.
template <class Gate, class Call>
void cObserverManager::Notify(Gate gate, Call call)
{
  if (!enabled)
    return;
  // An observer added during the round is not in the copy and hears the next report first.
  const QSet<cObserver*> observers = m_observers;
  for (cObserver* observer : observers)
    if (m_observers.contains(observer) && gate(observer))
      call(observer);
}

namespace ObserverGates {
bool Always(const cObserver*)
{
  return true;
}
bool Enabled(const cObserver* observer)
{
  return observer->IsEnabled();
}
bool Ready(const cObserver* observer)
{
  // A suspended observer is passed over here but goes on collecting, so its changes wait for a
  // later step.
  return observer->IsEnabled() && observer->GetSuspensionDepth() <= 0;
}
} // namespace ObserverGates

void cObserverManager::NotifyInserted(oAny* object)
{
  Notify(ObserverGates::Always, [object](cObserver* o) { o->OnObjectAdded(object); });
}

void cObserverManager::NotifyRemoved(oAny* object)
{
  Notify(ObserverGates::Always, [object](cObserver* o) { o->OnObjectRemoved(object); });
}

void cObserverManager::NotifyChanged(oAny* object, oAny* oldCopy)
{
  Notify(ObserverGates::Always, [object, oldCopy](cObserver* o) { o->OnObjectChanged(object, oldCopy); });
}

void cObserverManager::NotifyDesignRulesChanged(cDesignRules* rules)
{
  Notify(ObserverGates::Enabled, [rules](cObserver* o) { o->OnDesignRulesChanged(rules); });
}

void cObserverManager::NotifySettingsChanged(cSettingsStore* settings)
{
  Notify(ObserverGates::Enabled, [settings](cObserver* o) { o->OnSettingsChanged(settings); });
}

void cObserverManager::NotifySelected(oAny* object)
{
  Notify(ObserverGates::Enabled, [object](cObserver* o) { o->OnObjectSelected(object); });
}

void cObserverManager::NotifyObjectsSelected(const std::vector<oAny*>& objects)
{
  Notify(ObserverGates::Enabled, [&objects](cObserver* o) { o->OnObjectsSelected(objects); });
}

void cObserverManager::NotifyDeselected(oAny* object)
{
  Notify(ObserverGates::Enabled, [object](cObserver* o) { o->OnObjectDeselected(object); });
}

void cObserverManager::NotifyObjectsDeselected(const std::vector<oAny*>& objects)
{
  Notify(ObserverGates::Enabled, [&objects](cObserver* o) { o->OnObjectsDeselected(objects); });
}

void cObserverManager::NotifyStepDone()
{
  Notify(ObserverGates::Ready, [](cObserver* o) { o->ProcessChanges(); });
}

void cObserverManager::NotifyStepUndone()
{
  Notify(ObserverGates::Ready, [](cObserver* o) { o->ProcessUndoneChanges(); });
}

void cObserverManager::NotifyEvent(const cEvent& event)
{
  Notify(ObserverGates::Ready, [&event](cObserver* o) { o->OnEvent(event); });
}

void cObserverManager::ForgetObjects(const cObserver::cObjects& objects)
{
  if (objects.isEmpty())
    return;
  // Walks the set itself, not a copy, so an override of ForgetObjects must not add or remove
  // observers.
  for (cObserver* observer : m_observers)
    observer->ForgetObjects(objects);
}
