/*
 * Lets a set of board objects be marked, locked, edited, deleted and saved as one, adding a
 * reference point, a description and attribute children to the membership kept by oBaseGroup.
 * Members keep their own owners, such as a signal or polygon, while children belong to the group,
 * so code here has to walk the right one of the two. SetFlags and ClearFlags pass the group's
 * marks on to its members. Deletion takes two steps: ConfirmDeletion lets members that must stay
 * leave the group, then DeleteWithMembers deletes what it may and releases the others. In
 * UngroupMode both steps leave the members alive.
 */
#include "model/o_boardgroup.h"

#include "commands/cutpaste.h"

#include "UI/Inspector/PropertySet.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_polygo.h"
#include "model/o_schema.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "model/parsexml.h"
#include "model/properties.h"

#include <algorithm>

namespace BoardGroupDetail {

// Indexed by the selectable state, 0 for no and 1 for yes, so the order of the entries is part of
// the XML format.
const char* const SelectableNames[] = {"no", "yes", nullptr};

// The members that are polygon edges are handled with their outlines first; the plain
// form then reports them as there already, which the first result covers.
template <class Siblings, class Plain>
bool WithPolygonOutlines(const std::vector<oAny*>& objects, Siblings siblings, Plain plain)
{
  // Both calls run before the results are combined. Joined directly with ||, a successful first
  // call would skip the second, and objects that are not polygon edges would be left out.
  const bool outlines = siblings(objects);
  const bool rest = plain(objects);
  return outlines || rest;
}

} // namespace BoardGroupDetail

// ---- Copy and compare ----

bool oBoardGroup::Equals(const oAny* other) const
{
  // A null pointer or an object of another type gives a null group and compares as unequal.
  const oBoardGroup* group = other ? other->ToBoardGroup() : nullptr;
  return group && group->m_originX == m_originX && group->m_originY == m_originY &&
         group->m_description == m_description && oBaseGroup::Equals(other);
}

// Swaps the contents of two groups through a temporary copy. The base part goes through
// AssignGroup and this class's own fields follow one by one, so a new field has to be added here
// and in Equals, or it stays behind in the swap.
void oBoardGroup::Exchange(oAny* other)
{
  oBoardGroup* group = other ? other->ToBoardGroup() : nullptr;
  if (!group || group == this)
    return;
  const oBoardGroup saved(*this);
  AssignGroup(*group);
  m_originX = group->m_originX;
  m_originY = group->m_originY;
  m_description = group->m_description;
  group->AssignGroup(saved);
  group->m_originX = saved.m_originX;
  group->m_originY = saved.m_originY;
  group->m_description = saved.m_description;
}

// ---- Properties ----

bool oBoardGroup::CanChangeProperty(int kind) const
{
  if (kind == pkName || kind == pkDescription || kind == pkGroupSelectable || kind == pkGroupRefs)
    return true;
  // Kinds the group does not handle itself are the owner's decision; without an owner they can't
  // be changed.
  return Parent() ? Parent()->CanChangeProperty(kind) : false;
}

void oBoardGroup::ChangeDescription(const QString& text)
{
  // Goes through undo, unlike SetDescription, which the XML reader uses to fill a new group.
  ChangeFieldUndoable(this, m_description, text);
}

void oBoardGroup::ChangeGroupRefs(const QStringList& names)
{
  LeaveGroupsNotNamed(names);
}

bool oBoardGroup::CheckSelectableChange(bool selectable, bool quiet)
{
  // Asking for the state the group already has passes without the sub-group rule being checked.
  return selectable == IsSelectable() || PassesSelectableRule(CheckSubGroupRule(selectable), quiet);
}

void oBoardGroup::SetSelectable(bool on)
{
  // The base class changes the state first; the reset below then makes later attributes of an
  // unselectable group be placed relative to 0, 0, because AddAttributeFromText reads the origin.
  oBaseGroup::SetSelectable(on);
  if (!on)
    m_originX = m_originY = 0;
}

