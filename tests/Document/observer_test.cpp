/*
 * Checks how an observer manager passes notifications on and how observers collect object changes
 * until a step is done. The recorder logs each call by name and, when told to process, stores a
 * copy of its collections and then empties them, so a test can look at each step separately. The
 * wires serve as identities that the collections refer to by address. Manager and observer know
 * each other, so the tests also cover either one going first, and objects that have to be
 * forgotten before they are gone.
 */
#include "Document/Observer.h"
#include "checks/designrules.h"
#include "commands/commands.h"
#include "model/o_drawin.h"
#include "model/o_wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ObserverTest {

// Records which of its operations were called, in order; collects as the base does.
class tRecorder : public cObserver
{
public:
  explicit tRecorder(int kind = okDesignManager) : cObserver(kind) {}
  void OnObjectAdded(oAny* object) override
  {
    calls.push_back("added");
    // The base class does the collecting; without this call the object would be logged but missing
    // from the collections.
    cObserver::OnObjectAdded(object);
  }
  void OnObjectRemoved(oAny* object) override
  {
    calls.push_back("removed");
    cObserver::OnObjectRemoved(object);
  }
  void OnObjectChanged(oAny* object, oAny* oldCopy) override
  {
    calls.push_back("changed");
    cObserver::OnObjectChanged(object, oldCopy);
  }
  // From here to the deselections the overrides only log, since these reports add nothing to the
  // collections.
  void OnDesignRulesChanged(cDesignRules*) override { calls.push_back("rules"); }
  void OnSettingsChanged(cSettingsStore*) override { calls.push_back("settings"); }
  void OnObjectSelected(oAny*) override { calls.push_back("selected"); }
  void OnObjectsSelected(const std::vector<oAny*>&) override { calls.push_back("selected many"); }
  void OnObjectDeselected(oAny*) override { calls.push_back("deselected"); }
  void OnObjectsDeselected(const std::vector<oAny*>&) override { calls.push_back("deselected many"); }
  void ProcessChanges() override
  {
    calls.push_back("process");
    // The copy is taken before the hook runs, so whatever the hook does cannot alter what is
    // recorded for the step.
    processed.push_back({GetInsertedObjects(), GetRemovedObjects(), GetChangedObjects()});
    if (onProcess)
      onProcess();
    // Emptying is left to the observer; without it the next step would present the same objects
    // again.
    ClearChanges();
  }
  void ProcessUndoneChanges() override { calls.push_back("process undone"); }
  void OnEvent(const cEvent&) override { calls.push_back("event"); }

  // What the observer had collected when one step was processed.
  struct tCollected {
    cObjects inserted, removed;
    cChanges changed;
  };
  std::vector<std::string> calls;
  std::vector<tCollected> processed;
  std::function<void()> onProcess;
};

// Every notification of the manager, one call each.
void NotifyAll(cObserverManager& manager, oAny* object)
{
  cDesignRules rules;
  const cEvent event;
  const std::vector<oAny*> objects{object};
  manager.NotifyInserted(object);
  manager.NotifyRemoved(object);
  manager.NotifyChanged(object, nullptr);
  manager.NotifyDesignRulesChanged(&rules);
  manager.NotifySettingsChanged(nullptr);
  manager.NotifySelected(object);
  manager.NotifyObjectsSelected(objects);
  manager.NotifyDeselected(object);
  manager.NotifyObjectsDeselected(objects);
  manager.NotifyStepDone();
  manager.NotifyStepUndone();
  manager.NotifyEvent(event);
}

} // namespace ObserverTest

using namespace ObserverTest;

