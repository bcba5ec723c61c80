/*
 * Implements what the objects of a drawing have in common: the owner chain, flags, links, group
 * references, child handling and the base bodies of the virtual interface. Many queries climb
 * m_owner until an object of the wanted kind answers, and many base bodies simply pass the call to
 * the owner. Relations are kept from two sides: an object that holds another in its incoming,
 * outgoing or groups set is entered in the other's referrers, which lets the destructor remove the
 * pointers to itself. The undoable variants make their changes through ModifyObjectUndoable, which
 * hands them to the owning drawing if there is one.
 */
#include "model/o_any.h"

#include "commands/cutpaste.h"

#include "Document/DocumentSelection.h"
#include "commands/undo.h"
#include "model/o_basegroup.h"
#include "geometry/contour.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "legacyobserverhelper.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"
#include "settings.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

// While this is not zero, DragTransformationOf lets locked objects follow a drag like the others.
int LockOverrideCount = 0;

namespace AnyDetail {

// Serials are never reused while the program runs. Worker threads copy objects too (the
// exchange export outlines a contact's custom shape from copies of its wires), so the
// counter is atomic.
int32_t NextSerial()
{
  static std::atomic<int32_t> counter{0};
  // Incremented before it is read, so the first serial is 1.
  return ++counter;
}

// Operations a class must never receive end the process at once.
[[noreturn]] void InvalidCall(const char* operation, const char* sourceFile)
{
  std::fprintf(stderr, "invalid call to %s (%s)\n", operation, sourceFile);
  std::fflush(stderr);
  std::abort();
}

constexpr int DimensionLayer = 20;
constexpr int MillingLayer = 46;
constexpr int TopRestrictLayer = 41;
constexpr int BottomRestrictLayer = 42;
constexpr int TopCopper = 1;
constexpr int BottomCopper = 16;

} // namespace AnyDetail

using namespace AnyDetail;

// ---- Construction, copying, destruction ----

oAny::oAny(oAny* owner) : m_owner(owner), m_serial(NextSerial())
{
}

// The tag sets m_isDrawing, on which GetOwnerDrawing bases a static_cast to oDrawing. Only classes
// derived from oDrawing may therefore use this constructor.
oAny::oAny(oAny* owner, tDrawingTag) : m_owner(owner), m_serial(NextSerial()), m_isDrawing(true)
{
}

// The copy gets a serial of its own and points at the same owner, links and groups as the source.
// ReferenceAll enters it with those objects; its own referrers are not taken over, since whoever
// points at the source does not point at the copy.
oAny::oAny(const oAny& other)
    : iSelectable(other), m_owner(other.m_owner), m_flags(other.m_flags), m_serial(NextSerial()),
      m_isDrawing(other.m_isDrawing)
{
  CopyRelationsOf(other);
  ReferenceAll();
}

oAny& oAny::operator=(const oAny& other)
{
  if (this == &other)
    return *this;
  // The old targets must be left while the sets still name them; after CopyRelationsOf they could
  // no longer be found. The serial and the referrers stay, because other objects still point at
  // this address.
  UnreferenceAll();
  m_owner = other.m_owner;
  m_flags = other.m_flags;
  CopyRelationsOf(other);
  ReferenceAll();
  m_work = 0;
  m_indexed = false;
  return *this;
}

void oAny::ExchangeAnyPart(oAny& other)
{
  if (this == &other)
    return;
  // Both sides withdraw from their targets before the swap and enter again after it, so each
  // target's referrers name the object that now holds it. The referrers themselves are not
  // swapped: they belong to the address, not to the content.
  UnreferenceAll();
  other.UnreferenceAll();
  std::swap(m_owner, other.m_owner);
  std::swap(m_flags, other.m_flags);
  if (HasRelations() || other.HasRelations()) {
    cRelations& mine = Relations();
    cRelations& theirs = other.Relations();
    std::swap(mine.incoming, theirs.incoming);
    std::swap(mine.outgoing, theirs.outgoing);
    std::swap(mine.groups, theirs.groups);
  }
  ReferenceAll();
  other.ReferenceAll();
}

oAny::~oAny()
{
  // Reference creates a record in its target, so an object without one is held in nobody's sets.
  if (!m_relations)
    return;
  // Whoever still points at this object forgets it, so the next walk over a link or
  // group-reference set meets no dangling pointer. A referrer has a record: it holds
  // this object in one of its sets.
  const cObjectSet referrers = m_relations->referrers;
  for (oAny* referrer : referrers) {
    cRelations& sets = *referrer->m_relations;
    sets.incoming.remove(this);
    sets.outgoing.remove(this);
    sets.groups.remove(this);
  }
  // The other direction: the objects this one still points at drop it from their referrers.
  UnreferenceAll();
}

// One shared empty set that lives until the program ends, so it can be handed out by reference.
const cObjectSet& oAny::NoObjects()
{
  static const cObjectSet none;
  return none;
}

