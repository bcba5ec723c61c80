// Persistent groups of a schematic or board: named sets of objects that do not own
// their members. Each member keeps the groups it belongs to; the two-sided operations
// change both sides together, directly or with undo. A group may be a member of
// another, never of itself or of one of its own sub-groups. What a group owns are its
// children: its attributes and texts.
#pragma once

#include "model/o_multip.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class cXmlReadContext;

// Set by UNGROUP while it removes groups alone: their members then stay.
extern bool UngroupMode;

class oBaseGroup : public oBounded
{
public:
  explicit oBaseGroup(oAny* owner = nullptr) : oBounded(owner) {}
  // The members are copied, not shared, and not told: a copy is unknown to them.
  oBaseGroup(const oBaseGroup& other);
  oBaseGroup& operator=(const oBaseGroup&) = delete;

  KELVO_OBJECT_CAST(BaseGroup)

  // ---- oAny ----
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  // A copied or pasted group starts without members and without parent groups.
  oAny* CopyTo(const cTransformation& transformation) const override;
  bool Empty() const override { return GetChildren().Count() == 0 && m_members.isEmpty(); }
  // Members are not compared.
  bool Equals(const oAny* other) const override;
  QString GetInfoText() override;
  void GetProperties(PrimitiveAttributeValues& record, bool brief = false) const override;
  QString GetTypeName() const override { return QStringLiteral("BaseGroup"); }
  // The callers test whether the name is free.
  void ChangeName(const QString& name) override;
  bool ChangeGroupSelectable(bool on) override;
  oAny* Duplicate() const override { return new oBaseGroup(*this); }
  void Exchange(oAny* other) override;
  void WriteXml(cXmlWriter& writer) const override {}
  // The group, then each member.
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;

  // ---- Membership ----
  // Fewer members first.
  virtual bool IsSmallerThan(const oBaseGroup* other) const;
  // One side only: the member set changes, the object's group references stay. Refuses
  // null, objects that cannot join groups, the group itself and groups that contain it.
  virtual bool AddMember(oAny* object);
  virtual bool RemoveMember(oAny* object);
  virtual bool AddMemberUndoable(oAny* object);
  virtual bool RemoveMemberUndoable(oAny* object);
  virtual void ClearMembers() { m_members.clear(); }
  virtual void ClearMembersUndoable();
  // True only when each one was removed; all are tried.
  virtual bool RemoveMembers(const std::vector<oAny*>& objects);
  virtual bool RemoveMembersUndoable(const std::vector<oAny*>& objects);
  // Both sides, without undo: for binding the group references of a file.
  virtual bool InsertMember(oAny* object);
  virtual bool TakeMember(oAny* object);
  // Both sides, as one undoable change of the group and of each object.
  virtual bool AddObjects(const std::vector<oAny*>& objects);
  virtual bool AddObject(oAny* object) { return AddObjects({object}); }
  virtual bool RemoveObjects(const std::vector<oAny*>& objects);
  virtual bool RemoveObject(oAny* object) { return RemoveObjects({object}); }
  // Every member lets go of the group, then the member set is emptied.
  virtual void RemoveAllReferences();
  virtual void RemoveAllReferencesUndoable();
  // Whether the selectable flag may take the value; quiet leaves out the messages.
  virtual bool CheckSelectableChange(bool selectable, bool quiet) { return false; }
  // Whether the group is in its drawing's selection.
  virtual bool IsSelected() const;
  // No checks, no undo.
  virtual void SetSelectable(bool on) { m_selectable = on; }

  bool IsSelectable() const { return m_selectable; }
  const QSet<oAny*>& GetMembers() const { return m_members; }
  // The members that are groups, in the order of the list (the owner's groups), then
  // any that the list does not hold in drawing order: the set's own order changes from
  // run to run.
  std::vector<oAny*> GetMemberGroups(const cObjectList& order) const;
  bool Contains(oAny* object) const;
  // A member of this group or of any group inside it.
  bool ContainsRecursive(oAny* object) const;
  // With withoutGroups set, members that are groups are not counted.
  int GetMemberCount(bool withoutGroups) const;
  // Every member that is a group, and their members that are groups, at any depth.
  QSet<oBaseGroup*> GetSubGroupsRecursive() const;
  // Every member that is not a group, of this group and of the groups inside it.
  QSet<oAny*> GetObjectsRecursive() const;

