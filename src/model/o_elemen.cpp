/*
 * Implements an element placed on a board: an origin, rotation, name and value bound to a library
 * package, of which the element keeps its own copy already transformed into board coordinates.
 * That copy is derived data: binding a package builds it anew, while a move transforms it in place
 * and, when a rotation is involved, resets the contact centres from the library package. Replacing
 * or dropping it raises a process-wide counter, by which holders of contact lists can tell that
 * their pointers are stale. The Apply methods write fields directly, for use inside a change
 * already being recorded or while loading, whereas their Set and Change counterparts go through
 * the undo log. Drawing and visiting run under a scope guard that hides certain layers of
 * unpopulated elements. Loading from XML binds the package after position and rotation are known
 * and sets the overrides after that, so the order of its steps matters.
 */
#include "model/o_elemen.h"

#include "UI/Inspector/PropertySet.h"
#include "checks/o_projec.h"
#include "commands/undo.h"
#include "geometry/decomposer.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/namecheck.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_drawin.h"
#include "model/o_module.h"
#include "model/o_device.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_package3d.h"
#include "model/o_wire.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_signal.h"
#include "model/o_text.h"
#include "model/o_variant.h"
#include "model/o_wire.h"
#include "geometry/geomutils.h"
#include "model/parsexml.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "output/anyplotdevice.h"

#include "settings.h"
#include "urns.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>

namespace ElementDetail {

constexpr int TopOrigins = 23;
constexpr int BottomOrigins = 24;
constexpr int TopValues = 27;
constexpr int BottomValues = 28;
// The origin cross: half its size, from one tenth of the box's smaller side.
constexpr int32_t CrossMaximum = 325120;
constexpr int32_t CrossMinimum = 81280;
// Attributes set without a placeholder: 70 mil, ratio 8, proportional.
constexpr int32_t HiddenAttributeSize = 568960;

// The screen shows a tenth of the box's smaller side, visitors get a third.
int32_t CrossHalfSize(const cBox& box, int divisor = 10)
{
  // An empty box has no meaningful sides, so it gets the largest cross rather than the smallest.
  if (box.IsEmpty())
    return CrossMaximum;
  // The sides are taken in 64 bits because the difference of two 32-bit coordinates can overflow.
  // A box of 2000000 by 1000000 gives 100000 with the default divisor, while divisor 3 gives
  // 333333, which is cut to the maximum of 325120.
  const int64_t side = std::min(int64_t(box.right) - box.left, int64_t(box.top) - box.bottom);
  return int32_t(std::clamp<int64_t>(side / divisor, CrossMinimum, CrossMaximum));
}

constexpr int OutputDeviceMode = 3;

} // namespace ElementDetail

using namespace ElementDetail;

// ---- Unpopulated layers ----

cLayerSet UnpopulatedLayerGuard::GetSuppressedLayers(int mode)
{
  // In this mode far fewer layers are hidden than in the others, so an unpopulated element still
  // puts out nearly everything except 31 and 32.
  if (mode == OutputDeviceMode)
    return cLayerSet{31, 32, cLayerSet::BSEND};
  // The two origin layers 23 and 24 are not in the list, so the origin cross of an unpopulated
  // element stays visible. InsertRange adds every layer from 100 up to 255.
  cLayerSet layers{20, 21, 22, 25, 26, 27, 28, 31, 32, 35, 36, 47, 48, 49, 51, 52, cLayerSet::BSEND};
  layers.InsertRange(100, 255);
  return layers;
}

// For its lifetime the guard makes the element the current object of the settings, populated or
// not, and hides layers only for an unpopulated one. Null settings turn it into a no-op, in which
// case the element is not looked at either.
UnpopulatedLayerGuard::UnpopulatedLayerGuard(const oElement* element, cDrawingSettings* settings, int mode)
    : m_settings(settings)
{
  if (!m_settings)
    return;
  m_savedObject = m_settings->currentObject;
  m_settings->currentObject = const_cast<oElement*>(element);
  if (element->GetPopulate())
    return;
  // The destructor copies the flags back only when this is set; for a populated element the saved
  // array is never filled.
  m_suppressing = true;
  uint8_t* flags = m_settings->GetLayerInfo().flags;
  std::copy(flags, flags + 256, m_savedFlags);
  const cLayerSet hidden = GetSuppressedLayers(mode);
  // Clears the three lowest bits and keeps the rest, so flags of 0x0F become 0x08. The whole table
  // was saved first, because the cleared bits could not be worked out again from what is left.
  for (int layer = 0; layer < 256; ++layer)
    if (hidden.Contains(layer))
      flags[layer] &= uint8_t(~0x07);
}

// Puts back exactly what the constructor found. Guards on the same settings must therefore end in
// the reverse order of their creation, which nested scopes give by themselves; otherwise an outer
// state would be overwritten by an inner one.
UnpopulatedLayerGuard::~UnpopulatedLayerGuard()
{
  if (!m_settings)
    return;
  if (m_suppressing)
    std::copy(m_savedFlags, m_savedFlags + 256, m_settings->GetLayerInfo().flags);
  m_settings->currentObject = m_savedObject;
}

namespace ElementDetail {
// Readers that listed the contacts of placed packages trust the lists while this stays.
std::atomic<uint64_t> PlacedPackageReplacements{0};

// One object of a placed package moved by the step: a polygon through its edges, and
// itself only for its mirroring.
void TransformPlacedObject(oAny* object, const cTransformation& transformation)
{
  // Anything but a polygon is moved as a whole. For a polygon the edges in its child lists carry
  // the position.
  if (!object->ToPolygon()) {
    object->Transform(&transformation);
    return;
  }
  for (cObjectList* edges : object->GetChildLists())
    for (cObjectListIterator edge(*edges); oAny* wire = edge.Current(); edge.Next())
      wire->Transform(&transformation);
  if (transformation.rotation.IsMirrored())
    object->Transform(&transformation);
}
} // namespace ElementDetail

// ---- Copying ----

oElement& oElement::operator=(const oElement& other)
{
  // Assigning an element to itself ends here, before the child lists are shared with their own
  // source.
  if (this == &other)
    return *this;
  oAny::operator=(other);
  ShareChildrenOf(other);
  CopyBoxOf(other);
  m_package = other.m_package;
  // The comparison must come before the assignment below. The counter rises only if a placed
  // package held so far gives way to a different one; filling an empty element, or assigning from
  // one that shares the same copy, leaves every known contact list valid.
  if (m_placed && m_placed != other.m_placed)
    ElementDetail::PlacedPackageReplacements.fetch_add(1, std::memory_order_relaxed);
  // The placed package is shared, not duplicated: both elements point to the same objects until
  // one of them rebuilds or releases its own.
  m_placed = other.m_placed;
  m_package3d = other.m_package3d;
  m_override3dUrn = other.m_override3dUrn;
  m_overrideUrn = other.m_overrideUrn;
  m_name = other.m_name;
  m_value = other.m_value;
  m_x = other.m_x;
  m_y = other.m_y;
  m_rotation = other.m_rotation;
  m_locked = other.m_locked;
  m_populate = other.m_populate;
  m_attributesApplied = other.m_attributesApplied;
  m_overrideLocallyModified = other.m_overrideLocallyModified;
  return *this;
}

