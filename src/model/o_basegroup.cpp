#include "model/o_basegroup.h"

#include "UI/Inspector/PropertySet.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_attribute.h"
#include "model/o_drawin.h"
#include "model/o_schematicgroup.h"
#include "model/parsexml.h"
#include "model/properties.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

bool UngroupMode = false;

namespace BaseGroupDetail {

// Walks the members: objects that are not groups go to `objects`, groups are walked in
// turn, depth first. A group reached twice is walked twice.
void CollectObjects(const oBaseGroup* group, QSet<oAny*>& objects)
{
  // There is no record of visited groups here, so the recursion ends only because membership has
  // no cycles.
  for (oAny* member : group->GetMembers()) {
    if (const oBaseGroup* inner = member->ToBaseGroup())
      CollectObjects(inner, objects);
    else
      objects.insert(member);
  }
}

// The edges of the outlines that the polygon edges of the list belong to.
std::vector<oAny*> PolygonSiblings(const std::vector<oAny*>& objects)
{
  // The given edges are among the result. An outline with two of its edges in the list is gathered
  // twice, so a four-edge polygon then gives eight entries.
  std::vector<oAny*> siblings;
  for (oAny* object : objects) {
    if (!object || !object->ToWire() || !object->Parent() || !object->Parent()->ToPolygon())
      continue;
    for (cObjectList* list : object->Parent()->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToWire())
          siblings.push_back(child);
  }
  return siblings;
}

// The objects with every sheet group replaced by its group. The change of a group
// drops its sheet group, so this is done before the change begins.
std::vector<oAny*> ResolvedSheetGroups(std::vector<oAny*> objects)
{
  // The list was passed by value, so the caller's own pointers stay as they were.
  for (oAny*& object : objects)
    ResolveSheetGroup(object);
  return objects;
}

} // namespace BaseGroupDetail

// Copies the member set, but the members are not told about the copy: their lists still name only
// the original. Pending removals are not taken over.
oBaseGroup::oBaseGroup(const oBaseGroup& other)
    : oBounded(other),
      m_name(other.m_name),
      m_selectable(other.m_selectable),
      m_members(other.m_members),
      m_attributesPlaced(other.m_attributesPlaced)
{
}

// Takes over the state piece by piece, so a new field has to be added both here and in the copy
// constructor, or Exchange would lose it.
void oBaseGroup::AssignGroup(const oBaseGroup& other)
{
  oAny::operator=(other);
  ShareChildrenOf(other);
  CopyBoxOf(other);
  m_name = other.m_name;
  m_selectable = other.m_selectable;
  m_members = other.m_members;
  m_attributesPlaced = other.m_attributesPlaced;
}

// Swaps two groups through a temporary copy. Null, a non-group or the group itself changes
// nothing, and pending removals stay with the object they were noted on.
void oBaseGroup::Exchange(oAny* other)
{
  oBaseGroup* group = other ? other->ToBaseGroup() : nullptr;
  if (!group || group == this)
    return;
  const oBaseGroup saved(*this);
  AssignGroup(*group);
  group->AssignGroup(saved);
}

// ---- oAny ----

oAny* oBaseGroup::CopyTo(const cTransformation& transformation) const
{
  // The copied member set still points at the original's members, and those do not list the copy.
  // Both ends are therefore emptied, leaving a group that has no members and is in no group.
  oAny* copy = oBounded::CopyTo(transformation);
  copy->ClearGroupRefs();
  if (oBaseGroup* group = copy->ToBaseGroup())
    group->ClearMembers();
  return copy;
}

// The member set is not compared here, so groups that differ only in their members can count as
// equal.
bool oBaseGroup::Equals(const oAny* other) const
{
  const oBaseGroup* group = other ? other->ToBaseGroup() : nullptr;
  return group && group->m_name == m_name && group->m_selectable == m_selectable && oStructured::Equals(other);
}

QString oBaseGroup::GetInfoText()
{
  return TR("Persistent Group: ") + m_name;
}

void oBaseGroup::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The parent fills the record first; the group's name has to come afterwards so that it replaces
  // any name the parent put there.
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.name = m_name;
  record.Mark(pkName);
}

void oBaseGroup::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  oAny::DrawWithSettings(device, transformation);
  for (oAny* member : m_members)
    member->DrawWithSettings(device, transformation);
}

