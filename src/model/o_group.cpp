/*
 * Lets a scattered set of objects be edited as if it were one object. Membership is not stored in
 * a list: an object belongs to a group when its flags share a bit with the group's mask, and
 * cGroupIterator finds the members by walking down from the linked object. Most group operations
 * are a loop over that walk which hands the call on to the members, so changing flags or owners
 * inside a loop also changes what the loop meets next. Constructing a group clears old marks and
 * destroying it clears its own. A move to another sheet takes two calls of MoveToSheet, first with
 * null to settle the selection, then with the target.
 */
#include "model/o_group.h"

#include "model/o_basegroup.h"
#include "model/designblockpair.h"

#include "checks/consist.h"
#include "checks/o_projec.h"
#include "cstools.h"
#include "geometry/nametable.h"
#include "kelvoassert.h"
#include "messages.h"
#include "editor/drawwindow.h"
#include "model/drawfile.h"
#include "model/loccache.h"
#include "model/parsexml.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_bus.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_polygo.h"
#include "model/o_schematicgroup.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_multip.h"
#include "model/o_schema.h"
#include "UI/Inspector/PropertySet.h"
#include "model/o_wire.h"
#include "model/properties.h"

#include <QHash>
#include <QSet>

namespace GroupDetail {

// Bits that say something below the object is marked. Under the group's mask they make the walk go
// into the object instead of returning it.
constexpr uint32_t GroupContainerMarks = 0x600;
constexpr uint32_t GroupOwnMemberBits = 0x8FF;
constexpr uint32_t GroupWholeObjectPick = 0x80;
// Covers the two end bits and 0x40. A wire counts as having one moving end only if exactly 0x10 or
// exactly 0x20 remains after masking.
constexpr uint32_t GroupMoveMarks = 0x70;
constexpr uint32_t GroupFirstEndMoves = 0x10;
constexpr uint32_t GroupSecondEndMoves = 0x20;
constexpr int GroupDimensionLayer = 20;
constexpr int GroupMillingLayer = 46;
constexpr int GroupNetsLayer = 91;
constexpr int GroupBussesLayer = 92;

// Produced members of these kinds are entered too: their marked parts follow them.
bool IsEnteredAfterMember(const oAny* object)
{
  // Next enters such an object before it returns it, so the caller gets the element or instance
  // first and its marked children in the calls that follow.
  return object->ToElement() || object->ToInstance() || object->ToModInst() || object->ToSheetGroup();
}

const cLayerSet& AllSignalLayers()
{
  static const cLayerSet layers{1, cLayerSet::BSR, 255, cLayerSet::BSEND};
  return layers;
}

bool SignalHasContactRefs(oAny* holder)
{
  for (cObjectList* list : holder->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (child->ToContactRef())
        return true;
  return false;
}

// Whether a member could be deleted without losing the link to the partner drawing.
bool CanDeleteWithPartner(oAny* member, oDrawing* partner)
{
  // Three cases: a child of a signal that has contact references, an element, and the rest.
  // Children of a signal without contact references fall through to the last case and may go.
  oAny* owner = member->Parent();
  if (owner && owner->ToSignal() && SignalHasContactRefs(owner)) {
    if (member->ToVia() || member->ToPolygon())
      return true;
    // Only a routed wire passes. An airwire is refused, and so is a child that is neither via,
    // polygon nor wire, because the null pointer makes the expression false.
    const oWire* wire = member->ToWire();
    return wire && !wire->IsAirWire();
  }
  if (const oElement* element = member->ToElement()) {
    // A connected element is refused here, before its name is looked up in the partner.
    if (element->HasContactRefs())
      return false;
    // A part seen through a module instance (M1:R1, R101) is shared by every instance
    // of its module: one element of it cannot go back to the schematic alone.
    const oSchematic* schematic = partner->GetSchematic();
    return schematic && schematic->FindPart(element->GetName(), false);
  }
  return true;
}

} // namespace GroupDetail

using namespace GroupDetail;

// ---- The walk ----

struct cGroupIterator::Level {
  // One step of depth in the walk: an object, its child lists and the position in them. The levels
  // form a stack with the linked object at the bottom.
  oAny* object = nullptr;
  cObjectListList lists;
  int listIndex = 0;
  cObjectListIterator entries;
  // The entry under the iterator has not been looked at yet.
  bool fresh = true;