// Swaps the state of two elements through a temporary and then brings the placed package to the
// placement this element has now. A null object, one that is no element, or this element itself is
// left alone.
void oElement::Exchange(oAny* other)
{
  oElement* element = other ? other->ToElement() : nullptr;
  if (!element || element == this)
    return;
  // The old placement is kept because the assignments below overwrite it, and the step that moves
  // the placed package is worked out from both the old and the new one.
  const cRotation before = m_rotation;
  const int32_t beforeX = m_x, beforeY = m_y;
  const oElement saved(*this);
  *this = *element;
  *element = saved;
  // The placed package was in the placement this element held before.
  cTransformation step;
  step.Init(cRotation::Combine(before, m_rotation), m_x, m_y, beforeX, beforeY);
  TransformPlacedPackage(step);
  // After a turn the contact centres are computed afresh from the library package, so they match
  // the element's placement exactly and do not depend on the result of the step. A mere shift does
  // not need this.
  if (step.rotation.word != 0)
    UpdateContactPositions();
}

// Makes an independent copy of the element with its children, moved by the transformation. Undo
// recording is suspended meanwhile, so every way out has to pass the Resume call at the end.
oAny* oElement::CopyTo(const cTransformation& transformation) const
{
  cUndoHandler* handler = GetUndoHandler();
  handler->Suspend();
  // A copy goes where it is put, locked or not, like its attributes.
  cLockOverride override;
  auto* copy = new oElement(*this);
  // The shared placed package is let go of and a new one is built for the copy. The move that
  // follows transforms the placed package in place, and on a shared one it would drag the
  // original's contacts along.
  copy->ReleasePlacedPackage();
  copy->ApplyPackage(m_package);
  copy->TransformWithUndo(transformation);
  // The children's copies are inserted into lists that must belong to the copy alone, or they
  // would turn up in the source element as well.
  copy->UnshareChildLists();
  copy->ClearGroupRefs();
  // The map leads from each original child to its copy. It is emptied first, so after the call it
  // describes this copy and not an earlier one.
  CopyMap& map = EditCopyMap();
  map.clear();
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next()) {
    oAny* childCopy = child->CopyTo(transformation);
    childCopy->SetOwner(copy);
    childCopy->ClearGroupRefs();
    copy->Insert(childCopy);
    map.insert(child, childCopy);
  }
  handler->Resume();
  return copy;
}

// Compares the packages by pointer first and by content second, so elements bound to equal
// packages in different libraries can still be equal. The 3D overrides and the attributes-applied
// state are not compared.
bool oElement::Equals(const oAny* other) const
{
  const oElement* element = other ? other->ToElement() : nullptr;
  if (!element)
    return false;
  const auto same = [](const oAny* a, const oAny* b) { return a == b || (a && b && a->Equals(b)); };
  return same(m_package, element->m_package) && same(m_package3d, element->m_package3d) &&
         m_name == element->m_name && m_value == element->m_value && m_x == element->m_x && m_y == element->m_y &&
         m_rotation.word == element->m_rotation.word && m_locked == element->m_locked &&
         m_populate == element->m_populate && oStructured::Equals(other);
}

// ---- Binding and placement ----

void oElement::Set(int32_t x, int32_t y, cRotation rotation, const QString& name, const QString& value,
                   oPackage* package, oPackage3d* package3d, const QString& override3dUrn, const QString& overrideUrn)
{
  // Writes the fields without undo records. The 3D package is assigned directly, not through
  // ApplyPackage3d, so the overrides given here stay even if that package has caught up with them.
  m_override3dUrn = override3dUrn;
  m_overrideUrn = overrideUrn;
  m_x = x;
  m_y = y;
  m_rotation = rotation;
  m_name = name;
  m_value = value;
  m_package = package;
  m_package3d = package3d;
  // Comes last because the placed package is built from the position, rotation and package set
  // above.
  RebuildPlacedPackage();
}

void oElement::GetTransformation(cTransformation& transformation) const
{
  transformation = cTransformation(m_rotation, m_x, m_y);
}

// Binds the element to a package and rebuilds the placed copy, without an undo record of its own.
// With a 3D override present, a new package marks the override as locally modified, while a null
// package drops the overrides altogether.
void oElement::ApplyPackage(oPackage* package)
{
  oDrawing* drawing = GetOwnerDrawing();
  // The element leaves the locator before its box changes and is entered again afterwards with the
  // new box. One that was not in the locator is not added to it.
  const bool indexed = drawing && drawing->TakeOutOfLocator(this);
  m_package = package;
  // Set directly: the binding runs inside the change that records the element.
  if (!m_override3dUrn.isEmpty()) {
    if (package)
      m_overrideLocallyModified = true;
    else
      DropOverrides();
  }
  RebuildPlacedPackage();
  if (indexed)
    drawing->AddToLocator(this);
}

void oElement::ApplyPackage3d(oPackage3d* package)
{
  m_package3d = package;
  if (m_override3dUrn.isEmpty() || !package)
    return;
  // An override that the 3D package has caught up with is obsolete.
  const QString urn = package->GetUrn();
  // Versions are compared only within the same asset. With an override at version 3, a 3D package
  // of that asset at version 3 or 4 drops the override, one at version 2 keeps it, and a package
  // of another asset keeps it whatever its version.
  if (SplitAssetIdFromUrn(m_override3dUrn) == SplitAssetIdFromUrn(urn) &&
      GetUrnVersion(urn) >= GetUrnVersion(m_override3dUrn))
    DropOverrides();
}

// Resets the three override fields directly, for code that already runs inside a recorded change
// or during loading.
void oElement::DropOverrides()
{
  m_override3dUrn.clear();
  m_overrideUrn.clear();
  m_overrideLocallyModified = false;
}

// The undoable counterpart of DropOverrides: each of the three fields goes through the undo log
// separately.
void oElement::ClearOverrides()
{
  SetOverridePackage3dUrn(QString());
  SetOverridePackageUrn(QString());
  SetOverrideLocallyModified(false);
}

void oElement::SetOverridePackage3dUrn(const QString& urn)
{
  ChangeFieldUndoable(this, m_override3dUrn, urn);
}

void oElement::SetOverridePackageUrn(const QString& urn)
{
  ChangeFieldUndoable(this, m_overrideUrn, urn);
}

void oElement::SetOverrideLocallyModified(bool on)
{
  ChangeFieldUndoable(this, m_overrideLocallyModified, on);
}

// An override counts as custom when it names a different asset than the bound 3D package; a
// different version of the same asset does not count. Without a 3D package the override is
// compared with an empty URN.
bool oElement::UsesCustom3dPackage() const
{
  if (m_override3dUrn.isEmpty())
    return false;
  const QString urn = m_package3d ? m_package3d->GetUrn() : QString();
  return SplitAssetIdFromUrn(m_override3dUrn) != SplitAssetIdFromUrn(urn);
}

void oElement::Add(oAny* child, oAny* before)
{
  // Variants are turned away with a message and are not inserted; every other child, and null,
  // goes on to the base class.
  if (child && child->ToVariant()) {
    std::fprintf(stderr, "Add variant to oElement is no longer available!\n");
    return;
  }
  oBounded::Add(child, before);
}

// Drops this element's hold on the placed package; the objects live on as long as another element
// shares them. The counter rises only if there was something to drop.
void oElement::ReleasePlacedPackage()
{
  if (m_placed)
    ElementDetail::PlacedPackageReplacements.fetch_add(1, std::memory_order_relaxed);
  m_placed.reset();
}

// The value is meant for comparing: if it still equals the one noted when a contact list was made,
// no placed package has been replaced or released since. The relaxed order is enough for the count
// itself but makes no other data visible between threads.
uint64_t oElement::GetPlacedPackageReplacements()
{
  return ElementDetail::PlacedPackageReplacements.load(std::memory_order_relaxed);
}