void oBaseGroup::ChangeName(const QString& name)
{
  // Setting the same name again records no undo step.
  if (name != GetName())
    ModifyObjectUndoable(this, [this, name] { SetName(name); });
}

// Returns true only when the flag has really changed; a refused or needless change records
// nothing.
bool oBaseGroup::ChangeGroupSelectable(bool on)
{
  if (!CheckSelectableChange(on, false) || !CanChangeProperty(pkGroupSelectable) || on == IsSelectable())
    return false;
  ModifyObjectUndoable(this, [this, on] { SetSelectable(on); });
  return true;
}

// Turning the flag off looks up at the groups holding this one, turning it on looks down at the
// members, each one level deep. If selectable A holds B, B cannot be switched off; if A holds an
// unselectable C, A cannot be switched on. An empty string means the change is allowed.
QString oBaseGroup::CheckSubGroupRule(bool selectable) const
{
  const QString rule = TR("All sub-groups of a selectable group must also be selectable.");
  if (!selectable) {
    for (const oAny* parent : GetGroupRefs())
      if (parent->ToBaseGroup() && parent->ToBaseGroup()->IsSelectable())
        return TR("Cannot uncheck Selectable property: %1").arg(rule);
  } else {
    for (const oAny* member : GetMembers())
      if (member->ToBaseGroup() && !member->ToBaseGroup()->IsSelectable())
        return TR("Cannot check Selectable property: %1").arg(rule);
  }
  return QString();
}

bool oBaseGroup::PassesSelectableRule(const QString& message, bool quiet)
{
  if (message.isEmpty())
    return true;
  if (!quiet)
    ShowError(message);
  return false;
}

// ---- One side ----

bool oBaseGroup::IsSmallerThan(const oBaseGroup* other) const
{
  return other && m_members.size() < other->m_members.size();
}

// Changes the group's end only; the caller must also enter the group in the object's list. False
// means refused or already a member.
bool oBaseGroup::AddMember(oAny* object)
{
  if (!object || !object->IsGroupableType())
    return false;
  // Resolved before the test against this, because a sheet group may stand for this very group.
  ResolveSheetGroup(object);
  if (object == this)
    return false;
  // Refuses a cycle: if A holds B and B holds C, adding A to C fails because C is among A's
  // sub-groups.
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
  if (!object)
    return false;
  ResolveSheetGroup(object);
  return m_members.remove(object);
}

bool oBaseGroup::AddMemberUndoable(oAny* object)
{
  // AddMember resolves too, but it runs inside the change, when the sheet group may already be
  // gone.
  ResolveSheetGroup(object);
  bool added = false;
  // The result comes back through the captured reference, so the function must have run by the
  // time ModifyObjectUndoable returns.
  ModifyObjectUndoable(this, [this, object, &added] { added = AddMember(object); });
  return added;
}

bool oBaseGroup::RemoveMemberUndoable(oAny* object)
{
  ResolveSheetGroup(object);
  bool removed = false;
  ModifyObjectUndoable(this, [this, object, &removed] { removed = RemoveMember(object); });
  return removed;
}

// Empties the group's end only; the former members still list the group.
// RemoveAllReferencesUndoable clears both ends.
void oBaseGroup::ClearMembersUndoable()
{
  ModifyObjectUndoable(this, [this] { ClearMembers(); });
}

bool oBaseGroup::RemoveMembers(const std::vector<oAny*>& objects)
{
  bool all = true;
  // The removal stands left of the && so that it runs for every object, even after one has failed.
  // An empty list gives true.
  for (oAny* object : objects)
    all = RemoveMember(object) && all;
  return all;
}

bool oBaseGroup::RemoveMembersUndoable(const std::vector<oAny*>& objects)
{
  bool all = false;
  ModifyObjectUndoable(this, [this, &objects, &all] { all = RemoveMembers(objects); });
  return all;
}

// ---- Both sides ----

// The parameters are named so that a failed check reads as the call it made.
bool oBaseGroup::InsertMember(oAny* Object)
{
  // AddMember gets its own copy of the pointer, so its resolving does not reach this function.
  // Without this line the group would be entered in the list of the sheet group instead of the
  // real group.
  ResolveSheetGroup(Object);
  if (!AddMember(Object))
    return false;
  // The call inside the check does the actual linking, so KELVO_ASSERT must evaluate its argument
  // in every build.
  KELVO_ASSERT(Object->InsertToGroupsList(this));
  return true;
}