// The record goes to the owner first, then the group applies its own kinds. A refused name turns
// the result to false but does not stop the selectable state and the group references from being
// applied.
bool oBoardGroup::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkName)) {
    const QString name = record.name;
    // The group's own present name is accepted even when the owner refuses it as taken: applying
    // "G1" to the group G1 is no clash.
    if (!Parent() || Parent()->AcceptsChild(this, name) || name == GetName()) {
      ChangeName(name);
    } else {
      ShowError(TR("Group name '%1' already exists!").arg(name));
      result = false;
    }
  }
  if (record.Take(pkGroupSelectable))
    ChangeGroupSelectable(record.selectable);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return result;
}

void oBoardGroup::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The owner fills the record first, so that the group's own name written below replaces the
  // owner's.
  if (Parent())
    Parent()->GetProperties(record, brief);
  record.name = GetName();
  record.selectable = IsSelectable();
  for (int kind : {pkName, pkGroupSelectable})
    record.Mark(kind);
  if (!brief) {
    record.description = m_description;
    record.Mark(pkDescription);
  }
  // Group references are marked only when the group is in some other group; otherwise the record
  // says nothing about them.
  if (IsGroupableType() && !GetGroupRefs().isEmpty()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

cLayerSet oBoardGroup::GetSupportedProperties() const
{
  return cLayerSet{pkName, pkDescription, pkGroupSelectable, cLayerSet::BSEND};
}

cLayerSet oBoardGroup::GetContextCommands() const
{
  // ATTRIBUTE, COPY, DELETE, MIRROR, MOVE, NAME, ROTATE, SHOW, UNGROUP.
  return cLayerSet{33, 46, 48, 83, 86, 87, 127, 134, 152, cLayerSet::BSEND};
}

QString oBoardGroup::GetInfoText()
{
  return QStringLiteral("Board Group: ") + GetName();
}

// ---- Geometry ----

cBox oBoardGroup::GetBoundingBox() const
{
  // Sub-groups add their own united boxes through the same call. A group without members returns
  // the box as it was constructed.
  cBox box;
  for (const oAny* member : GetMembers())
    box.Unite(member->GetBoundingBox());
  return box;
}

void oBoardGroup::GetCenter(int32_t& x, int32_t& y) const
{
  // For a group that is not selectable x and y keep the values the caller put in, so they need to
  // be set before the call.
  if (!IsSelectable())
    return;
  const cBox box = GetBoundingBox();
  // The sum is formed in 64 bits because two 32-bit edges can overflow: 2000000000 + 2100000000 is
  // 4100000000, beyond the 32-bit limit of 2147483647, while the half, 2050000000, fits again.
  x = int32_t((int64_t(box.left) + box.right) / 2);
  y = int32_t((int64_t(box.bottom) + box.top) / 2);
}

bool oBoardGroup::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that declines the group only keeps its children from being visited; the result is
  // true either way.
  if (visitor.Visit(this, transformation))
    oMultiple::Accept(visitor, transformation);
  return true;
}

// ---- Marks ----

void oBoardGroup::SetFlags(uint32_t bits)
{
  // The group's own bits are set first, since the test below looks at the flags the group has
  // after the change, not at the bits passed in.
  oAny::SetFlags(bits);
  if (!HasFlags(0xB0F))
    return;
  const uint32_t ownerMark = (bits & 0x300) ? ofMarkedInside : ofContainsSelected;
  for (oAny* member : GetMembers()) {
    member->SetFlagsRecursive(ofGroupSelected, true);
    // A sub-group has its mark from the recursive call above; its owners are not marked.
    if (member->ToBoardGroup())
      continue;
    // Marks the owners between the member and the board, the board itself excluded. For a polygon
    // edge these are the polygon and then its signal, for a via just the signal.
    for (oAny* owner = member->Parent(); owner && !owner->ToBoard(); owner = owner->Parent())
      owner->SetFlags(ownerMark);
  }
}

