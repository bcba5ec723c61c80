#include "model/o_basegroup.h"

#include "kelvoassert.h"

#include <utility>

bool oBaseGroup::AddMember(oAny* object)
{
  if (!object || object == this || !object->IsGroupableType())
    return false;
  if (const oBaseGroup* group = object->ToBaseGroup())
    if (group->GetSubGroupsRecursive().contains(this))
      return false;
  if (m_members.contains(object))
    return false;
  m_members.insert(object);
  return true;
}

bool oBaseGroup::RemoveMember(oAny* object)
{
  return object && m_members.remove(object);
}

// The parameters are named so that a failed check reads as the call it made.
bool oBaseGroup::AddObject(oAny* Object)
{
  if (!AddMember(Object))
    return false;
  KELVO_ASSERT(Object->InsertToGroupsList(this));
  return true;
}

bool oBaseGroup::RemoveObject(oAny* Object)
{
  if (!RemoveMember(Object))
    return false;
  KELVO_ASSERT(Object->TakeFromGroupsList(this));
  return true;
}

QSet<oBaseGroup*> oBaseGroup::GetSubGroupsRecursive() const
{
  QSet<oBaseGroup*> found;
  std::vector<const oBaseGroup*> pending{this};
  while (!pending.empty()) {
    const oBaseGroup* group = pending.back();
    pending.pop_back();
    for (oAny* member : group->m_members)
      if (oBaseGroup* sub = member->ToBaseGroup())
        // A group met twice has been walked already.
        if (!found.contains(sub)) {
          found.insert(sub);
          pending.push_back(sub);
        }
  }
  return found;
}

bool oBaseGroup::RemoveObjectsUndoable(const std::vector<oAny*>& objects)
{
  bool allLeft = true;
  ModifyObjectUndoable(this, [this, &objects, &allLeft] {
    for (oAny* Obj : objects) {
      KELVO_ASSERT(Obj);
      if (!RemoveMember(Obj) || !Obj->RemoveGroupRefUndoable(this))
        allLeft = false;
    }
  });
  return allLeft;
}

void oBaseGroup::ApplyPendingUpdates()
{
  if (m_pending.isEmpty())
    return;
  QSet<oAny*> objects;
  std::swap(objects, m_pending);
  UpdateMembers(objects);
}

void oBaseGroup::Exchange(oAny* other)
{
  oBaseGroup* group = other->ToBaseGroup();
  if (!group)
    return;
  std::swap(m_name, group->m_name);
  std::swap(m_selectable, group->m_selectable);
  std::swap(m_members, group->m_members);
}

oBaseGroup* FindPersistentGroup(oAny* container, const QString& name)
{
  if (!container || name.isEmpty())
    return nullptr;
  for (cObjectList* list : container->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (oBaseGroup* group = child->ToBaseGroup())
        if (group->GetName() == name)
          return group;
  return nullptr;
}
