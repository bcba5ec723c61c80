/*
 * Gathers the parts reported as changed and updates the Spice flags of their instances when
 * ProcessChanges runs. The changes meet in a set, so a part changed several times in between is
 * handled once. The set holds bare pointers, which is why removed and forgotten parts are taken
 * out of it.
 */
#include "checks/partobserver.h"

#include "model/o_instan.h"
#include "model/o_part.h"

#include <utility>

cPartObserver::cPartObserver() : cObserver(okParts) {}

cPartObserver::~cPartObserver() = default;

void cPartObserver::OnObjectAdded(oAny* object)
{
  Q_UNUSED(object);
}

void cPartObserver::OnObjectRemoved(oAny* object)
{
  if (oPart* part = object ? object->ToPart() : nullptr)
    changedParts.remove(part);
}

void cPartObserver::OnObjectChanged(oAny* object, oAny* oldCopy)
{
  Q_UNUSED(oldCopy);
  if (oPart* part = object ? object->ToPart() : nullptr)
    changedParts.insert(part);
}

void cPartObserver::ProcessChanges()
{
  // Updating the flags changes no part, but the set is taken first all the same.
  const QSet<oPart*> parts = std::exchange(changedParts, {});
  for (oPart* part : parts) {
    const QHash<const oAny*, oInstance*> instances = part->GetInstancesByGate();
    for (oInstance* instance : instances)
      instance->UpdateSpiceFlags();
  }
}

void cPartObserver::ForgetObjects(const cObjects& objects)
{
  cObserver::ForgetObjects(objects);
  // Null entries and objects other than parts are passed over.
  for (oAny* object : objects)
    if (oPart* part = object ? object->ToPart() : nullptr)
      changedParts.remove(part);
}