void oBoardGroup::ClearFlags(uint32_t bits)
{
  oAny::ClearFlags(bits);
  // While the group still carries one of the marks tested here, its members keep theirs.
  if (HasFlags(0xD0F))
    return;
  for (oAny* member : GetMembers())
    if (member->HasFlags(ofGroupSelected) && GroupsLackFlags(member, 0xD0F))
      member->ClearFlagsRecursive(ofGroupSelected);
}

bool oBoardGroup::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                              uint8_t& outFlag)
{
  const bool go = HasFlags(ofMarked) || (selectedOnly && HasFlags(ofSelectionTest));
  // ofMarkedInside on the group ends the call early with false, whatever the other marks say.
  if (!go || HasFlags(ofMarkedInside))
    return false;
  bool any = oAny::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  // The |= makes the children be tested even when the group itself was hit already.
  any |= oMultiple::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  for (oAny* member : GetMembers()) {
    // Members are asked with selectedOnly set, whatever the caller passed, so they get
    // ofGroupSelected before the question.
    member->SetFlags(ofGroupSelected);
    const cLayerSet own = layers;
    if (member->MarkAtPoint(x, y, own, true, options, outFlag)) {
      member->SetFlags(ofMarkedInside);
      any = true;
    }
  }
  return any;
}

uint32_t oBoardGroup::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                      const uint8_t* layerFlags, bool keep)
{
  // This call and SetFlags below run through the group's own overrides, which can carry the change
  // on to the members.
  if (!keep)
    ClearFlags(ofSelected);
  uint32_t result = 0;
  if (oMultiple::SelectInPolygon(x1, x2, y1, y2, polygon, layerFlags, keep)) {
    SetFlags(ofContainsSelected);
    result = ofContainsSelected;
  }
  return result;
}

// Locks or unlocks the members of a selectable group and tells whether anything changed. Polygon
// edges are not locked one by one: their polygons are gathered in the loop and handled afterwards,
// each as a whole.
bool oBoardGroup::SetLocked(bool on)
{
  if (!IsSelectable())
    return false;
  bool changed = false;
  std::vector<oAny*> polygons;
  for (oAny* member : GetMembers()) {
    oAny* owner = member->Parent();
    if (owner && owner->ToPolygon()) {
      // Each edge leads to the same polygon, so a polygon with four edges in the group would be
      // listed four times without this search.
      if (std::find(polygons.begin(), polygons.end(), owner) == polygons.end())
        polygons.push_back(owner);
      continue;
    }
    changed |= member->SetLocked(on);
  }
  for (oAny* polygon : polygons) {
    // The polygon follows only when all its wires are members. With three of four edges in the
    // group it is left as it is, and so are the three edges. Children that are not wires don't
    // count.
    bool whole = true;
    for (cObjectList* list : polygon->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToWire() && !Contains(child))
          whole = false;
    if (whole)
      changed |= polygon->SetLocked(on);
  }
  return changed;
}

// ---- Membership ----

bool oBoardGroup::AddObjects(const std::vector<oAny*>& objects)
{
  // The lambda names oBaseGroup::AddObjects in full. A plain AddObjects would reach this override
  // again and never end; the same holds for RemoveObjects below.
  return BoardGroupDetail::WithPolygonOutlines(
      objects, [this](const std::vector<oAny*>& list) { return AddPolygonSiblings(list); },
      [this](const std::vector<oAny*>& list) { return oBaseGroup::AddObjects(list); });
}

bool oBoardGroup::RemoveObjects(const std::vector<oAny*>& objects)
{
  return BoardGroupDetail::WithPolygonOutlines(
      objects, [this](const std::vector<oAny*>& list) { return RemovePolygonSiblings(list); },
      [this](const std::vector<oAny*>& list) { return oBaseGroup::RemoveObjects(list); });
}

bool oBoardGroup::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  if (IsSelectable() && buffer.toBoard)
    return true;
  return oBaseGroup::IsIncludedInCopy(buffer);
}