// The record is made on first need; an object without relations carries only a null pointer. Code
// that merely reads or removes tests m_relations instead, so as not to create one.
oAny::cRelations& oAny::Relations()
{
  if (!m_relations)
    m_relations = std::make_unique<cRelations>();
  return *m_relations;
}

// Referrers do not count here: an object that is only pointed at has a record but no relations of
// its own.
bool oAny::HasRelations() const
{
  return m_relations &&
         !(m_relations->incoming.isEmpty() && m_relations->outgoing.isEmpty() && m_relations->groups.isEmpty());
}

// Copies the three sets but not the bookkeeping in the targets. Callers put UnreferenceAll before
// it, if there were old sets, and ReferenceAll after it.
void oAny::CopyRelationsOf(const oAny& other)
{
  if (other.HasRelations()) {
    cRelations& sets = Relations();
    sets.incoming = other.m_relations->incoming;
    sets.outgoing = other.m_relations->outgoing;
    sets.groups = other.m_relations->groups;
  } else if (m_relations) {
    m_relations->incoming.clear();
    m_relations->outgoing.clear();
    m_relations->groups.clear();
  }
}

void oAny::Reference(oAny* other)
{
  other->Relations().referrers.insert(this);
}

// Call this after the other object was taken out of a set. The referrer entry goes only when none
// of the three sets holds the object any more: if it was both incoming and outgoing and only one
// link is cut, the entry has to stay.
void oAny::Unreference(oAny* other)
{
  if (!other->m_relations)
    return;
  if (!m_relations || (!m_relations->incoming.contains(other) && !m_relations->outgoing.contains(other) &&
                       !m_relations->groups.contains(other)))
    other->m_relations->referrers.remove(this);
}

void oAny::ReferenceAll()
{
  if (!m_relations)
    return;
  for (const cObjectSet* set : {&m_relations->incoming, &m_relations->outgoing, &m_relations->groups})
    for (oAny* other : *set)
      Reference(other);
}

// Drops the referrer entries without looking at the sets, which stay filled. The caller must then
// replace, swap or destroy them, or the destructors of the targets could no longer find this
// object.
void oAny::UnreferenceAll()
{
  if (!m_relations)
    return;
  for (const cObjectSet* set : {&m_relations->incoming, &m_relations->outgoing, &m_relations->groups})
    for (oAny* other : *set)
      if (other->m_relations)
        other->m_relations->referrers.remove(this);
}

// ---- Owner chain ----

oDrawing* oAny::GetOwnerDrawing() const
{
  // The walk starts at the object itself, so a drawing is its own owner drawing.
  for (oAny* object = const_cast<oAny*>(this); object; object = object->m_owner)
    if (object->m_isDrawing)
      return static_cast<oDrawing*>(object);
  return nullptr;
}

cDrawingSettings* oAny::GetDrawingSettings() const
{
  oDrawing* drawing = GetOwnerDrawing();
  return drawing ? &drawing->GetSettings() : nullptr;
}

cDrawWindow* oAny::GetDrawWindow() const
{
  oDrawing* drawing = GetOwnerDrawing();
  return drawing ? drawing->GetWindow() : nullptr;
}

cUndoHandler* oAny::GetUndoHandler() const
{
  if (oDrawing* drawing = GetOwnerDrawing())
    if (cUndoHandler* handler = drawing->GetWindowUndoHandler())
      return handler;
  // Objects outside a window get the handler that never records; it never counts as
  // modified when it is handed out.
  cUndoHandler& dummy = cUndoHandler::Dummy();
  dummy.SetSavedPosition();
  return &dummy;
}

bool oAny::IsCurrentEditObject() const
{
  oDrawing* drawing = GetOwnerDrawing();
  return drawing && drawing->GetCurrentObject() == this;
}

bool oAny::IsInOwner() const
{
  return m_owner && m_owner->ContainsObject(this, false);
}

// Starts at the object itself, so a signal returns itself; GetOwnerElement, in contrast, starts at
// the owner.
oSignal* oAny::GetSignal() const
{
  for (oAny* object = const_cast<oAny*>(this); object; object = object->m_owner)
    if (oSignal* signal = object->ToSignal())
      return signal;
  return nullptr;
}

oElement* oAny::GetOwnerElement() const
{
  for (oAny* object = m_owner; object; object = object->m_owner)
    if (oElement* element = object->ToElement())
      return element;
  return nullptr;
}

// A null result means that no copy was needed or possible and the object can be used as it is.
// Otherwise the result is a new object that this method puts in no list, so the caller has to look
// after it.
oAny* oAny::TransformedCopy(const cTransformation* transformation) const
{
  oAny* self = const_cast<oAny*>(this);
  if (!transformation || !self->Transform(nullptr))
    return nullptr;
  // Nothing would move when the rotation word is 0 and the offset equals the origin: origin (100,
  // 50) with offset (100, 50) leaves each point in place.
  if (transformation->rotation.word == 0 && transformation->offsetX == transformation->originX &&
      transformation->offsetY == transformation->originY)
    return nullptr;
  oAny* copy = Duplicate();
  copy->Transform(transformation);
  return copy;
}

// ---- Flags ----

