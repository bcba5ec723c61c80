// Change notification of the design database. Each drawing owns one observer manager;
// the modules that follow a drawing's changes register observers with it. Object
// reports reach every registered observer at once and are collected; the end of a step
// and undo or redo reach only the enabled, unsuspended ones, which then process what
// they collected.
#pragma once

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

class cDesignRules;
class cEvent;
class cObserverManager;
class cSettingsStore;
class oAny;

// The kind codes of the observer classes.
enum : int {
  okDesignRuleCheck = 0,
  okSimulation = 1,
  okDesignManager = 2,
  okInspectorDesignChange = 3,
  okObjectInspectorSelection = 4,
  okParts = 5,
  okDrawingChange = 6,
  okRatsnest = 7,
  okCanvasOverlays = 8,
};

class cObserver
{
public:
  using cObjects = QSet<oAny*>;
  // Each changed object and a copy of its state before the first change.
  using cChanges = QHash<oAny*, oAny*>;

  explicit cObserver(int kind);
  cObserver(const cObserver&) = delete;
  cObserver& operator=(const cObserver&) = delete;
  // Leaves the manager it is registered with.
  virtual ~cObserver();

  virtual void Enable() { m_enabled = true; }
  virtual void Disable() { m_enabled = false; }
  virtual bool IsEnabled() const { return m_enabled; }
  virtual void OnObjectAdded(oAny* object);
  virtual void OnObjectRemoved(oAny* object);
  virtual void OnObjectChanged(oAny* object, oAny* oldCopy);
  virtual void OnDesignRulesChanged(cDesignRules* rules) {}
  virtual void OnSettingsChanged(cSettingsStore* settings) {}
  virtual void OnObjectSelected(oAny* object) {}
  virtual void OnObjectsSelected(const std::vector<oAny*>& objects) {}
  virtual void OnObjectDeselected(oAny* object) {}
  virtual void OnObjectsDeselected(const std::vector<oAny*>& objects) {}
  virtual void ProcessChanges() {}
  virtual void ProcessUndoneChanges() {}
  virtual void OnEvent(const cEvent& event) {}

  int GetKind() const { return m_kind; }
  void Suspend() { ++m_suspension; }
  // Never below 0; answers the new depth.
  int Resume();
  int GetSuspensionDepth() const { return m_suspension; }
  // The manager this observer is registered with; null when none or when it is gone.
  cObserverManager* GetManager() const { return m_manager.lock().get(); }

  const cObjects& GetInsertedObjects() const { return m_inserted; }
  const cObjects& GetRemovedObjects() const { return m_removed; }
  const cChanges& GetChangedObjects() const { return m_changed; }
  // Ends a collection period; only the subclasses do so, after processing.
  void ClearChanges();
  // Forgets the objects, as live objects and as old copies, before they are deleted.
  // Observers that keep objects of their own forget those too.
  virtual void ForgetObjects(const cObjects& objects);

private:
  friend class cObserverManager;

  const int m_kind;
  std::weak_ptr<cObserverManager> m_manager;
  bool m_enabled = true;
  int m_suspension = 0;
  cObjects m_inserted;
  cObjects m_removed;
  cChanges m_changed;
};

class cObserverManager : public std::enable_shared_from_this<cObserverManager>
{
public:
  // Managers only exist under shared ownership, so observers can hold weak references.
  static std::shared_ptr<cObserverManager> Create();
  cObserverManager(const cObserverManager&) = delete;
  cObserverManager& operator=(const cObserverManager&) = delete;
  // Leaves the observers registered with it unregistered.
  virtual ~cObserverManager();

  // An observer is registered with one manager at a time: adding it here takes it away
  // from the one it was registered with.
  void AddObserver(cObserver* observer);
  void RemoveObserver(cObserver* observer);
  bool HasObserver(cObserver* observer) const { return m_observers.contains(observer); }
  // The first observer whose kind matches in the low eight bits, or null.
  cObserver* FindObserver(int kind) const;
  void EnableObserver(int kind);
  void DisableObserver(int kind);
  int GetObserverCount() const { return m_observers.size(); }

  void NotifyInserted(oAny* object);
  void NotifyRemoved(oAny* object);
  void NotifyChanged(oAny* object, oAny* oldCopy);
  void NotifyDesignRulesChanged(cDesignRules* rules);
  void NotifySettingsChanged(cSettingsStore* settings);
  void NotifySelected(oAny* object);
  void NotifyObjectsSelected(const std::vector<oAny*>& objects);
  void NotifyDeselected(oAny* object);
  void NotifyObjectsDeselected(const std::vector<oAny*>& objects);
  void NotifyStepDone();
  void NotifyStepUndone();
  void NotifyEvent(const cEvent& event);
  // Called before objects owned by dropped undo steps are deleted: no observer keeps
  // them, whatever its state, and also while the manager is silent.
  void ForgetObjects(const cObserver::cObjects& objects);

  // Reports are dropped, not queued, while this is false.
  bool enabled = false;

private:
  cObserverManager() = default;
  template <class Gate, class Call>
  void Notify(Gate gate, Call call);

  QSet<cObserver*> m_observers;
};