void oBoardGroup::CollectUndeletableMembers(std::vector<oAny*>& objects) const
{
  oAny* owner = Parent();
  // Without a partner drawing there is nothing to keep in step, and no member is collected.
  oDrawing* partner = owner && owner->ToBoard() ? owner->GetPartnerDrawing(nullptr) : nullptr;
  if (!partner)
    return;
  oAny* root = partner->GetRootObject();
  const oSchematicBase* schematic = root ? root->ToSchematicBase() : nullptr;
  for (oAny* member : GetMembers()) {
    const oSignal* signal = member->Parent() ? member->Parent()->ToSignal() : nullptr;
    // In a signal with contact references, vias, polygons and routed wires may go; anything else,
    // such as an airwire, is collected because deleting it would change the connection itself.
    if (signal && signal->HasContactRefs()) {
      const oWire* wire = member->ToWire();
      if (!member->ToVia() && !member->ToPolygon() && !(wire && !wire->IsAirWire()))
        objects.push_back(member);
    } else if (const oElement* element = member->ToElement()) {
      // As when the element itself is deleted: a part that only a module instance
      // places can't lose its element from the board either.
      if (element->HasContactRefs() || (schematic && schematic->IsHierarchicalPartName(element->GetName())))
        objects.push_back(member);
    } else if (const oBoardGroup* group = member->ToBoardGroup()) {
      group->CollectUndeletableMembers(objects);
    }
  }
}

int oBoardGroup::ConfirmDeletion()
{
  // Ungrouping deletes no member, so there is nothing to ask.
  if (UngroupMode)
    return 1;
  std::vector<oAny*> undeletable;
  CollectUndeletableMembers(undeletable);
  if (undeletable.empty())
    return 1;
  const int answer =
      ShowMessage(mkError | mbOk | mbCancel,
                  TR("This group contains elements or signals that cannot be deleted,as the operation cannot be "
                     "back-annotated. If you wish to revert traces or vias back to airwires, please use the RIPUP "
                     "tool.\n\nClick OK to delete all other grouped objects and the group or hit cancel to cancel "
                     "the operaton completely."));
  // The answer is checked before any membership changes, so that Cancel leaves the group as it
  // was.
  if (answer != mbOk)
    return -2;
  // Both sides, so that a reload does not bring the membership back. The collection
  // reached sub-groups too: each object leaves the group that holds it.
  std::vector<oBaseGroup*> groups{this};
  for (oBaseGroup* group : GetSubGroupsRecursive())
    groups.push_back(group);
  // Each entry frees the object from one group, the first in the list that holds it. An object
  // held by both this group and a sub-group was collected twice, and its second entry takes it out
  // of the other one.
  for (oAny* object : undeletable)
    for (oBaseGroup* group : groups)
      if (group->Contains(object)) {
        group->RemoveObject(object);
        break;
      }
  return 1;
}

void oBoardGroup::DeleteWithMembers(oBoardGroup* group)
{
  // The loop works on its own copy of the set, since deleting objects and dropping references
  // changes the membership.
  const QSet<oAny*> members = group->GetMembers();
  QSet<oPolygon*> deletedPolygons;
  for (oAny* object : members) {
    // Deleting a polygon can take its other edges out of the group too; those are skipped when
    // their turn comes.
    if (!group->Contains(object))
      continue;
    if (!UngroupMode && !object->IsLocked() && !group->GetPendingRemovals().contains(object))
      if (oAny* owner = object->Parent()) {
        // A polygon is in the group through its edges, and a polygon deletes an edge
        // only when it is marked: the polygon's own owner deletes it whole, once.
        oPolygon* polygon = owner->ToPolygon();
        if (!polygon)
          owner->DeleteChild(object, 0, false);
        else if (!deletedPolygons.contains(polygon) && !polygon->IsLocked() && polygon->Parent()) {
          deletedPolygons.insert(polygon);
          polygon->Parent()->DeleteChild(polygon, 0, false);
        }
      }
    // Reached by locked members, by those with a pending removal and by all of them when
    // ungrouping: they stay on the board and only drop their reference.
    if (object->IsInGroup(group))
      object->RemoveGroupRefUndoable(group);
  }
  for (cObjectList* list : group->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      group->RemoveChild(child, true);
  if (oDrawing* drawing = group->GetOwnerDrawing())
    drawing->FlushGroupRemovals();
}

// ---- XML ----

void oBoardGroup::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, false))
    return;
  writer << "<board_group" << XmlStringAttribute("name", GetName())
         << XmlEnumAttributeFromTable("selectable", IsSelectable() ? 1 : 0, BoardGroupDetail::SelectableNames, 1);
  WriteXmlGroupEnd(writer, this, m_description, "board_group");
}