void oAny::SetFlagsRecursive(uint32_t bits, bool on)
{
  // The children come first, down to the lowest level, then the object itself.
  for (cObjectList* list : GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      child->SetFlagsRecursive(bits, on);
  if (on)
    SetFlags(bits);
  else
    ClearFlags(bits);
}

// ---- Links ----

void oAny::Link(oAny* other)
{
  // A.Link(B) makes four entries: B in A's outgoing, A in B's referrers, A in B's incoming and B
  // in A's referrers. The last two let either object be destroyed first.
  Relations().outgoing.insert(other);
  Reference(other);
  other->Relations().incoming.insert(this);
  other->Reference(this);
}

void oAny::Unlink(oAny* other)
{
  // Each end leaves its set before Unreference is called, since that call keeps the referrer entry
  // while a set still holds the object.
  if (m_relations)
    m_relations->outgoing.remove(other);
  Unreference(other);
  if (other->m_relations)
    other->m_relations->incoming.remove(this);
  other->Unreference(this);
}

void oAny::ClearLinks()
{
  if (!m_relations)
    return;
  // The sets are copied and emptied first, because Unreference would find the partners still in
  // them. Only this object's side is cleared: the partners keep their entries, and so they stay in
  // its referrers.
  const cObjectSet incoming = m_relations->incoming, outgoing = m_relations->outgoing;
  m_relations->incoming.clear();
  m_relations->outgoing.clear();
  for (const cObjectSet* set : {&incoming, &outgoing})
    for (oAny* other : *set)
      Unreference(other);
}

void oAny::LinkUndoable(oAny* other)
{
  // Each end is changed in a call of its own, since ModifyObjectUndoable covers one object at a
  // time.
  ModifyObjectUndoable(this, [this, other] {
    Relations().outgoing.insert(other);
    Reference(other);
  });
  ModifyObjectUndoable(other, [this, other] {
    other->Relations().incoming.insert(this);
    other->Reference(this);
  });
}

void oAny::UnlinkUndoable(oAny* other)
{
  ModifyObjectUndoable(this, [this, other] {
    if (m_relations)
      m_relations->outgoing.remove(other);
    Unreference(other);
  });
  ModifyObjectUndoable(other, [this, other] {
    if (other->m_relations)
      other->m_relations->incoming.remove(this);
    other->Unreference(this);
  });
}

void oAny::ClearLinksUndoable()
{
  ModifyObjectUndoable(this, [this] {
    if (!m_relations)
      return;
    // A partner that is in both sets keeps its referrer entry through this first change, as it is
    // still in incoming; the second change removes it.
    const cObjectSet outgoing = m_relations->outgoing;
    m_relations->outgoing.clear();
    for (oAny* other : outgoing)
      Unreference(other);
  });
  ModifyObjectUndoable(this, [this] {
    if (!m_relations)
      return;
    const cObjectSet incoming = m_relations->incoming;
    m_relations->incoming.clear();
    for (oAny* other : incoming)
      Unreference(other);
  });
}

// ---- Group references ----

bool oAny::InsertToGroupsList(oAny* group)
{
  // An object outside a drawing has no settings, so IsGroupableType refuses it and it cannot join
  // a group here.
  if (!group || !group->ToBaseGroup() || !IsGroupableType())
    return false;
  cGroupSet& groups = Relations().groups;
  if (groups.contains(group))
    return false;
  // Only this object's side is entered; a member list of the group is not touched.
  groups.insert(group);
  Reference(group);
  return true;
}

bool oAny::TakeFromGroupsList(oAny* group)
{
  // The result of remove tells whether the object was in the group, so false also means that
  // nothing has changed.
  if (!m_relations || !m_relations->groups.remove(group))
    return false;
  Unreference(group);
  return true;
}

void oAny::ClearGroupRefs()
{
  if (!m_relations)
    return;
  // The set is emptied before Unreference runs, as in ClearLinks.
  const cGroupSet groups = m_relations->groups;
  m_relations->groups.clear();
  for (oAny* group : groups)
    Unreference(group);
}

bool oAny::AddGroupRefUndoable(oAny* group)
{
  // The lambda writes to this local by reference, so the change must run before
  // ModifyObjectUndoable returns. Without a run the answer stays false.
  bool result = false;
  ModifyObjectUndoable(this, [this, group, &result] { result = InsertToGroupsList(group); });
  return result;
}

bool oAny::RemoveGroupRefUndoable(oAny* group)
{
  bool result = false;
  ModifyObjectUndoable(this, [this, group, &result] { result = TakeFromGroupsList(group); });
  return result;
}

void oAny::ClearGroupRefsUndoable()
{
  ModifyObjectUndoable(this, [this] { ClearGroupRefs(); });
}

bool oAny::IsGroupableType() const
{
  // Which types can be grouped is a setting of the drawing; without a drawing none can.
  const cDrawingSettings* settings = GetDrawingSettings();
  return settings && settings->GetGroupableTypes().Contains(GetTypeId());
}

bool oAny::IsInGroup(const oAny* group) const
{
  return m_relations && m_relations->groups.contains(const_cast<oAny*>(group));
}

bool oAny::HasGroupRefs() const
{
  // The writers ask every object; most are in no group, which settles it without the
  // drawing's table of groupable kinds.
  return m_relations && !m_relations->groups.isEmpty() && IsGroupableType();
}

QStringList oAny::GetGroupRefNames() const
{
  QStringList names;
  // The qualified call reads this object's own set, whatever a derived class may answer.
  for (const oAny* group : oAny::GetGroupRefs())
    names << group->GetName();
  return names;
}

// Takes group names separated by blanks, as in "G1 G2", and joins the groups that exist; unknown
// names are passed over. A blank can separate because IsValidObjectName reserves it in every mode.
void oAny::SetGroupRefsFromNames(const QString& text)
{
  if (text.isEmpty() || !IsGroupableType())
    return;
  const oDrawing* drawing = GetOwnerDrawing();
  const oAny* root = drawing ? drawing->GetRootObject() : nullptr;
  if (!root)
    return;
  // Groups are looked up in the schematic base or the board that holds this object, depending on
  // the root of the drawing. Under another kind of root nothing happens.
  oAny* container = nullptr;
  if (root->ToSchematic())
    container = GetSchematicBase();
  else if (root->ToBoard())
    container = GetBoard();
  if (!container)
    return;
  // Every blank separates: two blanks in a row give an empty name, which no group has.
  for (const QString& name : text.split(QLatin1Char(' ')))
    if (oBaseGroup* group = FindPersistentGroup(container, name))
      group->InsertMember(this);
}

// The names are resolved after loading, so a group that is read later than its member is found as
// well. The text is captured by value because the action outlives this call.
void oAny::SetGroupRefsFromNamesAfterLoad(const QString& text)
{
  if (text.isEmpty())
    return;
  if (oDrawing* drawing = GetOwnerDrawing())
    drawing->AddPostLoadAction([this, text] { SetGroupRefsFromNames(text); }, this);
}

// Only leaves groups: a name in the list whose group the object is not in does not make it join.
void oAny::LeaveGroupsNotNamed(const QStringList& names)
{
  // A copy: leaving a group changes the set being walked.
  const cGroupSet groups = oAny::GetGroupRefs();
  for (oAny* group : groups)
    if (oBaseGroup* persistent = group->ToBaseGroup())
      if (!names.contains(persistent->GetName()))
        persistent->RemoveObject(this);
}

// ---- Other queries ----

int oAny::GetPolygonBlockingLayer(int copperLayer) const
{
  // The result is the layer through which the object blocks a polygon on the given copper layer,
  // or 0 for none. For copper layer 16 an object on 42 gives 42 and one on 41 gives 0; for copper
  // layer 5 an object on 20 gives 20.
  if (IsOnLayer(copperLayer))
    return copperLayer;
  if (copperLayer < TopCopper || copperLayer > BottomCopper)
    return 0;
  if (IsOnLayer(DimensionLayer))
    return DimensionLayer;
  if (copperLayer == TopCopper && IsOnLayer(TopRestrictLayer))
    return TopRestrictLayer;
  if (copperLayer == BottomCopper && IsOnLayer(BottomRestrictLayer))
    return BottomRestrictLayer;
  return 0;
}

int oAny::GetTypeId() const
{
  // Derived classes come before their bases: attributes, labels and probes are texts,
  // splines are wires.
  if (ToAttribute())
    return otAttribute;
  if (ToBus())
    return otBus;
  if (ToLabel())
    return otLabel;
  if (ToProbe())
    return otProbe;
  if (ToText())
    return otText;
  if (ToCircle())
    return otCircle;
  if (ToRectangle())
    return otRectangle;
  if (ToElement())
    return otDevice;
  if (ToNet())
    return otNet;
  if (ToModInst())
    return otModuleInstance;
  if (ToModule())
    return otModule;
  if (ToVia())
    return otVia;
  // The special wires are tested before GetSignal, which climbs the owner chain and would claim
  // any wire below a signal. What remains without a signal or net is a plain line.
  if (const oWire* wire = ToWire()) {
    if (ToSpline())
      return otSpline;
    if (wire->IsAirWire())
      return otAirwire;
    if (wire->IsBusWire())
      return otBusWire;
    if (wire->IsPolygonEdge())
      return otPolygonEdge;
    if (GetSignal() || wire->IsNetWire())
      return otWire;
    return otLine;
  }
  if (ToPolygon())
    return otPolygon;
  if (ToHole())
    return otHole;
  if (ToFrame())
    return otFrame;
  if (ToDimension())
    return otDimension;
  if (ToSignal())
    return otSignal;
  if (ToBoard())
    return otBoard;
  if (ToSheet())
    return otSheet;
  if (ToSchematic())
    return otSchematic;
  if (ToDrawing())
    return otDrawing;
  if (ToPad())
    return otPad;
  if (ToPart())
    return otPart;
  if (ToSmd())
    return otSmd;
  if (ToInstance())
    return otInstance;
  if (ToBoardGroup() || ToSchematicGroup() || ToSheetGroup())
    return otGroup;
  if (ToPin())
    return otPin;
  if (ToPort())
    return otPort;
  if (ToJunction())
    return otJunction;
  if (ToGate())
    return otGate;
  // A contact reference reports the type of the contact it stands for, and counts as a pad when
  // there is none.
  if (ToContactRef()) {
    const oAny* contact = GetReferencedContact();
    return contact && contact->ToSmd() ? otSmd : otPad;
  }
  return otNone;
}

cLayerSet GetChangeableProperties(const oAny* object, const cLayerSet& kinds)
{
  // The layer set serves here as a plain set of numbers, the property kinds. An empty one is
  // returned early, before First and Last are asked for its bounds.
  cLayerSet result;
  if (kinds.IsEmpty())
    return result;
  for (int kind = kinds.First(); kind <= kinds.Last(); ++kind)
    if (kinds.Contains(kind) && object->CanChangeProperty(kind))
      result.Insert(kind);
  return result;
}

int GetMirroredLayer(const oAny* object, int layer)
{
  const cDrawingSettings* settings = object->GetDrawingSettings();
  // The mask keeps the index within 0 to 255, so layer 257 would read entry 1. Without settings
  // the layer stays as it is.
  return settings ? settings->GetLayerInfo().mirror[layer & 0xFF] : layer;
}

bool IsInFilteredLayerRange(const AnyPlotDevice& device, int layer)
{
  const bool schematic = device.objectFilter[0] || device.objectFilter[2];
  return (schematic ? SchematicLayers : BoardLayers).Contains(layer);
}

// The base IsHidden is called for its side effect: it notes in the device that an unfiltered
// object was met, and answers false. True comes back only for a layer outside the range, and then
// only if filters 1 and 3 are off or the rotation is a right angle.
bool IsHiddenOffLayerRange(const oAny& object, AnyPlotDevice& device, int layer, cRotation rotation)
{
  if (IsInFilteredLayerRange(device, layer))
    return object.oAny::IsHidden(device);
  if ((device.objectFilter[1] || device.objectFilter[3]) && !rotation.IsRightAngle())
    return object.oAny::IsHidden(device);
  return true;
}

// A locked object gets the identity and so stays in place, unless the lock is overridden. The
// result may be the caller's own argument, so the reference must not outlive it.
const cTransformation& DragTransformationOf(bool locked, const cTransformation& dragged)
{
  return locked && LockOverrideCount == 0 ? IdentityTransformation : dragged;
}

int GetShownDrawLayer(const cDrawingSettings* settings, int layer, const cTransformation& transformation)
{
  if (!settings)
    return layer;
  const cLayerInfo& table = settings->GetLayerInfo();
  // The mirrored layer is chosen before the visibility test, as it is the one drawn. -1 stands for
  // a layer that is not shown; without settings the layer is returned untested.
  const int drawn = transformation.rotation.IsMirrored() ? table.mirror[layer & 0xFF] : layer;
  return table.IsShown(drawn) ? drawn : -1;
}

tMarkedSides DecodeCornerMarks(uint32_t marks)
{
  tMarkedSides sides;
  // Each of the four high bits stands for one corner: 0x10 is x1/y1, 0x20 x1/y2, 0x40 x2/y1 and
  // 0x80 x2/y2. Two corners on one side mark that side, and three mark the two sides they span. A
  // single corner, a diagonal pair or all four mark none.
  switch (marks & 0xF0) {
  case 0x30: sides.x1 = true; break;
  case 0xC0: sides.x2 = true; break;
  case 0x50: sides.y1 = true; break;
  case 0xA0: sides.y2 = true; break;
  case 0x70: sides.x1 = sides.y1 = true; break;
  case 0xB0: sides.x1 = sides.y2 = true; break;
  case 0xD0: sides.x2 = sides.y1 = true; break;
  case 0xE0: sides.x2 = sides.y2 = true; break;
  default: break;
  }
  return sides;
}

// Splits the area around the centre into thirds and returns bits for DecodeCornerMarks. With the
// centre at 0 and both sizes 300, the point (150, 150) gives 0xC0 | 0xA0 = 0xE0, the sides x2 and
// y2, while (150, 0) gives 0xC0, side x2 alone. A point in the middle third both ways gives 0;
// exactly 100 still belongs to the middle.
uint32_t CornerMarksAt(int64_t u, int64_t v, int64_t cx, int64_t cy, int64_t width, int64_t height)
{
  uint32_t bits = 0;
  if (u > cx + width / 3)
    bits |= 0xC0;
  else if (u < cx - width / 3)
    bits |= 0x30;
  if (v > cy + height / 3)
    bits |= 0xA0;
  else if (v < cy - height / 3)
    bits |= 0x50;
  return bits;
}

// Without an owning drawing the change is simply run, and nothing is recorded.
void ModifyObjectUndoable(oAny* object, const std::function<void()>& change)
{
  if (oDrawing* drawing = object->GetOwnerDrawing())
    drawing->ModifyObject(object, change);
  else
    change();
}

// ---- Child operations ----

void oAny::Insert(oAny* object, oAny* before)
{
  // The class decides through FindList which of its lists takes the object; having none for it
  // ends in Abort. The owner is not set here, so callers do that beforehand.
  cObjectList* list = FindList(object);
  if (!list)
    Abort(TR("FindList() of %1 can't find proper list for %2!")
              .arg(GetTypeName(), object->GetTypeName()));
  list->InsertBefore(object, before);
}

// Only takes the object out of its list: its owner pointer stays and no one is notified.
oAny* oAny::Take(oAny* object)
{
  cObjectList* list = FindList(object);
  if (!list)
    Abort(TR("FindList() can't find proper list in Take()!"));
  return list->Take(object);
}

void oAny::Add(oAny* child, oAny* before)
{
  // Inside a drawing the whole step is left to AddObject. The lines below serve trees outside a
  // drawing and do the same work by hand: owner, list, notification.
  if (oDrawing* drawing = GetOwnerDrawing()) {
    drawing->AddObject(child, this, before);
    return;
  }
  child->SetOwner(this);
  Insert(child, before);
  NotifyChanged(nullptr);
}

void oAny::RemoveChild(oAny* child, bool keepEmptyOwner)
{
  if (oDrawing* drawing = GetOwnerDrawing()) {
    drawing->RemoveObject(child, keepEmptyOwner);
    return;
  }
  Take(child);
  NotifyChanged(nullptr);
  // Outside a drawing an owner that has become empty is removed from its own owner, and so on
  // upwards. The child must be out of its list before Empty is asked.
  if (!keepEmptyOwner && m_owner && Empty())
    m_owner->RemoveChild(this, false);
}

int oAny::DeleteChild(oAny* child, int single, bool wholePart)
{
  // The redraw is requested while the child is still in place, because its window is found through
  // the owner chain.
  child->RedrawBeforeChange(IdentityTransformation, nullptr);
  RemoveChild(child, false);
  return 1;
}

void oAny::MoveTo(oAny* object, oAny* newOwner, bool keepEmptyOldOwner)
{
  // The drawing of the moved object decides, not that of the new owner. Without one, the object is
  // taken out first and then added, so it is never in two lists.
  if (oDrawing* drawing = object->GetOwnerDrawing()) {
    drawing->MoveObject(object, newOwner, keepEmptyOldOwner);
    return;
  }
  if (oAny* owner = object->Parent())
    owner->RemoveChild(object, keepEmptyOldOwner);
  newOwner->Add(object);
}

// Puts the copy straight into the list, past AddObject, so neither the drawing nor NotifyChanged
// learns of it. InsertCopy does the same with Duplicate in place of DuplicateTree.
oAny* oAny::InsertTreeCopy(const oAny* object)
{
  oAny* copy = object->DuplicateTree();
  copy->SetOwner(this);
  Insert(copy);
  return copy;
}

oAny* oAny::InsertCopy(const oAny* object)
{
  oAny* copy = object->Duplicate();
  copy->SetOwner(this);
  Insert(copy);
  return copy;
}

void oAny::UnshareChildLists()
{
  for (cObjectList* list : GetChildLists())
    list->Unshare();
}

// ---- Virtual interface: base bodies ----

bool oAny::IsVisible(const uint8_t* layerFlags) const
{
  // An object outside a drawing has neither layers nor a filter to hide it.
  const cDrawingSettings* settings = GetDrawingSettings();
  if (!settings)
    return true;
  const cSelectionFilter* filter = settings->GetSelectionFilter().data();
  // All three tests are made, whatever the first ones answer.
  bool layerPasses = true;
  if (layerFlags) {
    const int layer = GetDisplayLayer();
    // All four low flag bits must be set: 0x0F and 0x1F pass, 0x0D does not. The display layer
    // decides whether the object is shown, the selection layer whether the filter allows it.
    // Without layer flags this whole test is skipped.
    const bool shown = layer >= 0 && layer <= 255 && (layerFlags[layer] & 0x0F) == 0x0F;
    const int selectionLayer = GetSelectionLayer();
    const bool allowed = !filter || (selectionLayer >= 0 && selectionLayer <= 255 &&
                                     filter->AllowsLayer(uint8_t(selectionLayer)));
    layerPasses = shown && allowed;
  }
  const bool singleLayerPasses = !settings->IsSingleLayerMode() || IsOnLayer(settings->GetCurrentLayer());
  const bool typePasses = !filter || filter->AllowsObject(this);
  return layerPasses && singleLayerPasses && typePasses;
}

bool oAny::HandleEvent(cProjectEvent& event)
{
  return m_owner ? m_owner->HandleEvent(event) : false;
}

oSignal* oAny::Signal() const
{
  // Asks the direct owner only, while GetSignal climbs the whole chain.
  return m_owner ? m_owner->ToSignal() : nullptr;
}

bool oAny::ForEach(void* argument, bool (*function)(void* argument, oAny* object))
{
  // The base body visits just the object itself and passes on what the function returned.
  return function(argument, this);
}

cLayerSet oAny::GetAllowedLayers() const
{
  cLayerSet layers;
  if (const cDrawingSettings* settings = GetDrawingSettings()) {
    const uint8_t* flags = settings->GetLayerInfo().flags;
    for (int layer = 0; layer <= 255; ++layer)
      if (flags[layer] & lfUsable)
        layers.Insert(layer);
  }
  return layers;
}

bool oAny::IsUsableLayer(int layer) const
{
  const cDrawingSettings* settings = GetDrawingSettings();
  // The range is tested before the flags are read, so a layer such as -1 or 256 is just not
  // usable.
  return settings && layer >= 0 && layer <= 255 && (settings->GetLayerInfo().flags[layer] & lfUsable);
}

bool oAny::IsListedInOwner() const
{
  // Asks only the direct owner, whereas IsInOwner lets the question climb.
  return m_owner && m_owner->HasChild(this);
}

bool oAny::IsIncludedInCopy(cGroupBuffer& buffer) const
{
  // The base answer is no, and the buffer remembers that something was left out.
  buffer.skippedUnsuitable = true;
  return false;
}

bool oAny::IsIncludedOnLayer(cGroupBuffer& buffer, int layer) const
{
  // The base body runs only when the buffer does not take the layer, so the object is noted as
  // skipped in just that case.
  return buffer.TakesLayer(layer) || oAny::IsIncludedInCopy(buffer);
}

oAny* oAny::CopyTo(const cTransformation& transformation) const
{
  cUndoHandler* handler = GetUndoHandler();
  // Recording is suspended because the copy is not yet part of the drawing, and undo should not
  // hold its transformation. Each Suspend needs its Resume, so no return may come between them.
  // The group references go because the copy would otherwise count as a member of the source's
  // groups.
  handler->Suspend();
  oAny* copy = Duplicate();
  copy->TransformUndoable(transformation, true);
  copy->ClearGroupRefs();
  handler->Resume();
  return copy;
}

bool oAny::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  return visitor.Visit(this, transformation);
}