// Builds the placed copy from the library package and the current placement. It has to be called
// after a change of package; moves use TransformPlacedPackage instead, which keeps the same
// contact objects and thus the pointers to them.
void oElement::RebuildPlacedPackage()
{
  if (!m_package) {
    ReleasePlacedPackage();
    return;
  }
  // The copy of the package's tree, each child put in its placement as it is made, under
  // this element already, whose drawing's layer table mirrors the layers. Every element
  // of a board makes one while the board loads: a child entered through Add would tell
  // the copy, and the listeners of changes, of a change no one can see; the new stamp
  // below is what tells the copy that its box, the library package's, is stale.
  cTransformation placement;
  GetTransformation(placement);
  // The copy and the count of the elements sharing it in one block, cut from the object
  // blocks: a board has one for every element, and a count apart took a heap block of
  // its own in each.
  std::shared_ptr<oPackage> kept = std::allocate_shared<oPackage>(ObjectBlocks::cAllocator<oPackage>(), *m_package);
  oPackage* placed = kept.get();
  placed->SetOwner(this);
  // Inserting the placed children must fill lists of the copy's own and leave those of the library
  // package as they are.
  placed->UnshareChildLists();
  // Each list of the copy is as long as the package's: room for it at once, where one
  // grown entry by entry would hold room for up to twice its entries in every element.
  const cObjectListList sources = m_package->GetChildLists(), targets = placed->GetChildLists();
  // The lists of both packages are paired by index; the double bound keeps the loop inside the
  // shorter of the two.
  for (int i = 0; i < sources.size() && i < targets.size(); ++i)
    targets[i]->Reserve(size_t(sources[i]->Count()));
  for (cObjectList* list : m_package->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next()) {
      oAny* copy = child->DuplicateTree();
      // The owner is set before the object is transformed, since mirroring looks up the layers
      // through the owner's drawing.
      copy->SetOwner(placed);
      placed->Insert(copy);
      ElementDetail::TransformPlacedObject(copy, placement);
    }
  ++BoxStamp;
  // The old copy is released explicitly so that the counter rises when one is replaced; moving the
  // new pointer in alone would not count. On a first build there is nothing to release and the
  // counter stays.
  ReleasePlacedPackage();
  m_placed = std::move(kept);
  // Runs once all children are in their final places and the copy is attached to the element.
  placed->UpdateConnectedCopper();
}

// Applies a relative step to the objects already in board coordinates, not an absolute placement:
// passing the element's full placement here would apply it a second time. The new stamp makes
// boxes computed before the move count as stale.
void oElement::TransformPlacedPackage(const cTransformation& transformation)
{
  if (!m_placed)
    return;
  for (cObjectList* list : m_placed->GetChildLists())
    for (cObjectListIterator it(*list); oAny* object = it.Current(); it.Next())
      ElementDetail::TransformPlacedObject(object, transformation);
  ++BoxStamp;
}

// Finds each placed contact by name in the library package and sets its centre to the library
// centre put through the element's placement. Errors from repeated turns therefore do not add up
// in the centres. Only centres are set; the rest of the contact is left as it is.
void oElement::UpdateContactPositions()
{
  if (!m_placed || !m_package)
    return;
  cTransformation placement;
  GetTransformation(placement);
  for (oAny* object : GetContacts()) {
    // Contacts are matched by name, so a placed contact has to keep the name it has in the library
    // package. One without a counterpart raises the assertion and is skipped.
    const oContact* PackageContact = m_package->FindContact(object->GetName());
    if (!KELVO_ASSERT(PackageContact))
      continue;
    int32_t x, y;
    PackageContact->GetCenter(x, y);
    placement.TransformPoint(x, y);
    object->ToContact()->SetCenter(x, y);
  }
}

// Changes origin and rotation only: no undo record, no check of the lock, and the placed package
// is not touched. A null transformation counts as done.
bool oElement::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  cTransformation moved = *transformation;
  cRotation rotation = m_rotation;
  // Move combines the element's own placement with the step, so the offsets of the result are the
  // new origin and the rotation comes back through the argument.
  moved.Move(rotation, m_x, m_y);
  m_x = moved.offsetX;
  m_y = moved.offsetY;
  m_rotation = rotation;
  return true;
}

// Moves the element together with its placed package in one undoable change. A locked element is
// silently left alone unless a lock override is in force, which is how copying and property
// changes still move it.
void oElement::TransformWithUndo(const cTransformation& transformation)
{
  if (m_locked && LockOverrideCount == 0)
    return;
  ModifyObjectUndoable(this, [this, transformation] {
    transformation.TransformPoint(m_x, m_y, m_x, m_y);
    // Used for the rotation alone. The origin has already been transformed in the line before, so
    // Move is given a zero position and its offsets are ignored.
    cTransformation combined = transformation;
    cRotation rotation = m_rotation;
    combined.Move(rotation, 0, 0);
    m_rotation = rotation;
    TransformPlacedPackage(transformation);
    // The placed package has just been moved by the same step; for a rotation the contact centres
    // are then set anew from the library package. This needs the new origin and rotation, which is
    // why it comes last.
    if (transformation.rotation.word != 0)
      UpdateContactPositions();
  });
}

void oElement::TransformUndoable(const cTransformation& transformation, bool keep)
{
  TransformWithUndo(transformation);
}

void oElement::SetPackage(oPackage* package)
{
  // Setting the package already bound makes neither an undo record nor a new placed copy, so this
  // cannot be used to refresh an element after its package was edited in place.
  if (package != m_package)
    ModifyObjectUndoable(this, [this, package] { ApplyPackage(package); });
}

void oElement::SetPackage3d(oPackage3d* package)
{
  if (package != m_package3d)
    ModifyObjectUndoable(this, [this, package] { ApplyPackage3d(package); });
}

// ---- Plain changes ----

void oElement::ApplyLocked(bool on)
{
  // Writes the flag of the element and of its direct child texts without undo records; SetLocked
  // is the recorded way.
  m_locked = on;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oText* text = child->ToText())
      text->SetLockedFlag(on);
}

bool oElement::SetLocked(bool on)
{
  // If the element already has the wanted state, its texts are not visited, even if one of them
  // was locked or unlocked separately.
  if (on == m_locked)
    return true;
  // The texts are objects of their own to the undo log: each changes in its own
  // record, which the element's record of its fields would not restore.
  ChangeFieldUndoable(this, m_locked, on);
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oText* text = child->ToText())
      text->SetLocked(on);
  return true;
}

void oElement::ChangeName(const QString& name)
{
  if (name == m_name)
    return;
  // The old name is needed for the event and is gone once the change has run. The event is sent
  // after the change, so whoever handles it finds the element under its new name.
  const QString old = m_name;
  ModifyObjectUndoable(this, [this, name] { SetName(name); });
  cProjectEvent event(peElementRenamed);
  event.text1 = old;
  event.text2 = name;
  HandleEvent(event);
}

void oElement::ChangeValue(const QString& value)
{
  if (value == m_value)
    return;
  // Unlike the event for a renaming, this one carries the element's name and the new value; the
  // old value is not passed on.
  ChangeFieldUndoable(this, m_value, value);
  cProjectEvent event(peElementValueChanged);
  event.text1 = m_name;
  event.text2 = value;
  HandleEvent(event);
}

void oElement::ChangePopulate(bool on)
{
  ChangeFieldUndoable(this, m_populate, on);
}

// Takes the schematic of the element's own drawing if it has one and otherwise asks the partner
// drawing. The result is null if neither has one, and the callers here all allow for that.
oSchematic* oElement::FindPartnerSchematic() const
{
  oDrawing* drawing = GetOwnerDrawing();
  oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
  if (!schematic)
    if (oDrawing* partner = const_cast<oElement*>(this)->GetPartnerDrawing(nullptr))
      schematic = partner->GetSchematic();
  return schematic;
}