bool oBaseGroup::TakeMember(oAny* Object)
{
  ResolveSheetGroup(Object);
  if (!RemoveMember(Object))
    return false;
  KELVO_ASSERT(Object->TakeFromGroupsList(this));
  return true;
}

// Adds what it can: a null, ungroupable or already contained object makes the result false, but
// the rest are still added. The object's own list is touched only after AddMember succeeded, so a
// repeated object is not linked twice.
bool oBaseGroup::AddObjects(const std::vector<oAny*>& objects)
{
  const std::vector<oAny*> groupable = BaseGroupDetail::ResolvedSheetGroups(objects);
  bool all = true;
  ModifyObjectUndoable(this, [this, &groupable, &all] {
    for (oAny* object : groupable)
      if (!object || !object->IsGroupableType() || !AddMember(object) || !object->AddGroupRefUndoable(this))
        all = false;
  });
  return all;
}

// An object that is no member makes the result false without stopping the others. Unlike in
// AddObjects, a null entry fails an assertion.
bool oBaseGroup::RemoveObjects(const std::vector<oAny*>& objects)
{
  const std::vector<oAny*> members = BaseGroupDetail::ResolvedSheetGroups(objects);
  bool all = true;
  ModifyObjectUndoable(this, [this, &members, &all] {
    for (oAny* Obj : members) {
      KELVO_ASSERT(Obj);
      if (!RemoveMember(Obj) || !Obj->RemoveGroupRefUndoable(this))
        all = false;
    }
  });
  return all;
}

void oBaseGroup::RemoveAllReferences()
{
  bool AllReferencesRemoved = true;
  // The call comes before the && so that every member drops its reference, whatever the earlier
  // ones returned.
  for (oAny* member : m_members)
    AllReferencesRemoved = member->TakeFromGroupsList(this) && AllReferencesRemoved;
  KELVO_ASSERT(AllReferencesRemoved);
  ClearMembers();
}

void oBaseGroup::RemoveAllReferencesUndoable()
{
  bool AllReferencesRemoved = true;
  // The loop walks a copy, so it stays valid even if m_members changes during the undoable calls.
  const QSet<oAny*> members = m_members;
  for (oAny* member : members)
    AllReferencesRemoved = member->RemoveGroupRefUndoable(this) && AllReferencesRemoved;
  KELVO_ASSERT(AllReferencesRemoved);
  ClearMembersUndoable();
}

// Adds or removes whole outlines when only some of their edges are given. Without any polygon edge
// it returns false and records nothing.
bool oBaseGroup::ChangePolygonSiblings(const std::vector<oAny*>& objects, bool join)
{
  const std::vector<oAny*> siblings = BaseGroupDetail::PolygonSiblings(objects);
  if (siblings.empty())
    return false;
  bool all = true;
  ModifyObjectUndoable(this, [this, &siblings, &all, join] {
    // A wire that is already a member when joining, or is none when leaving, turns the result
    // false, but the loop goes on.
    for (oAny* wire : siblings) {
      const bool done = join ? AddMember(wire) && wire->AddGroupRefUndoable(this)
                             : RemoveMember(wire) && wire->RemoveGroupRefUndoable(this);
      all = all && done;
    }
  });
  return all;
}

void oBaseGroup::FlushPendingRemovals()
{
  if (m_pendingRemovals.isEmpty())
    return;
  // The objects are moved to a local list and the pending set is emptied first, so a nested call
  // during the change finds nothing left to do. Only the group's end is changed here.
  const std::vector<oAny*> objects(m_pendingRemovals.begin(), m_pendingRemovals.end());
  m_pendingRemovals.clear();
  RemoveMembersUndoable(objects);
}

// ---- Queries ----

bool oBaseGroup::IsSelected() const
{
  const oDrawing* drawing = GetOwnerDrawing();
  return drawing && drawing->IsObjectSelected(const_cast<oBaseGroup*>(this));
}

bool oBaseGroup::Contains(oAny* object) const
{
  ResolveSheetGroup(object);
  return m_members.contains(object);
}