  // Members deleted during the step; they leave the group when the step ends.
  void RegisterPendingRemoval(oAny* object) { m_pendingRemovals.insert(object); }
  const QSet<oAny*>& GetPendingRemovals() const { return m_pendingRemovals; }
  void FlushPendingRemovals();
  // A polygon's edge never joins or leaves a group alone: for each edge in the list the
  // whole outline does, as one undoable change. False when the list holds no edge or a
  // step failed.
  bool AddPolygonSiblings(const std::vector<oAny*>& objects) { return ChangePolygonSiblings(objects, true); }
  bool RemovePolygonSiblings(const std::vector<oAny*>& objects) { return ChangePolygonSiblings(objects, false); }

  // The first attribute child of the name; with skipReserved a reserved name finds none.
  oAttribute* FindAttribute(const QString& name, bool skipReserved) const;
  // Removes every attribute of the name; whether there was one.
  bool RemoveAttributes(const QString& name);

  bool AreAttributesPlaced() const { return m_attributesPlaced; }
  void SetAttributesPlaced(bool on) { m_attributesPlaced = on; }

protected:
  // The fields and the oStructured part of the other group, for the exchanges of the
  // derived groups.
  void AssignGroup(const oBaseGroup& other);
  // The message of the rule that every sub-group of a selectable group is selectable,
  // for a change of the flag to the value; empty when the change keeps the rule.
  QString CheckSubGroupRule(bool selectable) const;
  // Shows the message of a broken rule unless quiet; whether there was none.
  static bool PassesSelectableRule(const QString& message, bool quiet);

private:
  bool ChangePolygonSiblings(const std::vector<oAny*>& objects, bool join);

  QString m_name;
  bool m_selectable = true;
  QSet<oAny*> m_members;
  QSet<oAny*> m_pendingRemovals;
  bool m_attributesPlaced = false;
};

// The persistent group of that name among the children of a board or schematic; null
// for an empty name or when there is none.
oBaseGroup* FindPersistentGroup(oAny* container, const QString& name);

// Puts the objects in the order the drawing's lists hold them, the order of the file
// and of the drawing's other lists: by holder from the top, and within a holder by its
// lists in turn, each from the front. A group's members are a set, whose order changes
// from run to run: what a list shows of them is put in this order first. Null objects
// and objects without a holder come first, one that no list of its holder holds after
// the holder's others; objects that compare alike keep the order given.
void SortInDrawingOrder(std::vector<oAny*>& objects);

// A sheet group stands for a schematic group; the pointer is replaced by that group.
// False when the object is no sheet group.
bool ResolveSheetGroup(oAny*& object);

// The end of a group element: the groups it belongs to, then "/>" for a group without
// children or description, else the description and the children, closed by the tag.
void WriteXmlGroupEnd(cXmlWriter& writer, const oBaseGroup* group, const QString& description, const char* tag);
// Reads a group element into the new group: its name, selectable flag, description and
// group references here, the other attributes through the class's own reader (false for
// a name it does not know), then the description and attributes among the children.
// Unless the element failed or gave no name, the group goes to the end of the owner's
// list and joins the named groups once the whole file is read; otherwise it is deleted.
// A name another group of the owner has already refuses the file.
void ReadXmlGroup(cXmlReadContext& reader, oBaseGroup* group, oAny* owner,
                  const std::function<void(const QString&)>& setDescription,
                  const std::function<bool(const QString& name, const QString& value, bool& valid)>& readOther);

// Whether none of the object's groups has any of the bits.
bool GroupsLackFlags(const oAny* object, uint32_t bits);