bool oAny::ApplyConnections(oAny* object)
{
  // The first object puts itself in for a null argument, so the owners above learn where the
  // request started. At the top of the chain the answer is true.
  return m_owner ? m_owner->ApplyConnections(object ? object : this) : true;
}

void oAny::SetConnectionMark(oAny* object, bool on)
{
  if (m_owner)
    m_owner->SetConnectionMark(object, on);
}

oAny* oAnyPseudo::Duplicate() const
{
  // InvalidCall does not return, so no result is needed here or in the bodies below that end the
  // same way.
  InvalidCall("oAnyPseudo::Duplicate", "o_any");
}

void oAnyPseudo::Exchange(oAny* other)
{
  InvalidCall("oAnyPseudo::Exchange", "o_any");
}

void oAnyPseudo::WriteXml(cXmlWriter& writer) const
{
  InvalidCall("oAnyPseudo::WriteXml", "o_any");
}

// RemoveChild asks this of an owner that has just lost a child, so a class whose children can be
// removed there must answer it itself.
bool oAny::Empty() const
{
  InvalidCall("oAny::Empty", "o_any");
}

oAny* oAny::GetPropertyOwner(int kind, bool strict)
{
  if (strict && kind == pkSelf)
    return this;
  // The search begins above the object, so the nearest owner with the property wins even if the
  // object has it too. If none has it, strict gives null unless the object itself supports the
  // kind; otherwise the object is returned.
  for (oAny* owner = m_owner; owner; owner = owner->m_owner)
    if (owner->GetSupportedProperties().Contains(kind))
      return owner;
  if (strict && !GetSupportedProperties().Contains(kind))
    return nullptr;
  return this;
}