bool oBaseGroup::ContainsRecursive(oAny* object) const
{
  ResolveSheetGroup(object);
  // The group's own set is tested first, which spares the walk through all sub-groups for a direct
  // member.
  if (m_members.contains(object))
    return true;
  for (oBaseGroup* group : GetSubGroupsRecursive())
    if (group->m_members.contains(object))
      return true;
  return false;
}

// Counts direct members only; sub-groups are either counted as one each or left out, never opened.
int oBaseGroup::GetMemberCount(bool withoutGroups) const
{
  if (!withoutGroups)
    return m_members.size();
  int count = 0;
  for (oAny* member : m_members)
    if (!member->ToBaseGroup())
      ++count;
  return count;
}

// Walks with a list of pending groups instead of recursion. If A holds B and C and both hold D, D
// is returned and walked once. The starting group is not part of the result.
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

// Groups found in the given order come first, the others follow in drawing order. With members G1,
// G2 and G3 and an order of G3, G1, the result is G3, G1, G2.
std::vector<oAny*> oBaseGroup::GetMemberGroups(const cObjectList& order) const
{
  // A group holds few groups: the list of groups is walked, not the drawing's others.
  std::vector<oAny*> unlisted;
  for (oAny* member : m_members)
    if (member && member->ToBaseGroup())
      unlisted.push_back(member);
  std::vector<oAny*> groups;
  if (unlisted.empty())
    return groups;
  ForEachObject(order, [&unlisted, &groups](oAny* entry) {
    const auto found = std::find(unlisted.begin(), unlisted.end(), entry);
    if (found != unlisted.end()) {
      groups.push_back(entry);
      // Erasing a found group keeps it from being listed twice and leaves only the unmatched ones
      // for the sort below.
      unlisted.erase(found);
    }
  });
  SortInDrawingOrder(unlisted);
  groups.insert(groups.end(), unlisted.begin(), unlisted.end());
  return groups;
}

void SortInDrawingOrder(std::vector<oAny*>& objects)
{
  // Each holder's lists are walked once, however many of the objects it holds; an
  // object's key is the places of its holders from the top, then its own.
  std::unordered_map<oAny*, std::unordered_map<const oAny*, size_t>> places;
  // The sort works on pointers into this map, so it must outlive the sorting.
  std::unordered_map<const oAny*, std::vector<size_t>> keys;
  const auto placeIn = [&places](oAny* holder, const oAny* child) {
    auto table = places.find(holder);
    if (table == places.end()) {
      table = places.emplace(holder, std::unordered_map<const oAny*, size_t>()).first;
      // The count runs on across all child lists of the holder, so objects in a later list sort
      // after those in an earlier one.
      size_t place = 0;
      for (cObjectList* list : holder->GetChildLists())
        ForEachObject(*list, [&table, &place](oAny* object) { table->second.emplace(object, place++); });
    }
    const auto found = table->second.find(child);
    // A child missing from its parent's lists sorts behind its listed siblings.
    return found == table->second.end() ? SIZE_MAX : found->second;
  };
  const std::function<const std::vector<size_t>&(oAny*)> keyOf =
      [&](oAny* object) -> const std::vector<size_t>& {
    const auto known = keys.find(object);
    if (known != keys.end())
      return known->second;
    std::vector<size_t> key;
    if (oAny* holder = object->Parent()) {
      key = keyOf(holder);
      key.push_back(placeIn(holder, object));
    }
    // The map's entries stay where they are while it grows.
    return keys.emplace(object, std::move(key)).first->second;
  };
  static const std::vector<size_t> none;
  std::vector<std::pair<const std::vector<size_t>*, oAny*>> keyed;
  keyed.reserve(objects.size());
  for (oAny* object : objects)
    keyed.emplace_back(object ? &keyOf(object) : &none, object);
  // Keys compare place by place: {4} comes before {4, 2}, and that before {5}, so a holder
  // precedes its children. Null entries and objects without a parent have an empty key and come
  // first; equal keys keep their incoming order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& first, const auto& second) { return *first.first < *second.first; });
  for (size_t index = 0; index < objects.size(); ++index)
    objects[index] = keyed[index].second;
}