  // The next entry of the level, or null when every list is done.
  oAny* NextEntry()
  {
    // The step to the next entry is put off until the following call, so the iterator still stands
    // on the returned entry while the caller uses it. With lists (A, B) and (C), the first call
    // returns A without stepping, the second steps to B, and the third runs off the first list,
    // attaches the second and returns C. Empty lists are passed over in the same way.
    while (listIndex < lists.size()) {
      if (!fresh)
        entries.Next();
      fresh = false;
      if (oAny* object = entries.Current())
        return object;
      if (++listIndex < lists.size()) {
        entries.Attach(*lists[listIndex]);
        fresh = true;
      } else {
        // The last list is let go at once. listIndex now equals the number of lists, so further
        // calls return null without touching the iterator.
        entries.Detach();
      }
    }
    return nullptr;
  }
};

cGroupIterator::cGroupIterator(const oGroup& group) : m_group(group), m_mask(group.GetMask())
{
  // The iterator stands on the first member as soon as it is built, so loops test Current before
  // they call Next.
  Restart();
}

cGroupIterator::~cGroupIterator()
{
  Release();
}

void cGroupIterator::Release()
{
  // Innermost first, so that every pin goes before the list that holds it.
  while (!m_levels.empty())
    m_levels.pop_back();
  // With no levels left, Next returns null until Restart is called. DeleteMembers uses this to
  // hold no list while it deletes.
  m_current = nullptr;
}

void cGroupIterator::Enter(oAny* object)
{
  auto level = std::make_unique<Level>();
  level->object = object;
  level->lists = object->GetChildLists();
  // An object without child lists still gets a level. NextEntry then returns null straight away
  // and Next removes the level again.
  if (!level->lists.isEmpty())
    level->entries.Attach(*level->lists.first());
  m_levels.push_back(std::move(level));
}

bool cGroupIterator::IsEnteredContainer(const oAny* object) const
{
  const uint32_t flags = object->GetFlags() & m_mask;
  if (!(flags & GroupContainerMarks))
    return false;
  // Masked flags of 0x200 alone mean the object is entered and not returned. With 0x201 it also
  // has a member bit of its own, so it is returned whole if its pick mask has 0x80, and entered
  // otherwise.
  return !((flags & GroupOwnMemberBits) && (object->GetPickMask() & GroupWholeObjectPick));
}

oAny* cGroupIterator::Restart()
{
  Release();
  // The linked object is only the starting point: its own flags are not tested and it is not
  // returned. Without a linked object the walk is empty.
  if (oAny* linked = m_group.GetLinkedObject())
    Enter(linked);
  return Next();
}

oAny* cGroupIterator::Next()
{
  m_current = nullptr;
  while (!m_levels.empty()) {
    // Works on the innermost level first, which makes the walk depth first. When a level is done
    // it is dropped, and the level above goes on after the object that was entered.
    oAny* object = m_levels.back()->NextEntry();
    if (!object) {
      m_levels.pop_back();
      continue;
    }
    // An object without a mask bit is skipped together with everything below it. Code that marks a
    // nested object must therefore also mark the owners between it and the linked object, as
    // SelectReferences does for segments and nets.
    if (!(object->GetFlags() & m_mask))
      continue;
    if (IsEnteredContainer(object)) {
      Enter(object);
      continue;
    }
    if (IsEnteredAfterMember(object))
      Enter(object);
    m_current = object;
    break;
  }
  return m_current;
}

// ---- Construction and destruction ----

oGroup::oGroup(oAny* object, bool linkSelf) : oAnyPseudo(object), m_rotation(object->GetRotation())
{
  // A group linked to the object itself starts without members: the bits of its mask are cleared
  // throughout the object, and whoever built the group marks objects afterwards.
  if (linkSelf) {
    m_mask = gmLinkedGroup;
    object->ClearFlagsRecursive(gmLinkedGroup);
    return;
  }
  // The mask must be chosen before the owner is cleared below, because that clears exactly the
  // bits of the mask.
  if (object->ToSheetGroup() || object->ToBaseGroup())
    m_mask = gmPersistentObjectGroup;
  oAny* owner = object->Parent();
  SetOwner(owner);
  if (owner) {
    // Marks left under the owner would count as members of the new group. They go first, then the
    // owner is marked so that the walk has a way down, and then the object itself.
    owner->ClearFlagsRecursive(m_mask);
    owner->SetFlags(ofMarkedInside);
  }
  object->SetFlags(ofMarked);
}

oGroup::~oGroup()
{
  // The pair is shared by two groups but deleted once. If the other group still holds it,
  // SetDesignBlockPair(nullptr) on that group deletes it, otherwise it is deleted here. The own
  // pointer is cleared beforehand so that this group no longer refers to a pair that is going
  // away.
  if (cDesignBlockPair* pair = m_designBlockPair) {
    m_designBlockPair = nullptr;
    oGroup* other = pair->GetFirstGroup() == this ? pair->GetPartnerGroup() : pair->GetFirstGroup();
    pair->ForgetGroup(this);
    if (other && other != this && other->m_designBlockPair == pair)
      other->SetDesignBlockPair(nullptr);
    else
      delete pair;
  }
  // Without a linked object there are no flags to take back and no window to tell.
  oAny* linked = GetLinkedObject();
  if (!linked)
    return;
  if (m_mask & (ofContainsSelected | ofSelected))
    if (oDrawing* drawing = linked->GetOwnerDrawing())
      drawing->ClearSelection();
  linked->ClearFlagsRecursive(m_mask | ofPointMarks);
  // A canvas that shows the group must not draw it after this.
  if (cDrawWindow* window = linked->GetDrawWindow())
    window->RemoveOverlayObject(this);
}

cDesignBlockPair* oGroup::GetDesignBlockPair()
{
  // The pair is made on the first request, and only if there is a partner drawing. Otherwise null
  // is returned and the next call tries again.
  if (!m_designBlockPair && GetLinkedObject() && GetLinkedObject()->GetPartnerDrawing(nullptr))
    m_designBlockPair = new cDesignBlockPair(this);
  return m_designBlockPair;
}

void oGroup::SetDesignBlockPair(cDesignBlockPair* pair)
{
  if (pair == m_designBlockPair)
    return;
  cDesignBlockPair* old = m_designBlockPair;
  m_designBlockPair = pair;
  // Only a change to null deletes the old pair; setting another pair just replaces the pointer.
  // The field already holds the new value here, so it does not point to the pair while that is
  // deleted.
  if (!pair && old) {
    old->ForgetGroup(this);
    delete old;
  }
}

int oGroup::GetMemberCount() const
{
  // Counted by a full walk on each call. Objects that are merely entered do not count, while an
  // element and its marked parts each do.
  int count = 0;
  for (cGroupIterator it(*this); it.Current(); it.Next())
    ++count;
  return count;
}

std::vector<oAny*> oGroup::GetMembers() const
{
  // A snapshot of the membership. Code that changes flags or owners of members while it loops goes
  // over this vector, because a running walk would lose them.
  std::vector<oAny*> members;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    members.push_back(member);
  return members;
}

// ---- Forwarded property changes ----

void oGroup::Forward(int kind, const std::function<void(oAny*)>& change)
{
  // The change goes to the object that holds the property, which need not be the member itself.
  // Members for which there is none are skipped. If two members name the same owner, it receives
  // the change twice.
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    if (oAny* owner = member->GetPropertyOwner(kind, false))
      change(owner);
}

bool oGroup::CanChangeProperty(int kind) const
{
  // Only the net class can be refused, and a single signal that refuses it blocks the change for
  // the whole group. Other kinds are accepted without looking at the members.
  if (kind != pkClass)
    return true;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    oAny* owner = member->GetPropertyOwner(pkClass, false);
    if (owner && owner->ToSignal() && !owner->CanChangeProperty(pkClass))
      return false;
  }
  return true;
}