TEST(Observers, CollectionsKeepTheNetEffectOfAPeriod)
{
  // Two old copies are needed to tell which of two changes was kept.
  oWire object, oldCopy1, oldCopy2;
  enum Op { Add, Remove, Change1, Change2 };
  struct Case {
    const char* what;
    std::vector<Op> ops;
    bool inserted, removed;
    // Doubles as the expectation for the changes: null means that the object has no entry there.
    oAny* oldCopy;
  } cases[] = {
      {"inserted", {Add}, true, false, nullptr},
      {"removed", {Remove}, false, true, nullptr},
      {"changed", {Change1}, false, false, &oldCopy1},
      {"inserted then removed", {Add, Remove}, false, false, nullptr},
      {"removed then inserted", {Remove, Add}, false, false, nullptr},
      {"changed, removed, inserted", {Change1, Remove, Add}, false, false, nullptr},
      {"changed then removed", {Change1, Remove}, false, true, nullptr},
      {"inserted then changed", {Add, Change1}, true, false, &oldCopy1},
      {"changed twice", {Change1, Change2}, false, false, &oldCopy1},
      {"inserted twice", {Add, Add}, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The observer is driven directly, with no manager, so nothing filters the calls.
    cObserver observer(okDesignManager);
    for (Op op : c.ops) {
      switch (op) {
      case Add:
        observer.OnObjectAdded(&object);
        break;
      case Remove:
        observer.OnObjectRemoved(&object);
        break;
      case Change1:
        observer.OnObjectChanged(&object, &oldCopy1);
        break;
      case Change2:
        observer.OnObjectChanged(&object, &oldCopy2);
        break;
      }
    }
    // Opposite reports cancel out, so added and then removed leaves nothing. A removal also drops
    // an earlier change, and a later insertion does not bring it back. Of two changes the first
    // old copy stays, because it shows the state at the start of the period.
    EXPECT_EQ(observer.GetInsertedObjects().contains(&object), c.inserted);
    EXPECT_EQ(observer.GetInsertedObjects().size(), c.inserted ? 1 : 0);
    EXPECT_EQ(observer.GetRemovedObjects().contains(&object), c.removed);
    EXPECT_EQ(observer.GetChangedObjects().contains(&object), c.oldCopy != nullptr);
    // A missing key gives null, so this check also fits the rows without a change.
    EXPECT_EQ(observer.GetChangedObjects().value(&object), c.oldCopy);
    observer.ClearChanges();
    EXPECT_TRUE(observer.GetInsertedObjects().isEmpty());
    EXPECT_TRUE(observer.GetRemovedObjects().isEmpty());
    EXPECT_TRUE(observer.GetChangedObjects().isEmpty());
  }
}

TEST(Observers, GatesOfTheNotifications)
{
  const std::vector<std::string> objectReports{"added", "removed", "changed"};
  const std::vector<std::string> enabledReports{"rules", "settings", "selected", "selected many", "deselected",
                                                "deselected many"};
  const std::vector<std::string> readyReports{"process", "process undone", "event"};
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // The gates build on each other. A silent manager passes nothing. A disabled observer still gets
  // the object reports, so that its collections stay complete. A suspended one misses just the
  // step and event reports, however often it was suspended.
  struct Case {
    const char* what;
    bool managerEnabled, observerEnabled;
    int suspensions;
    std::vector<std::string> calls;
  } cases[] = {
      {"ready", true, true, 0, join({objectReports, enabledReports, readyReports})},
      {"suspended", true, true, 1, join({objectReports, enabledReports})},
      {"suspended twice", true, true, 2, join({objectReports, enabledReports})},
      {"disabled", true, false, 0, objectReports},
      {"silent manager", false, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
    manager->enabled = c.managerEnabled;
    tRecorder observer;
    manager->AddObserver(&observer);
    if (!c.observerEnabled)
      observer.Disable();
    for (int i = 0; i < c.suspensions; ++i)
      observer.Suspend();
    oWire object;
    NotifyAll(*manager, &object);
    // Compares the whole log, so a call too many or in the wrong place fails as well.
    EXPECT_EQ(observer.calls, c.calls);
  }
}

TEST(Observers, ADisabledObserverGetsWhatItCollectedOnceEnabled)
{
  std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
  manager->enabled = true;
  tRecorder observer;
  manager->AddObserver(&observer);
  oWire a, b, c, oldC;
  observer.Disable();
  manager->NotifyInserted(&a);
  manager->NotifyRemoved(&b);
  manager->NotifyChanged(&c, &oldC);
  // The step passes the disabled observer by, and the collections keep their content.
  manager->NotifyStepDone();
  EXPECT_TRUE(observer.processed.empty());
  observer.Enable();
  EXPECT_TRUE(observer.IsEnabled());
  // Enabling alone delivers nothing; the next step brings the objects collected before it.
  manager->NotifyStepDone();
  ASSERT_EQ(observer.processed.size(), 1u);
  EXPECT_EQ(observer.processed[0].inserted, cObserver::cObjects({&a}));
  EXPECT_EQ(observer.processed[0].removed, cObserver::cObjects({&b}));
  EXPECT_EQ(observer.processed[0].changed, (cObserver::cChanges{{&c, &oldC}}));
  // The subclass emptied the collections: the next step starts afresh.
  manager->NotifyStepDone();
  ASSERT_EQ(observer.processed.size(), 2u);
  EXPECT_TRUE(observer.processed[1].inserted.isEmpty());
}

TEST(Observers, SuspendAndResume)
{
  std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
  manager->enabled = true;
  tRecorder observer;
  manager->AddObserver(&observer);
  oWire a;
  observer.Suspend();
  manager->NotifyInserted(&a);
  manager->NotifyStepDone();
  EXPECT_TRUE(observer.processed.empty());
  // Returns the depth that remains: 1 goes to 0, and a further call stays at 0, so a surplus call
  // does not upset later suspensions.
  EXPECT_EQ(observer.Resume(), 0);
  EXPECT_EQ(observer.Resume(), 0) << "never below 0";
  EXPECT_EQ(observer.GetSuspensionDepth(), 0);
  // Resuming does not make up for the missed step. The object arrives with the next one, which
  // makes this the first record.
  manager->NotifyStepDone();
  ASSERT_EQ(observer.processed.size(), 1u);
  EXPECT_EQ(observer.processed[0].inserted, cObserver::cObjects({&a}));
}

TEST(Observers, ObjectsOfASilentPeriodAreNeverSeen)
{
  std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
  tRecorder observer;
  manager->AddObserver(&observer);
  oWire a, b;
  // A new manager is silent until it is enabled. Unlike a disabled observer, which goes on
  // collecting, nobody keeps this object, so it does not turn up later.
  manager->NotifyInserted(&a);
  manager->enabled = true;
  manager->NotifyInserted(&b);
  manager->NotifyStepDone();
  ASSERT_EQ(observer.processed.size(), 1u);
  EXPECT_EQ(observer.processed[0].inserted, cObserver::cObjects({&b}));
}

TEST(Observers, RegistrationAndLookUp)
{
  std::shared_ptr<cObserverManager> first = cObserverManager::Create();
  std::shared_ptr<cObserverManager> second = cObserverManager::Create();
  first->enabled = second->enabled = true;
  tRecorder ratsnest(okRatsnest), drc(okDesignRuleCheck);
  EXPECT_EQ(ratsnest.GetManager(), nullptr);
  first->AddObserver(&ratsnest);
  first->AddObserver(&drc);
  EXPECT_EQ(ratsnest.GetManager(), first.get());
  EXPECT_EQ(first->FindObserver(okRatsnest), &ratsnest);
  // Only the low eight bits of the kind are compared.
  EXPECT_EQ(first->FindObserver(0x100 | okRatsnest), &ratsnest);
  EXPECT_EQ(first->FindObserver(okSimulation), nullptr);
  EXPECT_EQ(second->FindObserver(okRatsnest), nullptr);

  first->DisableObserver(okRatsnest);
  EXPECT_FALSE(ratsnest.IsEnabled());
  EXPECT_TRUE(drc.IsEnabled());
  first->EnableObserver(okRatsnest);
  EXPECT_TRUE(ratsnest.IsEnabled());
  // No observer of this kind is registered, and the call then does nothing.
  first->DisableObserver(okSimulation);

  // Adding to another manager moves the observer.
  second->AddObserver(&ratsnest);
  // An observer has one manager at a time, so joining the second takes it out of the first, whose
  // reports no longer reach it.
  EXPECT_EQ(ratsnest.GetManager(), second.get());
  EXPECT_FALSE(first->HasObserver(&ratsnest));
  oWire a;
  first->NotifyInserted(&a);
  EXPECT_TRUE(ratsnest.calls.empty());
  second->NotifyInserted(&a);
  EXPECT_EQ(ratsnest.calls, std::vector<std::string>{"added"});

  second->RemoveObserver(&ratsnest);
  // Removing an observer that is no longer registered has no effect.
  second->RemoveObserver(&ratsnest);
  EXPECT_EQ(ratsnest.GetManager(), nullptr);
  EXPECT_EQ(second->GetObserverCount(), 0);
}

TEST(Observers, EitherSideMayBeDestroyedFirst)
{
  {
    auto observer = std::make_unique<tRecorder>();
    std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
    manager->AddObserver(observer.get());
    // This was the only pointer that kept the manager alive. Its end has to clear the observer's
    // link back, or the observer would hold on to a manager that is gone.
    manager.reset();
    EXPECT_EQ(observer->GetManager(), nullptr);
  }
  {
    std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
    auto observer = std::make_unique<tRecorder>();
    manager->AddObserver(observer.get());
    // The destructor takes the observer off the manager's list; otherwise the notification below
    // would call an object that no longer exists.
    observer.reset();
    EXPECT_EQ(manager->GetObserverCount(), 0);
    manager->enabled = true;
    oWire a;
    manager->NotifyInserted(&a);
  }
}

TEST(Observers, AnObserverMayDestroyAnotherWhileBeingTold)
{
  std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
  manager->enabled = true;
  auto first = std::make_unique<tRecorder>();
  auto second = std::make_unique<tRecorder>();
  manager->AddObserver(first.get());
  manager->AddObserver(second.get());
  // Whichever is told first destroys the other, which is then not told.
  first->onProcess = [&] { second.reset(); };
  // The hooks refer to the local pointers, so destroying the other recorder also leaves its
  // pointer null for the check at the end.
  second->onProcess = [&] { first.reset(); };
  // The list shrinks while the manager is going through it, so the destroyed observer must be
  // skipped in the same round.
  manager->NotifyStepDone();
  EXPECT_EQ(manager->GetObserverCount(), 1);
  // Exactly one pointer is null; which one depends on the order of telling, and the test leaves
  // that open.
  EXPECT_NE(first == nullptr, second == nullptr);
}

TEST(Observers, DroppedObjectsAreForgottenByEveryObserver)
{
  std::shared_ptr<cObserverManager> manager = cObserverManager::Create();
  manager->enabled = true;
  tRecorder ready, disabled;
  manager->AddObserver(&ready);
  manager->AddObserver(&disabled);
  // Being disabled does not stop the collecting, so this observer holds the same objects and has
  // to forget them too.
  disabled.Disable();
  oWire inserted, removed, live, oldCopy, kept, keptOld;
  manager->NotifyInserted(&inserted);
  manager->NotifyRemoved(&removed);
  manager->NotifyChanged(&live, &oldCopy);
  manager->NotifyChanged(&kept, &keptOld);
  // The steps that own removed, the old copy and the inserted object are dropped; the
  // manager may be silent by then.
  manager->enabled = false;
  // The changed object itself is not in the list. Its entry goes because its old copy is, since an
  // entry is of no use once either side is gone; the pair with neither side listed stays.
  manager->ForgetObjects({&inserted, &removed, &oldCopy});
  for (const tRecorder* observer : {&ready, &disabled}) {
    EXPECT_TRUE(observer->GetInsertedObjects().isEmpty());
    EXPECT_TRUE(observer->GetRemovedObjects().isEmpty());
    EXPECT_EQ(observer->GetChangedObjects(), (cObserver::cChanges{{&kept, &keptOld}}));
  }
}

TEST(Observers, TheDrawingsObserversCollectTheObjectsOfAStep)
{
  oDrawing drawing;
  tRecorder observer;
  drawing.AddObserver(&observer);
  cObserverManager& manager = *drawing.GetObserverManager();
  manager.enabled = true;
  // The wires are declared after the drawing that is their parent, so they are destroyed before
  // it.
  oWire added(&drawing), removed(&drawing), changed(&drawing), oldState;
  manager.NotifyInserted(&added);
  manager.NotifyRemoved(&removed);
  manager.NotifyChanged(&changed, &oldState);
  manager.NotifyStepDone();
  ASSERT_EQ(observer.processed.size(), 1u);
  EXPECT_EQ(observer.processed[0].inserted, cObserver::cObjects({&added}));
  EXPECT_EQ(observer.processed[0].removed, cObserver::cObjects({&removed}));
  EXPECT_EQ(observer.processed[0].changed, (cObserver::cChanges{{&changed, &oldState}}));
  // A copy of the drawing reports to the same observers.
  std::unique_ptr<oAny> copy(drawing.Duplicate());
  // The same manager object is expected, not an equal one, so an observer added to the drawing
  // also hears of changes in its copy.
  EXPECT_EQ(copy->ToDrawing()->GetObserverManager(), &manager);
}