QString oAny::GetInfoText()
{
  oAny* owner = GetPropertyOwner(pkName, false);
  // The comparison with this stops the recursion: GetPropertyOwner falls back to the object itself
  // when no owner has a name.
  if (owner && owner != this)
    return owner->GetInfoText();
  return QString();
}

oProject* oAny::GetProject() const
{
  return m_owner ? m_owner->GetProject() : nullptr;
}

oSchematicBase* oAny::GetSchematicBase() const
{
  if (!m_owner)
    return nullptr;
  // The direct owner is tested on its own, since the loop below only looks for a sheet and stops
  // at a drawing.
  if (m_owner->ToSchematic() || m_owner->ToModule())
    return m_owner->ToSchematicBase();
  // The sheet's owner, when that is a schematic or a module.
  for (oAny* object = m_owner; object && !object->ToDrawing(); object = object->m_owner) {
    if (object->ToSheet()) {
      oAny* owner = object->m_owner;
      if (owner && (owner->ToSchematic() || owner->ToModule()))
        return owner->ToSchematicBase();
      // The first sheet settles the answer; the search does not go on above it.
      return nullptr;
    }
  }
  return nullptr;
}

oNet* oAny::GetNet() const
{
  for (oAny* object = m_owner; object; object = object->m_owner)
    if (oNet* net = object->ToNet())
      return net;
  return nullptr;
}