void oGroup::ChangeLayer(int layer)
{
  // Only the low byte counts: 272 (0x110) arrives as layer 16.
  const int value = layer & 0xFF;
  // Optimisations asked for while the layers change wait for the second pass.
  OptimizeDeferral = 1;
  Forward(pkLayer, [value](oAny* owner) { owner->ChangeLayer(value); });
  OptimizeDeferral = 0;
  // The deferral must be back at 0 before this pass, since the signals are to be optimised now.
  // The owners are looked up afresh, and only those directly inside a signal lead to a call.
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    oAny* owner = member->GetPropertyOwner(pkLayer, false);
    oAny* holder = owner ? owner->Parent() : nullptr;
    if (holder && holder->ToSignal())
      holder->Optimize(AllSignalLayers());
  }
}

// Each use defines one Change method that forwards its value. The lambda captures by copy, also
// for a text passed by reference, so every owner gets the same value even if the caller's string
// belongs to an object being changed. The last argument is the expression handed on and must use
// the name value.
#define KELVO_GROUP_FORWARD(Name, kind, Type, pass)                                  \
  void oGroup::Change##Name(Type value)                                              \
  {                                                                                  \
    Forward(kind, [value](oAny* owner) { owner->Change##Name(pass); });              \
  }

// Where the last argument is value & 0xFF the owner sees only the low byte, so 300 arrives as 44.
// The others are passed on unchanged.
KELVO_GROUP_FORWARD(Width, pkWidth, int, value)
KELVO_GROUP_FORWARD(Style, pkStyle, int, value)
KELVO_GROUP_FORWARD(Cap, pkCap, int, value)
KELVO_GROUP_FORWARD(Diameter, pkDiameter, int, value)
KELVO_GROUP_FORWARD(Drill, pkDrill, int, value)
KELVO_GROUP_FORWARD(Shape, pkShape, int, value)
KELVO_GROUP_FORWARD(Spacing, pkSpacing, int, value)
KELVO_GROUP_FORWARD(Isolate, pkIsolate, int, value)
KELVO_GROUP_FORWARD(Pour, pkPour, int, value)
KELVO_GROUP_FORWARD(Rank, pkRank, int, value)
KELVO_GROUP_FORWARD(Thermals, pkThermals, bool, value)
KELVO_GROUP_FORWARD(Orphans, pkOrphans, bool, value)
KELVO_GROUP_FORWARD(Cream, pkCream, bool, value)
KELVO_GROUP_FORWARD(Stop, pkStop, bool, value)
KELVO_GROUP_FORWARD(Size, pkSize, int, value)
KELVO_GROUP_FORWARD(Ratio, pkRatio, int, value & 0xFF)
KELVO_GROUP_FORWARD(Font, pkFont, int, value)
KELVO_GROUP_FORWARD(Text, pkText, const QString&, value)
KELVO_GROUP_FORWARD(Align, pkAlign, int, value)
KELVO_GROUP_FORWARD(Direction, pkDirection, int, value)
KELVO_GROUP_FORWARD(Function, pkFunction, int, value)
KELVO_GROUP_FORWARD(Length, pkLength, int, value)
KELVO_GROUP_FORWARD(Visible, pkVisible, int, value)
KELVO_GROUP_FORWARD(SwapLevel, pkSwapLevel, int, value)
KELVO_GROUP_FORWARD(AddLevel, pkAddLevel, int, value)
KELVO_GROUP_FORWARD(Roundness, pkRoundness, int, value & 0xFF)
KELVO_GROUP_FORWARD(NetClass, pkClass, int, value & 0xFF)
KELVO_GROUP_FORWARD(ViaLength, pkVia, int, value & 0xFF)
KELVO_GROUP_FORWARD(Display, pkDisplay, int, value)
KELVO_GROUP_FORWARD(Xref, pkXref, bool, value)
KELVO_GROUP_FORWARD(Dtype, pkDtype, int, value)
KELVO_GROUP_FORWARD(LineDistance, pkLineDistance, int, value & 0xFF)
KELVO_GROUP_FORWARD(Populate, pkPopulate, bool, value)

#undef KELVO_GROUP_FORWARD

void oGroup::ChangeSmdSize(int dx, int dy)
{
  Forward(pkSmd, [dx, dy](oAny* owner) { owner->ChangeSmdSize(dx, dy); });
}

void oGroup::ChangeDline(int32_t width, int32_t extWidth, int32_t extLength, int32_t extOffset, int mask)
{
  Forward(pkDline, [=](oAny* owner) { owner->ChangeDline(width, extWidth, extLength, extOffset, mask); });
}

void oGroup::ChangeDunit(int unit, bool showUnit, int precision, int mask)
{
  const int unitByte = unit & 0xFF;
  Forward(pkDunit, [=](oAny* owner) { owner->ChangeDunit(unitByte, showUnit, precision, mask); });
}

// ---- Other operations of oAny ----

void oGroup::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    member->Draw(device, settings, transformation);
}

bool oGroup::ApplyConnections(oAny* object)
{
  // The sheets keep what they gathered for the joins from one member to the next.
  const oSheet::tConnectionBatch batch;
  bool accepted = true;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    // Null is passed so that each member is handled as itself. The first refusal ends the loop,
    // and what earlier members have joined by then is not undone here.
    if (!member->ApplyConnections(nullptr)) {
      accepted = false;
      break;
    }
    member->SetConnectionMark(member, true);
  }
  // Runs after a refusal too, so that no connection mark is left on a member.
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    member->SetConnectionMark(member, false);
  return accepted;
}

bool oGroup::Empty() const
{
  // Stops at the first member, which makes it cheaper than comparing the member count with zero.
  return cGroupIterator(*this).Current() == nullptr;
}

cBox oGroup::GetBoundingBox() const
{
  cBox box;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    box.Unite(member->GetBoundingBox());
  return box;
}

cBox oGroup::GetExtent() const
{
  cBox box;
  // Texts do not add to the extent, but they do count in GetBoundingBox. A group of texts alone
  // has an empty extent.
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    if (!member->ToText())
      box.Unite(member->GetExtent());
  return box;
}