oPart* oElement::FindPartnerPart() const
{
  const oSchematic* schematic = FindPartnerSchematic();
  // The qualified call bypasses any override of FindPart. GetLibraryProperties instead uses the
  // form with a second argument, to reach parts inside module instances too.
  return schematic ? schematic->oSchematicBase::FindPart(m_name) : nullptr;
}

// A value can be changed if the partner part, where there is one, takes a user value and the name
// rule below also holds. Position and rotation depend on the lock, and kinds not listed are left
// to the parent, or refused without one.
bool oElement::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkValue:
    // A part whose device set takes no user value keeps the value its device gives.
    if (const oPart* part = FindPartnerPart())
      if (!part->IsUserValue())
        return false;
    [[fallthrough]];
  case pkName:
    // An element of a part inside a module instance is named by the schematic.
    if (const oSchematic* schematic = FindPartnerSchematic())
      return !schematic->IsHierarchicalPartName(m_name);
    return true;
  case pkRotation:
  case pkPosition:
    return !m_locked;
  case pkGroupRefs:
    return true;
  default:
    return Parent() ? Parent()->CanChangeProperty(kind) : false;
  }
}

// Applies the properties marked in the record while the lock override is raised. A failure is
// noted but does not stop the rest: after a refused name the placement, lock and groups are still
// applied, and PlaceFromRecord stands in front of the && so that it runs even when the result is
// already false.
bool oElement::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  cLockOverride override;
  bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkValue))
    ChangeValue(record.value);
  if (record.Take(pkPopulate))
    ChangePopulate(record.populate);
  if (record.Take(pkName)) {
    // The element's current name is let through explicitly, since the parent may refuse it as
    // taken by this very element.
    if (!Parent() || Parent()->AcceptsChild(this, record.name) || record.name == m_name) {
      ChangeName(record.name);
    } else {
      ShowError(TR("Element name '%1' already exists!").arg(record.name));
      result = false;
    }
  }
  // The copper at the contacts is dragged along; the raised lock override lets a locked element take part.
  result = PlaceFromRecord(record, m_rotation, m_x, m_y, true) && result;
  if (record.Take(pkLocked))
    SetLocked(record.locked);
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return result;
}

void oElement::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  record.x1 = m_x, record.y1 = m_y;
  record.name = m_name;
  record.value = m_value;
  record.rotation = m_rotation.word;
  record.locked = m_locked;
  record.populate = m_populate;
  // Filling a field is not enough: a reader of the record goes by the marks, so a property added
  // above needs its kind here as well.
  for (int kind : {pkPosition, pkX, pkY, pkName, pkValue, pkRotation, pkLocked, pkPopulate})
    record.Mark(kind);
  GetLibraryProperties(record, brief);
  // Groups are reported only when there are some, so an element without groups leaves this
  // property unmarked.
  if (IsGroupableType() && !GetGroupRefs().isEmpty()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
}

void oElement::GetLibraryProperties(PrimitiveAttributeValues& record, bool brief) const
{
  const QString edits = TR(" + Edits");
  const oLibrary* library = GetLibrary();
  if (m_package && !brief) {
    record.SetInfoText(pkPackageName, m_package->GetName());
    if (library)
      record.SetInfoText(pkLibraryName, library->GetName());
  }
  // The brief form keeps the package version: it tells whether an update is due.
  if (m_package) {
    // A version of 4 shows as "4", or as "4 + Edits" if the package has a URN and was modified
    // locally. A negative version adds no text.
    const int version = m_package->GetVersionNumber();
    if (version >= 0)
      record.SetInfoText(pkPackageVersion, QString::number(version) + (!m_package->GetUrn().isEmpty() &&
                                                                       m_package->IsLocallyModified() ? edits : QString()));
  }
  if (brief)
    return;
  if (m_package) {
    // The higher version of the two packages is shown: 7 for the package and 9 for the 3D package
    // give 9. Local changes in the library of either one add the edits mark.
    int libraryVersion = m_package->GetLibraryVersion();
    if (m_package3d)
      libraryVersion = std::max(libraryVersion, m_package3d->GetLibraryVersion());
    if (libraryVersion >= 0)
      record.SetInfoText(pkLibraryVersion,
                         QString::number(libraryVersion) +
                             (m_package->IsLibraryLocallyModified() ||
                                      (m_package3d && m_package3d->IsLibraryLocallyModified())
                                  ? edits
                                  : QString()));
    if (!m_package->GetUrn().isEmpty())
      record.SetInfoText(pkPackageUrn, m_package->GetUrn());
    if (library && !library->GetLibraryRef().GetUrn().isEmpty())
      record.SetInfoText(pkLibraryUrn, library->GetLibraryRef().GetUrn());
  }
  if (m_package3d) {
    record.SetInfoText(pkPackage3dName, m_package3d->GetName());
    record.SetInfoText(pkPackage3dUrn, m_package3d->GetUrn());
    const int version = GetUrnVersion(m_package3d->GetUrn());
    if (version >= 0)
      record.SetInfoText(pkPackage3dVersion, QString::number(version));
  }
  // The two texts exclude each other: an override naming another asset is reported as custom, one
  // naming the same asset as overridden, and no override reports nothing.
  if (UsesCustom3dPackage())
    record.SetInfoText(pkCustom3dPackage, m_override3dUrn);
  else if (!m_override3dUrn.isEmpty())
    record.SetInfoText(pkOverridden3dPackage, m_override3dUrn);
  if (m_package) {
    record.description = m_package->GetDescription();
    record.Mark(pkDescription);
  }
  // The part may also be one inside a module instance, named hierarchically.
  const oSchematic* schematic = FindPartnerSchematic();
  // From here on the record depends on the schematic part; without one, the module and device
  // texts stay unset.
  const oPart* part = schematic ? schematic->FindPart(m_name, true) : nullptr;
  if (!part)
    return;
  if (const oModule* module = part->GetModule()) {
    // The location is taken from the first placed instance of the part. If there is none, or it
    // does not lie on a sheet, the module's name stands in.
    const std::vector<oInstance*> placed = part->GetPlacedInstances();
    const oSheet* sheet = placed.empty() || !placed.front()->Parent() ? nullptr : placed.front()->Parent()->ToSheet();
    record.partnerPart = part->GetName();
    record.SetInfoText(pkModuleLocation,
                       sheet ? sheet->GetSheetID().ToString(QStringLiteral("%2:%1")) : module->GetName());
  }
  if (!part->IsUserValue())
    if (const oDevice* device = part->GetDevice())
      record.SetInfoText(pkDeviceName, device->GetFullName(part->GetTechnology(), false));
}

// The layer set serves here as a plain set of small numbers: the entries are property kinds, not
// layers, and the last one marks the end of the list.
cLayerSet oElement::GetSupportedProperties() const
{
  return cLayerSet{pkLocked, pkName, pkRotation, 51, pkValue, pkPackage, pkPackage3d, pkPopulate, pkTechnology,
                   pkPosition, 124, cLayerSet::BSEND};
}

cLayerSet oElement::GetContextCommands() const
{
  return cLayerSet{33, 46, 48, 58, 74, 83, 86, 87, 93, 123, 124, 127, 134, 149, 155, cLayerSet::BSEND};
}

// Gives for instance "Element: R1, 0805, passives, Value: 10k"; without a package both middle
// names are empty but their commas remain. The two names go into a single arg call, so a "%2"
// inside the package name is not taken for a placeholder.
QString oElement::GetInfoText()
{
  const oLibrary* library = GetLibrary();
  return TR("Element: ") + m_name +
         QStringLiteral(", %1, %2").arg(m_package ? m_package->GetName() : QString(),
                                         library ? library->GetName() : QString()) +
         TR(", Value: ") + m_value;
}

