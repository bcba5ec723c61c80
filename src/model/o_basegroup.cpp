#include "model/o_basegroup.h"

#include <utility>

bool oBaseGroup::AddMember(oAny* object)
{
  if (!object || object == this || m_members.contains(object))
    return false;
  m_members.insert(object);
  return true;
}

bool oBaseGroup::RemoveMember(oAny* object)
{
  return object && m_members.remove(object);
}

bool oBaseGroup::RemoveObjectsUndoable(const std::vector<oAny*>& objects)
{
  bool allLeft = true;
  ModifyObjectUndoable(this, [this, &objects, &allLeft] {
    for (oAny* object : objects)
      if (!RemoveMember(object))
        allLeft = false;
  });
  for (oAny* object : objects)
    if (!object || !object->RemoveGroupRefUndoable(this))
      allLeft = false;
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