oSheet* oAny::GetSheet() const
{
  // The walk ends at the first drawing without testing it for a sheet; GetBoard does likewise,
  // while GetNet climbs to the top.
  for (oAny* object = m_owner; object && !object->ToDrawing(); object = object->m_owner)
    if (oSheet* sheet = object->ToSheet())
      return sheet;
  return nullptr;
}

oBoard* oAny::GetBoard() const
{
  for (oAny* object = m_owner; object && !object->ToDrawing(); object = object->m_owner)
    if (oBoard* board = object->ToBoard())
      return board;
  return nullptr;
}

void oAny::NotifyChanged(oAny* object)
{
  oAny* changed = object ? object : this;
  // Every level that uses this body signals again, with the same changed object, as the call
  // climbs the chain.
  emit GetSettingsObserver()->InformMod(changed);
  if (m_owner)
    m_owner->NotifyChanged(changed);
}

QString oAny::GetLayerName(int layer) const
{
  return m_owner ? m_owner->GetLayerName(layer) : QString();
}

bool oAny::ContainsObject(const oAny* object, bool direct) const
{
  // A layer answers its own number as its layer.
  if (object->ToLayer())
    return GetLayer() == object->GetLayer();
  if (direct)
    return false;
  // In spite of the name, the question goes up to the owner and not down to children; direct
  // prevents that.
  return m_owner ? m_owner->ContainsObject(object, false) : false;
}