cObjectListList oGroup::GetChildLists()
{
  // The group has no lists of its own. The lists returned are those of the linked object and also
  // hold objects that are not members.
  oAny* linked = GetLinkedObject();
  return linked ? linked->GetChildLists() : cObjectListList();
}

bool oGroup::SetLocked(bool on)
{
  bool changed = false;
  // The set answers quickly whether a polygon was met already. The vector keeps the order of the
  // walk, which a QSet does not.
  QSet<oAny*> polygons;
  std::vector<oAny*> polygonOrder;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    oAny* owner = member->Parent();
    if (owner && owner->ToPolygon()) {
      if (!polygons.contains(owner)) {
        polygons.insert(owner);
        polygonOrder.push_back(owner);
      }
      continue;
    }
    // The compound assignment calls SetLocked on each member, even after one has already reported
    // a change.
    changed |= member->SetLocked(on);
  }
  // A polygon follows only when its whole outline is in the group.
  for (oAny* polygon : polygonOrder) {
    bool whole = true;
    for (cObjectList* list : polygon->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToWire() && !(child->GetFlags() & m_mask))
          whole = false;
    if (whole)
      changed |= polygon->SetLocked(on);
  }
  return changed;
}

void oGroup::TransformUndoable(const cTransformation& transformation, bool flag)
{
  oAny* linked = GetLinkedObject();
  const bool sheet = linked && linked->ToSheet();
  // COPY, PASTE and the paint roller raise the lock override to place locked objects too.
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    if (!member->IsLocked() || LockOverrideCount > 0)
      member->TransformUndoable(transformation, sheet);
  // Done only after all members have moved, because whether a wire is folded shows only in its
  // final end points.
  if (sheet)
    CollapseFoldedNetWires();
}

// Net and bus wires with one moved end that now lies on the other end are dropped; the
// wires that met them there take over or give up the selection of that point.
void oGroup::CollapseFoldedNetWires()
{
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    oWire* wire = member->ToWire();
    if (!wire || (wire->layer != GroupNetsLayer && wire->layer != GroupBussesLayer))
      continue;
    // Only a wire whose two ends coincide can be folded; airwires are left as they are.
    if (wire->x1 != wire->x2 || wire->y1 != wire->y2 || wire->IsAirWire())
      continue;
    // Exactly one selected end means that the move brought that end onto the other. A wire with
    // both ends selected moved as a whole, and one with neither did not move.
    const uint32_t ends = wire->GetFlags() & (ofSelectedFirstEnd | ofSelectedSecondEnd);
    if (ends != ofSelectedFirstEnd && ends != ofSelectedSecondEnd)
      continue;
    oAny* segment = wire->Parent();
    if (!segment)
      continue;
    const int32_t px = wire->x1, py = wire->y1;
    const bool occupied = segment->HasConnectionAt(px, py, wire->layer, 0);
    for (cObjectList* list : segment->GetChildLists())
      for (cObjectListIterator others(*list); oAny* child = others.Current(); others.Next()) {
        oWire* other = child->ToWire();
        if (!other || other == wire || other->layer != wire->layer)
          continue;
        uint32_t endBit;
        if (other->x1 == px && other->y1 == py)
          endBit = ofSelectedFirstEnd;
        else if (other->x2 == px && other->y2 == py)
          endBit = ofSelectedSecondEnd;
        else
          continue;
        const uint32_t selected = other->GetFlags() & ofSelected;
        // At an occupied point a selected neighbour gives up this end; if it was only partly
        // selected it loses its whole selection, so a fully selected one keeps its far end. At a
        // free point an unselected neighbour takes over the end and follows the point from now on.
        // The other two combinations stay as they are.
        if (selected && occupied) {
          if (selected != ofSelected)
            other->ClearFlags(ofSelected);
          other->ClearFlags(endBit);
        } else if (!selected && !occupied) {
          other->SetFlags(endBit);
        }
      }
    if (wire->layer == GroupNetsLayer)
      for (cObjectList* list : segment->GetChildLists())
        for (cObjectListIterator others(*list); oAny* child = others.Current(); others.Next()) {
          if (!child->ToJunction())
            continue;
          int32_t jx = 0, jy = 0;
          child->GetCenter(jx, jy);
          if (jx != px || jy != py)
            continue;
          // A junction at the point follows the same rule: it is released when the point is
          // occupied and selected when it is free.
          if (occupied)
            child->ClearFlags(ofSelected);
          else
            child->SetFlags(ofSelected);
        }
    // The loops above compare with the wire and its position, so it is removed only after them.
    segment->RemoveChild(wire);
  }
}

void oGroup::Optimize(const cLayerSet& layers)
{
  // Saves repeated work for neighbours in the walk: members with owners A, A, B, A lead to
  // Optimize on A, B and A again. An owner that returns later is not recognised.
  oAny* previous = nullptr;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    oAny* owner = member->Parent();
    if (owner && owner != previous)
      owner->Optimize(layers);
    previous = owner;
  }
}

void oGroup::Redraw(const cTransformation& transformation, cDrawWindow* window)
{
  if (!window)
    window = GetDrawWindow();
  if (!window)
    return;
  // A single member on one of these two layers is enough to repaint the whole drawing area instead
  // of the box of the members.
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    if (member->IsOnLayer(GroupDimensionLayer) || member->IsOnLayer(GroupMillingLayer)) {
      RepaintWindowArea(window, DrawingArea);
      return;
    }
  // The box is taken in the members' present coordinates and only then transformed. An empty group
  // repaints nothing.
  const cBox box = GetBoundingBox();
  if (!box.IsEmpty())
    RepaintWindowArea(window, box.Transformed(transformation));
}