// The groups themselves are not in the result, and an object reached through several groups
// appears once.
QSet<oAny*> oBaseGroup::GetObjectsRecursive() const
{
  QSet<oAny*> objects;
  BaseGroupDetail::CollectObjects(this, objects);
  return objects;
}

oAttribute* oBaseGroup::FindAttribute(const QString& name, bool skipReserved) const
{
  return FindAttributeChild(this, name, skipReserved);
}

bool oBaseGroup::RemoveAttributes(const QString& name)
{
  bool removed = false;
  // Each round searches afresh, as the removal changes the list being searched. Reserved names are
  // not skipped, so those attributes go too.
  while (oAttribute* attribute = FindAttribute(name, false)) {
    RemoveChild(attribute, true);
    removed = true;
  }
  return removed;
}

// Looks at direct children only and compares names exactly. An empty name finds nothing, even if
// an unnamed group exists.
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

// Replaces the caller's pointer in place and returns true when it stood for a sheet group; null
// and other objects stay untouched.
bool ResolveSheetGroup(oAny*& object)
{
  oSheetGroup* sheetGroup = object ? object->ToSheetGroup() : nullptr;
  if (!sheetGroup)
    return false;
  object = sheetGroup->GetGroup();
  return true;
}

// Expects the start tag to be still open, with the caller's attributes written but no closing
// bracket. The tag must be the one the caller opened.
void WriteXmlGroupEnd(cXmlWriter& writer, const oBaseGroup* group, const QString& description, const char* tag)
{
  if (group->HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), group);
    writer.SetUsed(xuPersistentGroups);
  }
  const cObjectList& children = group->GetChildren();
  // With neither children nor description the element closes itself.
  if (children.Count() == 0 && description.isEmpty()) {
    writer << "/>\n";
    return;
  }
  writer << ">\n";
  if (!description.isEmpty())
    writer << "<description>" << XmlEscapeText(description) << "</description>\n";
  for (cObjectListIterator it(const_cast<cObjectList&>(children)); oAny* child = it.Current(); it.Next())
    child->WriteXml(writer);
  writer << "</" << tag << ">\n";
}

// Takes charge of the group: on a read error, a missing name or a name already used in the owner
// it is deleted, so the caller must not use the pointer afterwards without knowing the outcome.
void ReadXmlGroup(cXmlReadContext& reader, oBaseGroup* group, oAny* owner,
                  const std::function<void(const QString&)>& setDescription,
                  const std::function<bool(const QString& name, const QString& value, bool& valid)>& readOther)
{
  QString groupRefs;
  ReadXmlAttributes(reader, [&](const QString& name, const QString& value, bool& valid) {
    if (name == QLatin1String("name")) {
      QString text;
      valid = ParseXmlName(value, text, ncmPlain);
      if (valid)
        group->SetName(text);
    } else if (name == QLatin1String("selectable")) {
      bool on = true;
      valid = ParseXmlBool(value, on);
      if (valid)
        group->SetSelectable(on);
    } else if (name == QLatin1String("description")) {
      setDescription(value);
    } else if (name == QLatin1String("grouprefs")) {
      groupRefs = value;
    } else {
      // Names not handled here go to the caller's function, whose answer is passed on.
      return readOther(name, value, valid);
    }
    return true;
  });
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("description"))
      setDescription(reader.ReadXmlElementText());
    else if (reader.name() == QLatin1String("attribute"))
      ReadXmlAttribute(reader, group);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  if (reader.hasError()) {
    delete group;
    return;
  }
  if (group->GetName().isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
    delete group;
    return;
  }
  // Members and sub-groups find their groups by name: a second group of a name could
  // never be reached.
  if (FindPersistentGroup(owner, group->GetName())) {
    reader.ReportXmlRedefinition(group->GetName());
    delete group;
    return;
  }
  // Reached only once the group is accepted, so the references of a refused group are never
  // registered.
  group->SetGroupRefsFromNamesAfterLoad(groupRefs);
  // Without an owner the group is neither inserted nor deleted.
  if (owner)
    owner->Insert(group);
}

// Looks only at the groups that hold the object directly; an object in no group gives true.
bool GroupsLackFlags(const oAny* object, uint32_t bits)
{
  for (const oAny* group : object->GetGroupRefs())
    if (group->HasFlags(bits))
      return false;
  return true;
}