bool oAny::IsHidden(AnyPlotDevice& device) const
{
  // The base body hides nothing, but leaves a note in the device that an object without a filter
  // of its own was met.
  device.unfilteredObjectMet = true;
  return false;
}

void oAny::MatchLayerOf(oAny* object)
{
  if (m_owner)
    m_owner->MatchLayerOf(object);
}

oAny* oAny::FindPartnerObjects(oAny* object, oAny* container)
{
  return m_owner ? m_owner->FindPartnerObjects(object ? object : this, container) : nullptr;
}

oDrawing* oAny::GetPartnerDrawing(oAny* object)
{
  return m_owner ? m_owner->GetPartnerDrawing(object ? object : this) : nullptr;
}

cBox oAny::GetRedrawArea(const cTransformation& transformation) const
{
  const int layer = GetLayer();
  // Objects on these two layers repaint the whole drawing area, however small they are.
  if (layer == DimensionLayer || layer == MillingLayer)
    return DrawingArea;
  cBox box = GetBoundingBox();
  // An empty box is returned untransformed, so it stays empty.
  if (!box.IsEmpty())
    box.Transform(transformation);
  return box;
}

void oAny::Redraw(const cTransformation& transformation, cDrawWindow* window)
{
  // A given window takes precedence over the object's own; with neither there is nothing to
  // repaint.
  if (!window)
    window = GetDrawWindow();
  if (!window)
    return;
  RepaintWindowArea(window, GetRedrawArea(transformation));
}