bool oGroup::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool unused, int options,
                         uint8_t& outFlag)
{
  cBusyCursor busy;
  oAny* linked = GetLinkedObject();
  if (!linked)
    return false;
  // Only kept alive until the end of the method, so that the point queries below run while it
  // exists. Boards and sheets are the drawings that get one.
  std::unique_ptr<cLocationCache> cache;
  if (linked->ToBoard() || linked->ToSheet())
    cache = std::make_unique<cLocationCache>(linked);
  // A group based on the selection marks whole objects. This choice decides which old marks are
  // cleared and is also passed to each member.
  const bool whole = (m_mask & ofSelected) != 0;
  linked->ClearFlagsRecursive(whole ? 0xBF0 : 0x2F0);
  bool any = false;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    if (!whole && member->HasFlags(ofMarkedInside))
      continue;
    if (member->MarkAtPoint(x, y, layers, whole, options, outFlag)) {
      member->SetFlags(ofMarkedInside);
      any = true;
    }
  }
  return any;
}

bool oGroup::RepositionAttributes()
{
  bool any = false;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    any |= member->RepositionAttributes();
  return any;
}

// ---- Editing the members as a whole ----

void oGroup::DeleteMembers()
{
  cBusyCursor busy;
  oDrawing* drawing = GetOwnerDrawing();
  // With a partner drawing, everything that cannot go is found before the first deletion, so a
  // cancel at the message leaves the drawing as it was.
  if (oDrawing* partner = GetPartnerDrawing(nullptr)) {
    std::vector<oAny*> kept;
    for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
      if (!member->HasFlags(ofGroupSelected) && !CanDeleteWithPartner(member, partner))
        kept.push_back(member);
    if (!kept.empty()) {
      const int answer = ShowMessage(
          mkError | mbOk | mbCancel,
          TR("This group contains elements or signals that cannot be deleted,as the operation cannot be "
             "back-annotated. If you wish to revert traces or vias back to airwires, please use the RIPUP "
             "tool.\n\nClick OK to delete all other grouped objects or hit cancel to cancel the operaton "
             "completely."));
      if (answer != mbOk)
        return;
      // Taking the selection bits off removes these members from the walk below, which then
      // deletes the rest.
      for (oAny* member : kept)
        member->ClearFlags(ofAllSelection);
    }
  }

  std::vector<oAny*> touched;
  cGroupIterator it(*this);
  oAny* member = it.Current();
  // Cancelling is possible between two members. What has been deleted by then stays deleted and
  // the rest remains.
  while (member && CheckForCancel()) {
    // This turn only takes the bit away. If the member still has another bit of the mask, the
    // restarted walk meets it again and handles it like the others.
    if (member->HasFlags(ofGroupSelected)) {
      member->ClearFlags(ofGroupSelected);
    } else {
      // Asked before the deletion, while the member still has its place in the drawing.
      const bool visible = member->IsVisible(nullptr);
      oAny* owner = member->Parent();
      oAny* deleted = member;
      ResolveSheetGroup(deleted);
      if (visible)
        touched.push_back(member);
      // The walk starts again after the deletion anyway; held, it would keep the taken
      // entries as holes in the board's long lists, and closing them costs a list each.
      it.Release();
      // A locked member or one without an owner is treated as -1 without asking: it stays, and the
      // loop goes on. A result of 1 means it was removed.
      const int result = member->IsLocked() || !owner ? -1 : owner->DeleteChild(deleted, 0, false);
      if (result == 1) {
        if (visible)
          touched.pop_back(); // the removal took it out of the selection
      } else {
        // A member that stays leaves the group completely, so that the walk, which
        // starts again after every deletion, cannot meet it again.
        member->ClearFlags(m_mask | ofSelected);
        // Any result other than 1 and -1 ends the deletion for the remaining members as well.
        if (result != -1)
          break;
      }
    }
    member = it.Restart();
  }
  if (drawing)
    drawing->DeselectObjects(touched);
}

bool oGroup::JoinWirePair()
{
  oWire* wires[2] = {nullptr, nullptr};
  int count = 0;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next()) {
    oWire* wire = member->ToWire();
    if (!wire)
      return false;
    // Both ends moving (0x30) or 0x40 beside an end bit rules the pair out, because the wire must
    // have one end that stays.
    const uint32_t marks = wire->GetFlags() & GroupMoveMarks;
    if (marks != GroupFirstEndMoves && marks != GroupSecondEndMoves)
      return false;
    // A third wire is refused before it could be written past the end of the array.
    if (count == 2)
      return false;
    wires[count++] = wire;
  }
  if (count != 2)
    return false;
  oWire* kept = wires[0];
  oWire* removed = wires[1];
  // The wires must look alike to become one: same layer, width and style, both with cap 1 and
  // neither locked.
  if (kept->layer != removed->layer || kept->width != removed->width || kept->style != removed->style ||
      kept->cap != 1 || removed->cap != 1 || kept->IsLocked() || removed->IsLocked())
    return false;
  oAny* owner = GetLinkedObject();
  if (!owner)
    return false;
  removed->RedrawBeforeChange(IdentityTransformation, nullptr);
  const bool removedFirstMarked = (removed->GetFlags() & GroupMoveMarks) == GroupFirstEndMoves;
  // GetEndPoint(true) gives the second end, so asking with "first end is marked" yields the end
  // that is not moving. It is read before the wire is removed.
  const tPoint far = removed->GetEndPoint(removedFirstMarked);
  const bool keptFirstMarked = (kept->GetFlags() & GroupMoveMarks) == GroupFirstEndMoves;
  // The moving end of the kept wire jumps to the fixed end of the other. A wire from (0,0) with
  // its second end moving, joined with one whose fixed end is (20,0), becomes (0,0) to (20,0).
  ModifyObjectUndoable(kept, [kept, keptFirstMarked, far] {
    if (keptFirstMarked) {
      kept->x1 = far.x;
      kept->y1 = far.y;
    } else {
      kept->x2 = far.x;
      kept->y2 = far.y;
    }
  });
  owner->RemoveChild(removed);
  owner->Optimize(cLayerSet(kept->layer));
  return true;
}