// The library is not stored but reached through the package, so an unbound element has none.
oLibrary* oElement::GetLibrary() const
{
  return m_package ? m_package->GetLibrary() : nullptr;
}

// ---- Children ----

void oElement::RemoveChild(oAny* child, bool keepEmptyOwner)
{
  // The caller's flag is replaced by true, so losing its last attribute does not cost the board
  // the element itself.
  oBounded::RemoveChild(child, true);
}

int oElement::GetDisplayLayer() const
{
  return m_rotation.IsMirrored() ? BottomOrigins : TopOrigins;
}

bool oElement::IsOnLayer(int layer) const
{
  // The library package is not mirrored, so for a mirrored element the layer has to be translated
  // first. If the mirror table maps 16 to 1, asking for 16 asks the package about 1. The mask
  // keeps the index inside the 256 entries.
  int asked = layer;
  if (m_rotation.IsMirrored())
    if (const cDrawingSettings* settings = GetDrawingSettings())
      asked = settings->GetLayerInfo().mirror[layer & 0xFF];
  // An element always counts as being on its origin layer and on 1 or 16, by its side, even if its
  // package has nothing there.
  if (layer == GetDisplayLayer() || layer == (m_rotation.IsMirrored() ? 16 : 1))
    return true;
  if (m_package && m_package->IsOnLayer(asked))
    return true;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->IsOnLayer(asked))
      return true;
  return false;
}

// Libraries and packages are compared by identity, not by content. The object must not be null.
bool oElement::ContainsObject(const oAny* object, bool direct) const
{
  if (object->ToLibrary())
    return GetLibrary() == object;
  if (object->ToPackage())
    return m_package == object;
  if (object->ToPackage3d())
    return m_package3d == object;
  if (object->ToLayer()) {
    // Only what the element really puts on the layer counts, not its side.
    const int layer = object->GetLayer();
    if (layer == GetDisplayLayer())
      return true;
    // The same translation as in IsOnLayer, needed because the package is asked in its unmirrored
    // form.
    int asked = layer;
    if (m_rotation.IsMirrored())
      if (const cDrawingSettings* settings = GetDrawingSettings())
        asked = settings->GetLayerInfo().mirror[layer & 0xFF];
    if (m_package && m_package->IsOnLayer(asked))
      return true;
    for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
      if (child->ContainsObject(object, true))
        return true;
    return false;
  }
  return false;
}

// Collects the contacts from the placed copy, so they lie in board coordinates. The pointers
// belong to that copy and end with it, for instance when another package is bound. An element
// without a placed package gives an empty list.
std::vector<oAny*> oElement::GetContacts() const
{
  std::vector<oAny*> contacts;
  if (m_placed)
    for (cObjectList* list : m_placed->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToContact())
          contacts.push_back(child);
  return contacts;
}

// Returns the first contact with exactly this name, in the order of the child lists, or null.
oContact* oElement::FindContact(const QString& name) const
{
  if (m_placed)
    for (cObjectList* list : m_placed->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (oContact* contact = child->ToContact())
          if (contact->GetName() == name)
            return contact;
  return nullptr;
}

void oElement::GetPlacedCenter(const oAny* contact, int32_t& x, int32_t& y) const
{
  // The placed package lies in board coordinates already.
  contact->GetCenter(x, y);
}

// Walks the signals of the board until a contact reference to this element turns up. The cost
// grows with the whole board, not with the element. Off a board the answer is false.
bool oElement::HasContactRefs() const
{
  oBoard* board = GetBoard();
  if (!board)
    return false;
  for (cObjectListIterator boardSignals(const_cast<cObjectList&>(board->GetSignals())); oAny* signal = boardSignals.Current();
       boardSignals.Next())
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oContactRef* reference = child->ToContactRef())
        if (reference->GetElement() == this)
          return true;
  return false;
}

// ---- Geometry, drawing, picking ----

cBox oElement::GetBoundingBox() const
{
  cBox box = oBounded::GetBoundingBox();
  if (m_placed)
    box.Unite(m_placed->GetBoundingBox());
  // The cross is entered at its largest size, not its actual one, because DrawOriginCross derives
  // the actual size from this very box. The cross thus always fits inside, and the box is at least
  // 650240 on each side.
  box.Unite(cBox(m_x - CrossMaximum, m_y - CrossMaximum, m_x + CrossMaximum, m_y + CrossMaximum));
  return box;
}

// Measures the placed package alone, without the element's attributes or its origin cross, and
// gives an empty box if nothing is placed.
cBox oElement::GetExtent() const
{
  if (!m_placed)
    return cBox();
  // Placeholder texts ask the current object for their values.
  cDrawingSettings* settings = GetDrawingSettings();
  oAny* previous = settings ? settings->currentObject : nullptr;
  if (settings)
    settings->currentObject = const_cast<oElement*>(this);
  // The current object must be this element during the call and is put back afterwards, so a
  // caller that has set its own finds it unchanged.
  const cBox box = m_placed->GetExtent();
  if (settings)
    settings->currentObject = previous;
  return box;
}

void oElement::Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation)
{
  cBox box = GetBoundingBox();
  // A locked element without a lock override does not take part in the transformation, so its box
  // is tested where it stands; the cross follows the same rule.
  if (!(m_locked && LockOverrideCount == 0) && !box.IsEmpty())
    box = box.Transformed(transformation);
  // Elements outside the visible box are skipped on screen only; other devices get all of them.
  if (device.IsScreenMode() && !box.Overlaps(device.visibleBox))
    return;
  // Lives until the end of the function, so the cross, the placed package and the attributes are
  // all drawn with the element as current object and with the reduced layers.
  UnpopulatedLayerGuard guard(this, const_cast<cDrawingSettings*>(settings), device.mode);
  DrawOriginCross(device, settings, transformation);
  if (m_placed)
    m_placed->Draw(device, settings, transformation);
  oMultiple::Draw(device, settings, transformation);
}

void oElement::DrawOriginCross(AnyPlotDevice& device, const cDrawingSettings* settings,
                               const cTransformation& transformation)
{
  const cDrawingSettings* own = GetDrawingSettings();
  if (!IsVisible(own ? own->GetLayerInfo().flags : nullptr))
    return;
  const int layer = GetDisplayLayer();
  // All three low bits must be set; a layer with just some of them shows no cross. The guard never
  // clears these bits for the origin layers, so an unpopulated element keeps its cross.
  if (settings && (settings->GetLayerInfo().flags[layer] & 0x07) != 0x07)
    return;
  int32_t x = m_x, y = m_y;
  if (!(m_locked && LockOverrideCount == 0))
    transformation.TransformPoint(x, y);
  // The box is never narrower than 650240, whose tenth of 65024 is raised to the minimum of 81280.
  // The maximum is reached once the smaller side is 3251200.
  const int32_t s = CrossHalfSize(GetBoundingBox());
  if (device.IsScreenMode() && !device.IsBoxVisible(x - s, y - s, x + s, y + s, 0))
    return;
  if (m_locked) {
    // A locked element shows a diagonal cross instead of an upright one. Two thirds per axis give
    // diagonals about as long as the upright arms: 81280 becomes 54186, and along the diagonal
    // that is about 76600.
    const int32_t t = 2 * s / 3;
    device.Line(x - t, y - t, x + t, y + t, 0, uint16_t(layer));
    device.Line(x - t, y + t, x + t, y - t, 0, uint16_t(layer));
  } else {
    device.Line(x - s, y, x + s, y, 0, uint16_t(layer));
    device.Line(x, y - s, x, y + s, 0, uint16_t(layer));
  }
}