void ReadXmlBoardGroup(cXmlReadContext& reader, oAny* board)
{
  auto* group = new oBoardGroup(board);
  ReadXmlGroup(
      reader, group, board, [group](const QString& text) { group->SetDescription(text); },
      [](const QString&, const QString&, bool&) { return false; });
}

// ---- Attributes ----

bool oBoardGroup::HasPlaceholderFor(const QString& name) const
{
  return HasAttributePlaceholder(CollectAttributePlaceholders(const_cast<oBoardGroup*>(this)), name);
}

void oBoardGroup::AddAttributeFromText(const oText* placeholder, int display, const QString& name,
                                       const QString& value)
{
  cTransformation placement;
  // Placeholder positions are relative to the group, so they are turned by its rotation and moved
  // by its origin.
  placement.Init(GetRotation(), m_originX, m_originY, 0, 0);
  oAttribute* attribute =
      MakeAttributeAtPlaceholder(placeholder, placement, GetRotation().IsMirrored(), this, display, name, value);
  Add(attribute);
  attribute->Redraw(IdentityTransformation, nullptr);
}

void oBoardGroup::AddPlaceholderAttributes(const QString& name, const QString& value)
{
  // Reserved names are left to RepositionAttributes, which places them itself.
  if (IsReservedAttributeName(name))
    return;
  for (const tAttributePlaceholder& placeholder : CollectAttributePlaceholders(this))
    if (placeholder.name == name)
      AddAttributeFromText(placeholder.text, placeholder.display, name, value);
}

void oBoardGroup::RemoveReservedAttributes()
{
  RemoveReservedAttributeChildren(this);
}

bool oBoardGroup::RepositionAttributes()
{
  // Taken before anything is removed: only a group that had children at the start may be dropped
  // at the end for being empty.
  const bool hadChildren = GetChildren().Count() > 0;
  RemoveReservedAttributes();
  // The attributes to be replaced are only noted here. They must live until the new ones exist,
  // because the loop below reads their values through FindAttribute.
  std::vector<oAny*> replaced;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (const oAttribute* attribute = child->ToAttribute())
      if (HasPlaceholderFor(attribute->GetName()))
        replaced.push_back(child);
  for (const tAttributePlaceholder& placeholder : CollectAttributePlaceholders(this)) {
    const oAttribute* own = FindAttribute(placeholder.name, false);
    // A placeholder is filled when its name is reserved or the group has an attribute of that
    // name. One for an ordinary name the group lacks stays without an attribute.
    if (!IsReservedAttributeName(placeholder.name) && !own)
      continue;
    AddAttributeFromText(placeholder.text, placeholder.display, placeholder.name,
                         own ? own->GetOwnValue() : QString());
  }
  // The removals keep the group; a group they emptied goes once everything is done.
  for (oAny* child : replaced)
    RemoveChild(child, true);
  // Set before the group may go, and read by AfterInserted, so that entering a drawing again does
  // not place the attributes a second time.
  SetAttributesPlaced(true);
  if (hadChildren && Empty() && Parent())
    Parent()->RemoveChild(this, false);
  return true;
}

oAny* oBoardGroup::AfterInserted()
{
  if (!AreAttributesPlaced())
    RepositionAttributes();
  return this;
}

QString oBoardGroup::GetAttributeValue(const QString& name, bool skipOwnAttributes) const
{
  if (name == QLatin1String("NAME"))
    return GetName();
  if (const oAttribute* attribute = FindAttribute(name, false))
    if (!attribute->GetOwnValue().isNull())
      return attribute->GetOwnValue();
  return Parent() ? Parent()->GetAttributeValue(name, skipOwnAttributes) : QString();
}