void oGroup::UpdateBoardAfterTransform(oAny* target, cRotation rotation)
{
  oGroup* group = target ? target->ToGroup() : nullptr;
  oAny* linked = group ? group->GetLinkedObject() : nullptr;
  oBoard* board = linked ? linked->ToBoard() : nullptr;
  if (!board)
    return;
  // Right angles turn whole coordinates into whole coordinates. At other angles contact positions
  // need rounding, so the signals are brought back onto the contacts.
  for (cGroupIterator it(*group); oAny* member = it.Current(); it.Next())
    if (oElement* element = member->ToElement())
      if (!rotation.IsRightAngle() || !element->GetRotation().IsRightAngle())
        board->SnapSignalsToContacts(element);
  if (!rotation.IsMirrored())
    return;
  // A mirrored wire with one end moved has changed layer at its fixed end: the vias
  // there must join the new layer.
  std::vector<oWire*> halfMoved;
  for (cGroupIterator it(*group); oAny* member = it.Current(); it.Next()) {
    oWire* wire = member->ToWire();
    const uint32_t marks = member->GetFlags() & 0x30;
    if (wire && (marks == 0x10 || marks == 0x20) && !wire->IsAirWire() && member->Parent() &&
        member->Parent()->ToSignal())
      halfMoved.push_back(wire);
  }
  for (oWire* wire : halfMoved) {
    oSignal* signal = wire->Parent() ? wire->Parent()->ToSignal() : nullptr;
    if (!signal)
      continue;
    // If the first end moves, this asks for the second end, and the other way round: the end that
    // stayed.
    const tPoint fixed = wire->GetEndPoint((wire->GetFlags() & 0x30) == 0x10);
    cViaSpan oldSpan, newSpan;
    bool viaInPad;
    // The spans and viaInPad are used only after FindViaSpan has returned true and the new span
    // has proved valid.
    if (signal->FindViaSpan(fixed.x, fixed.y, wire->layer, oldSpan, newSpan, viaInPad) && IsValidViaSpan(newSpan)) {
      signal->CreateVia(fixed.x, fixed.y, oldSpan, newSpan, viaInPad, 0);
      signal->Optimize(AllLayers);
    }
  }
}

std::vector<oModInst*> oGroup::CollectModuleInstances() const
{
  std::vector<oModInst*> instances;
  for (cGroupIterator it(*this); oAny* member = it.Current(); it.Next())
    if (oModInst* instance = member->ToModInst())
      instances.push_back(instance);
  return instances;
}

// ---- Moving between sheets ----

namespace GroupDetail {

// Selects the references on the sheet that the test picks, with their segments and
// nets marked as holding selected objects.
void SelectReferences(oSheet* sheet, const std::function<bool(const oAny*)>& refersToMember)
{
  for (cObjectList* list : {&sheet->GetNets(), &sheet->GetBusses()})
    for (cObjectListIterator owners(*list); oAny* owner = owners.Current(); owners.Next())
      for (cObjectList* segments : owner->GetChildLists())
        for (cObjectListIterator it(*segments); oAny* segment = it.Current(); it.Next())
          for (cObjectList* children : segment->GetChildLists())
            for (cObjectListIterator refs(*children); oAny* reference = refs.Current(); refs.Next())
              if (refersToMember(reference)) {
                // The reference alone would not be found: the walk reaches it only through marked
                // containers, so its segment and its net or bus are marked too.
                reference->SetFlags(ofSelected);
                segment->SetFlags(ofContainsSelected);
                owner->SetFlags(ofContainsSelected);
              }
}

// Whether the member goes with an owner that moves, not on its own: everything but
// the objects of the sheet and of its net and bus segments.
bool MovesWithOwner(const oAny* member, const oSheet* sheet)
{
  // A wire in a segment and an object placed directly on the sheet give false. An attribute inside
  // an instance gives true, and so does a member without a parent.
  const oAny* owner = member->Parent();
  return owner != sheet && !(owner && owner->ToSegment());
}

} // namespace GroupDetail

void oGroup::PrepareForSheetMove()
{
  oAny* linked = GetLinkedObject();
  oSheet* sheet = linked ? linked->ToSheet() : nullptr;
  if (!sheet)
    return;
  // Uses the snapshot, since the flags that define membership are changed in the loop.
  for (oAny* member : GetMembers()) {
    if (oInstance* instance = member->ToInstance()) {
      SelectReferences(sheet, [instance](const oAny* reference) {
        return reference->ToPinRef() && reference->ToPinRef()->GetInstance() == instance;
      });
    } else if (oModInst* modInst = member->ToModInst()) {
      SelectReferences(sheet, [modInst](const oAny* reference) {
        return reference->ToPortRef() && reference->ToPortRef()->GetModInst() == modInst;
      });
    }
    if (member->ToInstance() || member->ToModInst()) {
      // Marks on the parts are dropped and only the instance stays selected, so it moves as a
      // whole and its parts are not moved a second time.
      member->ClearFlagsRecursive(0xFF);
      member->SetFlags(ofSelected);
      continue;
    }
    oAny* owner = member->Parent();
    if (owner && (owner->ToInstance() || owner->ToModInst())) {
      // The walk returns an instance before its parts, so a selected instance already has its flag
      // by now. If it has none, only parts were picked; they lose their marks and stay with it.
      if (!owner->HasFlags(ofSelected))
        owner->ClearFlagsRecursive(0xFF);
    } else if (oPolygon* polygon = owner ? owner->ToPolygon() : nullptr) {
      // A polygon goes along only with both ends of all its edges marked. Otherwise its selection
      // is dropped and it stays.
      if (polygon->AreAllEdgesMarked(ofSelectedFirstEnd | ofSelectedSecondEnd))
        polygon->SetFlags(ofSelected);
      else
        polygon->ClearFlagsRecursive(ofAllSelection);
    } else if (member->ToWire() && (member->GetFlags() & 0x3) != 0x3) {
      // A wire needs both low bits to change sheets: one with only 0x1 or 0x2 would have to be
      // torn in two, so it is left behind.
      member->ClearFlags(0xFF);
    }
  }
}