// Draws a single object as it would look within the whole element, with the same hidden layers and
// the element as current object. For callers that draw one part of an element apart from the rest.
void oElement::DrawInPopulateState(AnyPlotDevice& device, const cDrawingSettings* settings, oAny* object,
                                   const cTransformation& transformation)
{
  UnpopulatedLayerGuard guard(this, const_cast<cDrawingSettings*>(settings), device.mode);
  object->Draw(device, settings, transformation);
}

bool oElement::Accept(cDecomposer& visitor, const cTransformation& transformation)
{
  // A visitor that declines the element gets neither its contents nor its cross; the return value
  // is true in either case.
  if (!visitor.Visit(this, transformation))
    return true;
  {
    // The flag tells the visitor whether the objects that follow belong to a populated element. It
    // goes back to true at the end of the block, where the guard also restores the layer flags
    // before the cross is considered.
    visitor.elementFlag = m_populate;
    UnpopulatedLayerGuard guard(this, GetDrawingSettings(), visitor.mode);
    if (m_placed)
      m_placed->Accept(visitor, transformation);
    oMultiple::Accept(visitor, transformation);
    visitor.elementFlag = true;
  }
  const cDrawingSettings* settings = GetDrawingSettings();
  const int layer = GetDisplayLayer();
  if (visitor.IgnoresGeneratedObjects() || (settings && (settings->GetLayerInfo().flags[layer] & 0x07) != 0x07))
    return true;
  // With divisor 3 the smallest box of 650240 already gives 216746, so the minimum never applies
  // here, and the maximum is reached at a side of 975360.
  const int32_t s = CrossHalfSize(GetBoundingBox(), 3);
  // The two wires exist only for these calls and are not inserted anywhere. A visitor must not
  // keep pointers to them after Visit returns.
  oWire horizontal(this), vertical(this);
  horizontal.Set(m_x - s, m_y, m_x + s, m_y, 0, layer, 0);
  vertical.Set(m_x, m_y - s, m_x, m_y + s, 0, layer, 0);
  visitor.Visit(&horizontal, transformation);
  visitor.Visit(&vertical, transformation);
  return true;
}

// Extends a selected element to everything a copy of it needs: its children and the full trees of
// both packages. The library itself gets the flag, but its other contents do not.
void oElement::SelectContents()
{
  if (!HasFlags(ofSelectionTest))
    return;
  // The library objects go along, or the copy could not bind the element again.
  const auto markTree = [](oAny* object, const auto& self) -> void {
    // The lambda gets itself as a second argument because it cannot call itself by name; this lets
    // it go down to any depth.
    object->SetFlags(ofContainsSelected);
    for (cObjectList* list : object->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        self(child, self);
  };
  if (m_package) {
    markTree(m_package, markTree);
    if (oLibrary* library = m_package->GetLibrary())
      library->SetFlags(ofContainsSelected);
  }
  if (m_package3d)
    markTree(m_package3d, markTree);
  SetFlags(ofContainsSelected);
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    child->SetFlags(ofContainsSelected);
}

void oElement::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  // The distance is measured from the origin, not from the nearest contact or line. It is computed
  // in floating point, where the squares of large coordinates do not overflow. The children are
  // then offered separately.
  if (picks.Accepts(this))
    picks.Add(this, int32_t(std::hypot(double(x) - m_x, double(y) - m_y)));
  oMultiple::CollectHits(x, y, picks);
}