bool oAny::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                       uint8_t& outFlag)
{
  // The base body does not look at the point or the layers: it relies on flags set earlier.
  // ofMarked is enough by itself, ofSelectionTest counts only when selectedOnly is asked for.
  if ((selectedOnly && (m_flags & ofSelectionTest)) || (m_flags & ofMarked)) {
    SetFlags(ofMarkedInside | ofPointMarks);
    return true;
  }
  return false;
}

void oAny::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  Draw(device, GetDrawingSettings(), transformation);
}

void oAny::SheetChanged(oAny* sheet)
{
  if (m_owner)
    m_owner->SheetChanged(sheet);
}

void oAny::ChildSelectionChanged(bool selected)
{
  if (m_owner)
    m_owner->ChildSelectionChanged(selected);
}

void oAny::RegisterInGroups()
{
  // The set is walked directly, not as a copy, so registering must not change this object's group
  // references.
  for (oAny* group : GetGroupRefs())
    if (oBaseGroup* persistent = group->ToBaseGroup())
      persistent->RegisterPendingRemoval(this);
}

QVector<QPolygon> oAny::GetPolygonOnLayer(int layer) const
{
  // Room for the finest rounded outline a single object gives.
  constexpr int32_t outlineRecords = 16384;
  QVector<QPolygon> polygons;
  // One block holds all contours in a row, closed by a terminator, so the records must suffice for
  // all of them together. If there is no block or the object adds nothing on the layer, the result
  // is empty.
  tContourList block(NewContour(outlineRecords));
  if (!block || !AddToPolygonCalculator(*block, 0, layer, 0))
    return polygons;
  // Next steps to the following contour in the block; the terminator ends the walk and gives no
  // polygon.
  for (const cContour* contour = block.get(); !contour->IsTerminator(); contour = contour->Next()) {
    QPolygon polygon;
    for (int32_t i = 0; i < contour->GetCount(); ++i)
      polygon << QPoint(contour->GetPoint(i).x, contour->GetPoint(i).y);
    polygons << polygon;
  }
  return polygons;
}