void oGroup::MoveToSheet(oSheet* target, const cTransformation& transformation)
{
  // Annotation rests while members pass through half-moved states. With a target, control always
  // reaches the matching resume further down.
  if (target)
    SendProjectEvent(this, peSuspendAnnotation);
  oAny* linked = GetLinkedObject();
  oSheet* source = linked ? linked->ToSheet() : nullptr;
  if (source && source != target) {
    source->ClearFlagsRecursive(ofMarkedInside);
    if (!target) {
      PrepareForSheetMove();
      return;
    }
    MoveMembersToSheet(source, target, transformation);
  }
  if (!target)
    return;
  SendProjectEvent(this, peResumeAnnotation);
  oDrawing* partner = GetPartnerDrawing(nullptr);
  if (!partner)
    return;
  // Runs after annotation has resumed and compares the two drawings as they now stand. The partner
  // is told and the error shown only if the check fails.
  cConsistencyChecker checker(partner, GetOwnerDrawing(), nullptr);
  if (checker.RunConsistencyCheck())
    return;
  partner->PostProjectEvent(false);
  ShowError(TR("Consistency lost!\nNo forward-/backannotation will be performed!\n\nPlease contact Velmonte."));
}

void oGroup::MoveMembersToSheet(oSheet* source, oSheet* target, const cTransformation& transformation)
{
  oSchematicBase* targetOwner = target->Parent() ? target->Parent()->ToSchematicBase() : nullptr;
  if (!targetOwner)
    return;
  // Sheets with the same parent share their parts and nets. Between modules, instances are copied
  // with a new part and nets may need new names.
  const bool sameModule = source->Parent() == target->Parent();
  // A sheet group follows its members. Its group is recorded as changed before and
  // after the move, so that undo and redo put it back on the sheet of the members.
  std::vector<oSchematicGroup*> groups;
  for (oAny* member : GetMembers())
    if (oSheetGroup* sheetGroup = member->ToSheetGroup())
      groups.push_back(sheetGroup->GetGroup());
  for (oSchematicGroup* group : groups)
    ModifyObjectUndoable(group, [] {});

  // The walk returns the contents of one segment in a row, so remembering the last source and its
  // target is enough to keep them together in one new segment.
  oBus* lastBus = nullptr;
  oBus* targetBus = nullptr;
  oNet* lastNet = nullptr;
  oNet* targetNet = nullptr;
  oAny* lastSegment = nullptr;
  oSegment* targetSegment = nullptr;
  QHash<oPart*, oPart*> parts;
  std::vector<oInstance*> created;

  // Into a new segment of the target net or bus; the source segment goes when nothing
  // is left in it. A segment left with a lone reference has gone already when that
  // reference follows.
  const auto moveIntoSegment = [&](oAny* member, oBounded* targetOwnerOfSegment) {
    // Read before the move, which gives the member a new parent.
    oAny* segment = member->Parent();
    if (segment != lastSegment) {
      lastSegment = segment;
      targetSegment = new oSegment;
      targetOwnerOfSegment->Add(targetSegment);
    }
    // Notified once in the old segment and once in the new one, so that both places learn of the
    // change.
    member->NotifyChanged(nullptr);
    MoveTo(member, targetSegment, true);
    member->NotifyChanged(nullptr);
    member->TransformUndoable(transformation, false);
    if (oAny* owner = segment->Parent(); owner && owner->HasChild(segment) && segment->Empty()) {
      owner->RemoveChild(segment);
      owner->NotifyChanged(nullptr);
    }
  };

  // The wiring goes first: an instance or module instance leaving the sheet takes its
  // references out of their segments, and a segment emptied that way goes too. A member
  // that its owner no longer holds has left already.
  std::vector<oAny*> members, later;
  // The snapshot is needed because taking the selection off removes a member from a selection
  // group. Objects arrive on the target unselected.
  for (oAny* member : GetMembers()) {
    member->ClearFlags(ofSelected);
    if (member->ToSheetGroup() || MovesWithOwner(member, source))
      continue;
    (FindOwnerBus(member) || member->GetNet() ? members : later).push_back(member);
  }
  // Into another module an instance goes as a copy, which makes its own references there;
  // the references to the original stay and leave with it.
  QSet<const oAny*> copied;
  if (!sameModule)
    for (oAny* member : later)
      if (member->ToInstance())
        copied.insert(member);
  members.insert(members.end(), later.begin(), later.end());

  for (oAny* member : members) {
    oAny* owner = member->Parent();
    if (!owner || !owner->HasChild(member))
      continue;
    if (const oPinRef* reference = member->ToPinRef(); reference && copied.contains(reference->GetInstance()))
      continue;
    if (oBus* bus = FindOwnerBus(member)) {
      if (bus != lastBus) {
        lastBus = bus;
        targetBus = target->FindBusByName(bus->GetName(), nullptr);
        if (!targetBus) {
          targetBus = new oBus(target);
          targetBus->SetName(bus->GetName());
          target->Add(targetBus);
        }
      }
      moveIntoSegment(member, targetBus);
    } else if (oNet* net = member->GetNet()) {
      if (net != lastNet) {
        lastNet = net;
        // A net keeps its name in another module only where a label shows it or a supply
        // pin gives it.
        const bool keepsName = sameModule || net->HasLabel() || net->HasSupplyPin();
        // Without a label or supply pin the name means nothing in another module. An unlabelled
        // net A gets a fresh name there even if the target has an A, which keeps the two apart.
        targetNet = keepsName ? target->FindNet(net->GetName()) : nullptr;
        if (!targetNet) {
          targetNet = new oNet;
          const QString name = keepsName ? net->GetName() : target->MakeUniqueName(targetNet, QString());
          targetNet->SetNameAndClass(name, uint8_t(net->GetNetClass()));
          target->Add(targetNet);
        }
      }
      moveIntoSegment(member, targetNet);
    } else if (oInstance* instance = member->ToInstance(); instance && !sameModule) {
      // The new part and instance are real additions, so annotation is on while they are made and
      // off again for the rest of the move.
      SendProjectEvent(this, peResumeAnnotation);
      oPart* part = instance->GetPart();
      oPart* targetPart = parts.value(part);
      // Instances of one part share one new part: the first gate creates it and later gates find
      // it here.
      if (!targetPart && part) {
        targetPart = part->DuplicateBare();
        targetPart->SetOwner(nullptr);
        // The name is kept if the target accepts it and otherwise made unique. That has to be
        // settled before the part is added.
        if (!targetOwner->AcceptsChild(targetPart, part->GetName()))
          targetPart->SetName(targetOwner->MakeUniqueName(targetPart, part->GetName()));
        targetOwner->Add(targetPart);
        parts.insert(part, targetPart);
      }
      oInstance* copy = instance->DuplicateTree()->ToInstance();
      copy->SetPartAndGate(targetPart, instance->GetGate());
      target->Add(copy);
      copy->NotifyChanged(nullptr);
      copy->TransformUndoable(transformation, false);
      for (cObjectList* list : copy->GetChildLists())
        for (cObjectListIterator children(*list); oAny* child = children.Current(); children.Next())
          child->TransformUndoable(transformation, true);
      created.push_back(copy);
      // The original goes only after the copy has been taken from it, and takes its old references
      // along.
      source->RemoveChild(instance);
      copy->Redraw(IdentityTransformation, nullptr);
      SendProjectEvent(this, peSuspendAnnotation);
      continue;
    } else {
      member->NotifyChanged(nullptr);
      MoveTo(member, target, true);
      member->NotifyChanged(nullptr);
      member->TransformUndoable(transformation, false);
      for (cObjectList* list : member->GetChildLists())
        for (cObjectListIterator children(*list); oAny* child = children.Current(); children.Next())
          child->TransformUndoable(transformation, true);
      if (oModInst* modInst = member->ToModInst(); modInst && !sameModule && targetOwner->ToModule())
        ModifyObjectUndoable(modInst, [modInst] { modInst->SetOffset(0); });
    }
    member->Redraw(IdentityTransformation, nullptr);
  }

  // Connecting waits until all wiring and all copies are on the target, so that each copy can find
  // whatever its pins touch.
  if (!created.empty()) {
    SendProjectEvent(this, peResumeAnnotation);
    for (oInstance* instance : created)
      instance->ApplyConnections(nullptr);
    SendProjectEvent(this, peSuspendAnnotation);
  }
  ResetLookupTables();
  // A pin that came to lie on a wire of the target shows its dot there.
  target->UpdatePinJunctions();
  for (oSchematicGroup* group : groups)
    ModifyObjectUndoable(group, [] {});
}

