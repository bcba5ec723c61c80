// Persistent groups of a schematic or board: named sets of objects that do not own
// their members, with the member updates that wait for the end of an edit step.
#pragma once

#include "model/o_any.h"

#include <QSet>

#include <vector>

class oBaseGroup : public oAny
{
public:
  explicit oBaseGroup(oAny* owner = nullptr) : oAny(owner) {}
  oBaseGroup(const oBaseGroup& other) = default;

  KELVO_OBJECT_CAST(BaseGroup)

  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  // A group that is not selectable itself hands a selection to its members.
  bool IsSelectable() const { return m_selectable; }
  void SetSelectable(bool on) { m_selectable = on; }

  const QSet<oAny*>& GetMembers() const { return m_members; }
  // Changes the member set only; the object's own group references stay as they are.
  // A group is refused as a member of itself and of any of its sub-groups.
  bool AddMember(oAny* object);
  bool RemoveMember(oAny* object);
  // The member change together with the object's reference to the group, without undo.
  bool AddObject(oAny* object);
  bool RemoveObject(oAny* object);
  // Every member that is a group, and their members that are groups, at any depth.
  QSet<oBaseGroup*> GetSubGroupsRecursive() const;
  // Each object leaves the group, which records its old members for undo, and lets go
  // of its reference to the group; true when every object was a member and referenced it.
  bool RemoveObjectsUndoable(const std::vector<oAny*>& objects);
  bool RemoveObjectUndoable(oAny* object) { return RemoveObjectsUndoable({object}); }

  // The objects whose membership is to be looked at again when the step ends.
  void RegisterPendingUpdate(oAny* object) { m_pending.insert(object); }
  const QSet<oAny*>& GetPendingUpdates() const { return m_pending; }
  // Hands the pending objects to UpdateMembers and empties the set; nothing when empty.
  void ApplyPendingUpdates();

  bool Empty() const override { return false; }
  oAny* Duplicate() const override { return new oBaseGroup(*this); }
  void Exchange(oAny* other) override;
  QString GetTypeName() const override { return QStringLiteral("Group"); }
  void WriteXml(cXmlWriter& writer) const override {}

protected:
  // The group's own update of its members; the base keeps what it has.
  virtual void UpdateMembers(const QSet<oAny*>& objects) {}

private:
  QString m_name;
  bool m_selectable = true;
  QSet<oAny*> m_members;
  QSet<oAny*> m_pending;
};

// The persistent group of that name among the children of a board or schematic; null
// for an empty name or when there is none.
oBaseGroup* FindPersistentGroup(oAny* container, const QString& name);