uint32_t oElement::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                   const uint8_t* layerFlags, bool keep)
{
  // The origin alone decides: an element whose contacts lie inside the area but whose origin is
  // outside is not taken. Note the order of the bounds, both x values before both y values.
  return SelectByOrigin(m_x, m_y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

bool oElement::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                           uint8_t& outFlag)
{
  // The same rule as for moves: a locked element does not take part unless an override is in
  // force, and so does not mark the copper at its contacts either.
  if (m_locked && LockOverrideCount == 0)
    return false;
  // The element must be marked, or selected if the selection was asked for. One flagged as marked
  // inside is not gone through again.
  const bool go = HasFlags(ofMarked) || (selectedOnly && HasFlags(ofSelectionTest));
  if (!go || HasFlags(ofMarkedInside))
    return false;
  bool any = oAny::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  // The compound assignment always evaluates its right side, so the children are marked even if
  // the first call has already reported something.
  any |= oMultiple::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  const oBoard* board = GetBoard();
  if (!board)
    return any;
  // Only the signals holding the element's contacts, each once; what is marked in one
  // signal never reaches another, so their order does not matter.
  std::vector<oAny*> heldSignals;
  for (const oAny* reference : board->GetContactRefsOf(this))
    if (std::find(heldSignals.begin(), heldSignals.end(), reference->Parent()) == heldSignals.end())
      heldSignals.push_back(reference->Parent());
  for (oAny* entry : heldSignals)
    for (cObjectListIterator it(const_cast<cObjectList&>(entry->ToSignal()->GetChildren())); oAny* child = it.Current();
         it.Next()) {
      const oContactRef* reference = child->ToContactRef();
      // A signal also refers to contacts of other elements; those are left out here.
      const oContact* contact = reference && reference->GetElement() == this ? reference->GetContact() : nullptr;
      if (!contact)
        continue;
      // An SMD is reached on its own layer only, any other contact on all layers from 1 to 16.
      // Layers 18 and 19 are asked in both cases.
      cLayerSet at{18, 19, cLayerSet::BSEND};
      if (contact->ToSmd())
        at.Insert(contact->GetLayer());
      else
        at.InsertRange(1, 16);
      int32_t cx, cy;
      contact->GetCenter(cx, cy);
      // What lies at a contact follows the element, whether the group holds it or not:
      // the signal marks by the point.
      entry->MarkAtPoint(cx, cy, at, false, options, outFlag);
      // Wires attached to the contact are marked at each of their end points, on their own layer
      // and on 18 and 19, so the marking also reaches what meets them there. None of these marks
      // enters the return value, which speaks for the element and its children only.
      if (const oContainer* wires = contact->GetAttachedWires())
        for (const oAny* object : wires->GetItems())
          if (const oWire* wire = object->ToWire()) {
            cLayerSet ends{18, 19, wire->layer, cLayerSet::BSEND};
            for (const tPoint& point : wire->GetEndPoints())
              entry->MarkAtPoint(point.x, point.y, ends, false, options, outFlag);
          }
    }
  return any;
}

// ---- Attributes ----

QString oElement::GetAttributeValue(const QString& name, bool skipOwnAttributes) const
{
  // These two names always give the element's own fields; an attribute child of the same name
  // cannot replace them.
  if (name == QLatin1String("NAME"))
    return m_name;
  if (name == QLatin1String("VALUE"))
    return m_value;
  // An attribute with a null value does not count as a definition, and the search goes on to the
  // parent. An empty value that is not null does count and hides the parent's. The flag to skip
  // own attributes is not passed upwards.
  if (!skipOwnAttributes)
    for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
      if (const oAttribute* attribute = child->ToAttribute())
        if (attribute->GetName() == name && !attribute->GetOwnValue().isNull())
          return attribute->GetOwnValue();
  return Parent() ? Parent()->GetAttributeValue(name, false) : QString();
}

QString oElement::GetTextVariable(const QString& name, int* mode, bool option) const
{
  const QString value = GetAttributeValue(name, false);
  // Null means not found, so the parent is asked for the variable. The mode is written here only
  // if the element itself supplied the value.
  if (value.isNull())
    return Parent() ? Parent()->GetTextVariable(name, mode, option) : QString();
  if (mode)
    *mode = 0;
  return value;
}

oAttribute* oElement::FindAttribute(const QString& name, bool skipReserved) const
{
  return FindAttributeChild(this, name, skipReserved);
}

bool oElement::PackageHasPlaceholder(const QString& name) const
{
  return HasAttributePlaceholder(CollectAttributePlaceholders(m_package), name);
}

void oElement::AddAttributeFromText(const oText* placeholder, int display, const QString& name,
                                    const QString& value)
{
  // The placeholder comes from the library package and is in its coordinates, so it needs the
  // element's full placement. A text from the placed copy would be moved twice.
  cTransformation placement;
  GetTransformation(placement);
  oAttribute* attribute =
      MakeAttributeAtPlaceholder(placeholder, placement, m_rotation.IsMirrored(), this, display, name, value);
  Add(attribute);
  attribute->Redraw(IdentityTransformation, nullptr);
}

// Adds one attribute for each placeholder of this name, so a package showing the name twice gets
// two. Reserved names are refused here.
void oElement::AddPlaceholderAttributes(const QString& name, const QString& value)
{
  if (IsReservedAttributeName(name))
    return;
  for (const tAttributePlaceholder& placeholder : CollectAttributePlaceholders(m_package))
    if (placeholder.name == name)
      AddAttributeFromText(placeholder.text, placeholder.display, name, value);
}

void oElement::SetAttribute(const QString& name, const QString& value)
{
  // Every attribute of the name shows the same value: the hidden one and its copies at
  // the placeholders.
  bool found = false;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (oAttribute* attribute = child->ToAttribute())
      if (attribute->GetName() == name) {
        attribute->ChangeValue(value);
        found = true;
      }
  // If at least one attribute of the name exists, changing its value is all; nothing is added, not
  // even at placeholders that have no attribute yet.
  if (found)
    return;
  auto* attribute = new oAttribute();
  // The new attribute sits at the element's origin and is not displayed; it holds the value even
  // if the package has no placeholder for it. Visible copies, if any, are added at the
  // placeholders below.
  attribute->Set(m_x, m_y, HiddenAttributeSize, 8, 1, m_rotation, m_rotation.IsMirrored() ? BottomValues : TopValues,
                 adOff, name, value, 0);
  cUndoHandler* log = GetUndoHandler();
  log->AddMarker9(this);
  Redraw(IdentityTransformation, nullptr);
  Add(attribute);
  AddPlaceholderAttributes(name, value);
  Redraw(IdentityTransformation, nullptr);
  log->AddMarker8(this);
}

void oElement::CreateAttributesFromPart(oElement* element, const oPart* part, const oVariant* entry)
{
  const cDrawingSettings* settings = element->GetDrawingSettings();
  // Without drawing settings the fallback is the same size, ratio and font that SetAttribute uses
  // for its hidden attribute.
  const int size = settings ? settings->textSize.GetCurrent() : HiddenAttributeSize;
  const int ratio = settings ? settings->textRatio : 8;
  const int font = settings ? settings->textFont : 1;
  int32_t x = 0, y = 0;
  element->GetCenter(x, y);
  // The technology's and the part's own: the schematic's global attributes stay global.
  const QHash<QString, QString> attributes = part->GetAllAttributes(true, entry);
  QStringList names = attributes.keys();
  // A stable order, so that a board written twice reads the same.
  std::sort(names.begin(), names.end());
  for (const QString& name : names) {
    auto* attribute = new oAttribute(element);
    // All of these are added hidden at the element's centre, unrotated and on layer 27, without
    // regard to the element's side.
    attribute->Set(x, y, size, ratio, font, cRotation(), 27, adOff, name,
                   attributes.value(name), 0);
    element->Add(attribute);
  }
}

void oElement::RemoveReservedAttributes()
{
  RemoveReservedAttributeChildren(this);
}

// Lays out the attributes on the first insertion only. Loading sets the flag itself, and an
// assigned copy inherits it, so positions chosen by the user are not lost.
oAny* oElement::AfterInserted()
{
  if (!m_attributesApplied)
    RepositionAttributes();
  return this;
}

// Builds the attributes anew at the placeholders of the package. Attributes without a placeholder
// stay as they are, and those with one are replaced by new ones with the same value.
bool oElement::RepositionAttributes()
{
  RemoveReservedAttributes();
  // The attributes to be replaced are noted before any new one is added; searched for afterwards,
  // the new ones would carry the same names and be removed as well.
  std::vector<oAny*> replaced;
  for (cObjectListIterator it(ChildList()); oAny* child = it.Current(); it.Next())
    if (const oAttribute* attribute = child->ToAttribute())
      if (PackageHasPlaceholder(attribute->GetName()))
        replaced.push_back(child);
  const oBoard* board = GetBoard();
  const QHash<QString, QString> globals = board ? board->GetGlobalAttributes() : QHash<QString, QString>();
  for (const tAttributePlaceholder& placeholder : CollectAttributePlaceholders(m_package)) {
    const oAttribute* own = FindAttribute(placeholder.name, false);
    const bool global = globals.contains(placeholder.name);
    // An ordinary placeholder gets an attribute only if the element or the board defines the name.
    // Reserved names always get one.
    if (!IsReservedAttributeName(placeholder.name) && !own && !global)
      continue;
    // The element's own value wins over the board's global one: with an own "5%" and a global
    // "10%" the new attribute holds "5%". A reserved name with neither gets a null value.
    const QString value = own ? own->GetOwnValue() : global ? globals.value(placeholder.name) : QString();
    AddAttributeFromText(placeholder.text, placeholder.display, placeholder.name, value);
  }
  // Removed last, because the loop above still reads the values from the old attributes.
  for (oAny* child : replaced)
    RemoveChild(child, true);
  m_attributesApplied = true;
  return true;
}

// ---- XML ----

void oElement::WriteXml(cXmlWriter& writer) const
{
  if (XmlWriterSkipsObject(writer, this, true))
    return;
  writer << "<element" << XmlStringAttribute("name", m_name);
  // When package URNs are omitted, the library is written under an alias asked for by name and URN
  // together, since two libraries may share a name and differ by URN alone.
  if (const oLibrary* library = GetLibrary()) {
    const cLibraryRef reference(library->GetName(), library->GetLibraryRef().GetUrn());
    if (writer.Omits(xoPackageUrns))
      writer << XmlStringAttribute("library", writer.GetLibraryAlias(reference.GetName(), reference.GetUrn()));
    else
      writer << reference.WriteXmlAttributes(QStringLiteral("library"), false);
  }
  writer << XmlStringAttribute("package", m_package ? m_package->GetName() : QString());
  // Each optional feature is written only if the writer does not omit it, and then reported as
  // used. The two calls belong together for every such attribute.
  if (m_package3d && !writer.Omits(xoPackages3d)) {
    writer << XmlStringAttribute("package3d_urn", m_package3d->GetUrn());
    writer.SetUsed(xuPackages3d);
  }
  if (!m_override3dUrn.isEmpty() && !writer.Omits(xoPackages3d)) {
    writer << XmlStringAttribute("override_package3d_urn", m_override3dUrn);
    writer.SetUsed(xuPackages3d);
    writer.SetUsed(xuOverridden3dPackages);
  }
  // The element is always written as smashed, so that on reading the stored attributes are kept as
  // they are and not laid out anew from the package.
  writer << XmlStringAttribute("override_package_urn", m_overrideUrn, QStringLiteral(""))
         << XmlBoolAttribute("override_locally_modified", m_overrideLocallyModified, 0)
         << XmlStringAttribute("value", m_value) << m2s("x", m_x) << m2s("y", m_y)
         << XmlBoolAttribute("locked", m_locked, 0) << XmlBoolAttribute("populate", m_populate, 1)
         << XmlBoolAttribute("smashed", 1, -1) << XmlRotationAttribute("rot", m_rotation);
  if (HasGroupRefs() && !writer.Omits(xoPersistentGroups)) {
    writer << XmlGroupRefsAttribute("grouprefs", QStringLiteral(" "), this);
    writer.SetUsed(xuPersistentGroups);
  }
  std::vector<oAny*> attributes;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    attributes.push_back(child);
  if (attributes.empty()) {
    writer << "/>\n";
    return;
  }
  // Sorts a separate list, so the element's own child order is not changed by writing. The stable
  // sort keeps attributes of the same name in their existing order.
  std::stable_sort(attributes.begin(), attributes.end(),
                   [](const oAny* a, const oAny* b) { return a->GetName() < b->GetName(); });
  writer << ">\n";
  for (const oAny* attribute : attributes)
    attribute->WriteXml(writer);
  writer << "</element>\n";
}

// Reads one element tag with its children. The object is built apart from the board's lists and
// inserted once everything has been read; each error before that deletes it and leaves the board
// without it.
void ReadXmlElement(cXmlReadContext& reader, oAny* board)
{
  // The reader holds a single list of variant names, so it is emptied before this element's own
  // variants are read.
  reader.GetVariantNamesOfPart().clear();
  auto* element = new oElement(board);
  // Let go of before the children are read: a copy still held then makes the reader copy
  // its own attributes at each child.
  QXmlStreamAttributes attributes = reader.attributes();
  cLibraryRef reference;
  cLibraryRef::cTakenAttributes libraryAttributes;
  const bool hasLibrary =
      cLibraryRef::ReadXmlAttributes(reader, attributes, reference, QStringLiteral("library"), libraryAttributes);
  // The overrides wait until the package is bound, which would take them for a local edit.
  QString packageName, package3dUrn, override3dUrn, overrideUrn, groupRefs;
  bool smashed = false;
  QString value;
  for (int i = attributes.size() - 1; i >= 0 && !reader.hasError(); --i) {
    // Attributes that the library reference has already taken are passed over; otherwise they
    // would be reported as unknown.
    if (libraryAttributes.Contains(i))
      continue;
    const QString name = reader.XmlNameText(attributes.at(i).qualifiedName());
    AssignXmlRef(value, attributes.at(i).value());
    bool valid = true;
    bool on = false;
    if (IsXmlName(name, "name")) {
      QString text;
      valid = ParseXmlObjectName(value, text, ncmPlain);
      if (valid)
        element->SetName(text);
    } else if (IsXmlName(name, "package")) {
      valid = ParseXmlObjectName(value, packageName, ncmPlain);
    } else if (IsXmlName(name, "package3d_urn")) {
      package3dUrn = value;
    } else if (IsXmlName(name, "override_package3d_urn")) {
      override3dUrn = value;
    } else if (IsXmlName(name, "override_package_urn")) {
      overrideUrn = value;
    } else if (IsXmlName(name, "override_locally_modified") || IsXmlName(name, "populate") ||
               IsXmlName(name, "locked") || IsXmlName(name, "smashed")) {
      // The four flags share one parse, and the value is stored only if it was valid, so a bad one
      // leaves the field at its default.
      valid = ParseXmlBool(value, on);
      if (valid && IsXmlName(name, "populate"))
        element->m_populate = on;
      else if (valid && IsXmlName(name, "locked"))
        element->ApplyLocked(on);
      else if (valid && IsXmlName(name, "smashed"))
        smashed = on;
      else if (valid)
        element->m_overrideLocallyModified = on;
    } else if (IsXmlName(name, "value")) {
      element->m_value = KeptXmlText(value);
    } else if (IsXmlName(name, "x")) {
      valid = ParseXmlPosition(value, element->m_x);
    } else if (IsXmlName(name, "y")) {
      valid = ParseXmlPosition(value, element->m_y);
    } else if (IsXmlName(name, "rot")) {
      valid = ParseRotation(value, element->m_rotation);
    } else if (IsXmlName(name, "grouprefs")) {
      groupRefs = value;
    } else {
      reader.WarnXmlUnknownAttribute(name);
      continue;
    }
    if (!valid)
      reader.ReportXmlInvalidValue(name, value);
  }
  // The chain below reports the first problem only. Its last two conditions also do the lookups,
  // so the package is set only if every check has passed, and testing it alone is enough
  // afterwards. It also implies that the board is not null.
  oLibrary* library = nullptr;
  oPackage* package = nullptr;
  oBoard* owner = board ? board->ToBoard() : nullptr;
  if (!reader.hasError() && element->GetName().isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("name"));
  } else if (reader.hasError()) {
    // Reported already.
  } else if (reader.FindElement(element->GetName())) {
    reader.ReportXmlRedefinition(element->GetName());
  } else if (!hasLibrary) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("library"));
  } else if (packageName.isEmpty()) {
    reader.ReportXmlInvalidAttribute(QStringLiteral("package"));
  } else if (!(library = owner ? owner->FindLibrary(reference) : nullptr)) {
    reader.RaiseXmlError(TR("tag <%1> references undefined library '%2'")
                           .arg(reader.name().toString(), FormatLibraryId(reference)));
  } else if (!(package = library->FindPackage(packageName))) {
    reader.ReportXmlUndefinedReference(QStringLiteral("package"), packageName);
  }
  attributes = QXmlStreamAttributes();
  if (!package) {
    delete element;
    return;
  }
  // Position and rotation are known by now, which the placed copy needs. The children are read
  // later, so attributes are added to an element that already has its package.
  element->ApplyPackage(package);
  while (!reader.hasError() && reader.ReadNextXmlChild()) {
    if (!reader.isStartElement())
      continue;
    if (IsXmlName(reader.name(), "attribute"))
      ReadXmlAttribute(reader, element);
    else if (IsXmlName(reader.name(), "variant"))
      ReadXmlVariant(reader, element);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  if (reader.hasError()) {
    delete element;
    return;
  }
  // Stored before the 3D package is applied, so that ApplyPackage3d can still drop an override the
  // package has caught up with.
  element->m_override3dUrn = override3dUrn;
  element->m_overrideUrn = overrideUrn;
  if (!package3dUrn.isEmpty()) {
    // A 3D package that is not found costs only a warning and leaves the element without one,
    // whereas a missing package above ends the reading of the element.
    if (oPackage3d* package3d = library->FindPackage3dByUrn(package3dUrn, true))
      element->ApplyPackage3d(package3d);
    else
      reader.AddXmlWarning(TR("attribute '%1' references undefined object '%2' in tag <%3>")
                             .arg(QStringLiteral("package3d_urn"), package3dUrn, QStringLiteral("element")));
  }
  element->SetGroupRefsFromNamesAfterLoad(groupRefs);
  // From here on the board owns the element, so no path below may delete it.
  board->Insert(element);
  // Only a smashed element's attributes are stored in the file. The placeholder texts of a
  // placed package show nothing themselves (the element's attributes show its name and
  // value), so an element not marked smashed, in a file of any version, gets its
  // attributes built at its package's placeholders, or they would show nowhere.
  if (!smashed)
    element->RepositionAttributes();
  // Set for smashed elements too, so that a later AfterInserted does not replace the attributes
  // just read.
  element->m_attributesApplied = true;
  // Gathered after the last step that could rebuild the placed package, so the pointers belong to
  // the copy the element really keeps.
  std::vector<oAny*> contacts;
  contacts.reserve(16);
  if (element->m_placed)
    for (cObjectList* list : element->m_placed->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->ToContact())
          contacts.push_back(child);
  // The counter is stored together with the contacts; as long as it has not risen, the reader can
  // use the list without searching the placed package again.
  reader.AddElement(element->GetName(), element, contacts, oElement::GetPlacedPackageReplacements());
}