// ---- Placing one object ----

bool oAny::PlaceFromRecord(PrimitiveAttributeValues& record, cRotation current, int32_t x, int32_t y, bool connect)
{
  // Both values are taken before either is tested, so neither stays in the record. With neither
  // present nothing is moved and the result is true.
  const bool turn = record.Take(pkRotation);
  const bool move = record.Take(pkPosition);
  if (!turn && !move)
    return true;
  cRotation target = turn ? cRotation(record.rotation) : current;
  // Without a position the offset is zero, which leaves a pure turn about (x, y).
  const cPropertyPoint at = move ? record.GetPoint(1) : cPropertyPoint{x, y, 0, 0};
  return PlaceTransformed(target, at.x, at.y, at.dx, at.dy, connect, nullptr);
}

bool oAny::PlaceTransformed(cRotation& rotation, int32_t x, int32_t y, int32_t dx, int32_t dy, bool connect,
                            oAny* target)
{
  // Made only if the caller gives no target. It lasts until the method returns, and its destructor
  // then clears the marks set for the placement.
  std::unique_ptr<oGroup> temporary;
  if (!target) {
    temporary = std::make_unique<oGroup>(this, false);
    target = temporary.get();
    // Written back through the reference, so the caller's variable afterwards holds the combined
    // rotation.
    rotation = cRotation::Combine(GetRotation(), rotation);
    uint8_t unusedFlag = 0;
    temporary->MarkAtPoint(x, y, cLayerSet(), false, 0, unusedFlag);
  }
  cTransformation transformation;
  // The point (x, y) is the reference and the sum is its new place: x 100 with dx 25 passes 125
  // and 100.
  transformation.Init(rotation, x + dx, y + dy, x, y);
  target->RedrawBeforeChange(IdentityTransformation, nullptr);
  // With no turn and no offset the members are not touched, but redrawing and connecting still
  // take place.
  if (rotation.word != 0 || dx != 0 || dy != 0)
    target->TransformUndoable(transformation, false);
  oGroup::UpdateBoardAfterTransform(target, rotation);
  target->Redraw(IdentityTransformation, nullptr);
  bool connected = true;
  if (connect) {
    oWire* wire = ToWire();
    oStructured* owner = Parent() ? Parent()->ToStructured() : nullptr;
    if (target != this && wire && owner) {
      const cLayerSet layer(wire->layer);
      // Both ends are read before the first split, as splitting changes the wires of the owner.
      // Splitting at them gives the placed wire end points to join when the connections are
      // applied.
      const tPoint first = wire->GetEndPoint(false), second = wire->GetEndPoint(true);
      owner->SplitWiresAt(layer, first.x, first.y, 0);
      owner->SplitWiresAt(layer, second.x, second.y, 0);
    }
    // A connection the user refused (a short) leaves the placement to its caller to
    // take back.
    connected = target->ApplyConnections(nullptr);
    target->Optimize(AllLayers);
  }
  return connected;
}

// ---- Copying the group-marked content ----

oDrawing* CopyGroupToNewDrawing(oAny* object)
{
  oDrawing* drawing = object ? object->GetOwnerDrawing() : nullptr;
  if (!drawing)
    return nullptr;
  // The writer is told to write the selection of the drawing as it stands, so the current object
  // selects its contents first.
  if (oAny* current = drawing->GetCurrentObject())
    current->SelectContents();
  QString text;
  {
    // The block ends the writer's life before the text is read, so anything it still holds is
    // written out. Going through text gives a drawing that shares no objects with the original.
    cXmlWriter writer(&text, true);
    drawing->WriteXmlDocument(writer, false);
  }
  cXmlReadContext reader(text);
  return ReadXmlRoot(reader, QString(), drawing->GetFilePath(), cFileLocation(), nullptr);
}
