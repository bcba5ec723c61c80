// Editing a gate instance: its properties, the paint roller, picking, selection,
// marking for a drag, moving and turning, and its attribute children.
#include "model/o_instan.h"

#include "UI/Inspector/PropertySet.h"
#include "commands/undo.h"
#include "geometry/geomutils.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_attribute.h"
#include "model/o_device.h"
#include "model/o_gate.h"
#include "model/o_label.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_smd.h"
#include "model/o_symbol.h"
#include "model/picklist.h"
#include "model/properties.h"
#include "settings.h"
#include "urns.h"

#include <cmath>

namespace InstanceEditDetail {

// Several gates of the device set are placed without being asked for.
bool HasSeveralGates(const oDeviceSet* set)
{
  // Each comparison adds 0 or 1, so levels Always, Request, Next count as 2 and give true, while
  // Always, Request give 1 and false. A null set leaves the count at 0.
  int gates = 0;
  if (set)
    for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* gate = it.Current(); it.Next())
      gates += gate->ToGate()->GetAddLevel() != addRequest;
  return gates >= 2;
}

// Points the settings at the instance while its attributes are asked.
class cCurrentObject
{
public:
  // Remembers the object that was current before, so that nested guards put it back in reverse
  // order. With null settings the guard does nothing at either end.
  explicit cCurrentObject(oAny* object) : m_settings(object->GetDrawingSettings())
  {
    if (m_settings) {
      m_saved = m_settings->currentObject;
      m_settings->currentObject = object;
    }
  }
  ~cCurrentObject()
  {
    if (m_settings)
      m_settings->currentObject = m_saved;
  }
  // A copy would write the saved object back a second time, at a moment when another object may be
  // current.
  cCurrentObject(const cCurrentObject&) = delete;
  cCurrentObject& operator=(const cCurrentObject&) = delete;

private:
  cDrawingSettings* m_settings;
  oAny* m_saved = nullptr;
};

// A device without package whose gates carry pins: a supply symbol, whose name is the
// name of its net.
bool HasPinsWithoutPackage(const oDevice* device)
{
  // A null device, a device without a set and a device with a package all answer false, so the
  // symbols are searched just for the package-less case.
  const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
  if (!set || device->GetPackage())
    return false;
  for (cObjectListIterator it(const_cast<cObjectList&>(set->GetGates())); oAny* gate = it.Current(); it.Next()) {
    oSymbol* symbol = gate->ToGate()->GetSymbol();
    if (!symbol)
      continue;
    // One pin in one gate is enough; gates without a symbol were passed over above.
    for (cObjectList* list : symbol->GetChildLists())
      for (cObjectListIterator children(*list); oAny* child = children.Current(); children.Next())
        if (child->ToPin())
          return true;
  }
  return false;
}

} // namespace InstanceEditDetail

using namespace InstanceEditDetail;

void oInstance::AddAttribute(oAttribute* attribute)
{
  // The part receives the value before the text of the child is cleared below. From then on the
  // part carries the value and the child is kept without a text of its own.
  if (m_part)
    m_part->SetAttribute(attribute->GetName(), attribute->GetOwnValue(), QString());
  attribute->SetText(QString());
  Add(attribute);
}

oLibrary* oInstance::GetLibrary() const
{
  return m_part ? m_part->GetLibrary() : nullptr;
}

// Returns the first simulation label among the children, or null when there is none;
// RemoveTransientLabels uses that null to end its loop.
oLabel* oInstance::FindTransientLabel() const
{
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (oLabel* label = child->ToLabel())
      if (label->IsSimulationLabel())
        return label;
  return nullptr;
}

// Simulation results are no part of the design: they go without undo.
void oInstance::RemoveTransientLabels()
{
  // The search starts afresh after each deletion, so no iterator is left standing on a deleted
  // child.
  while (oLabel* label = FindTransientLabel()) {
    // Redrawn while it is still a child, then taken out of the list, and deleted last, so the list
    // does not keep a pointer to freed memory.
    label->Redraw(IdentityTransformation, nullptr);
    Take(label);
    delete label;
  }
  // Sent once after the loop, also when no label was found.
  NotifyChanged(nullptr);
}

// ---- properties ----

bool oInstance::CanChangeProperty(int kind) const
{
  switch (kind) {
  case pkName: {
    // The name is locked for supply symbols, since changing it would mean another net. An instance
    // without a part passes a null device and gets true.
    return !HasPinsWithoutPackage(m_part ? m_part->GetDevice() : nullptr);
  }
  case pkValue: {
    // The value is open to the user just where the device set says so; without a part or set the
    // answer is no.
    const oDeviceSet* set = m_part ? m_part->GetDeviceSet() : nullptr;
    return set && set->GetUserValue();
  }
  case pkRotation:
  case pkPosition:
  case pkGroupRefs:
    return true;
  default:
    // Kinds the instance does not decide itself are the parent's matter, and without a parent they
    // cannot be changed.
    return Parent() && Parent()->CanChangeProperty(kind);
  }
}

oAny* oInstance::GetPropertyOwner(int kind, bool strict)
{
  // The part comes first for the properties it supports, so a change there applies to the part and
  // not to this one gate; the rest goes the usual way through the base class.
  if (m_part && m_part->GetSupportedProperties().Contains(kind))
    return m_part;
  return oAny::GetPropertyOwner(kind, strict);
}

void oInstance::GetProperties(PrimitiveAttributeValues& record, bool brief) const
{
  // The parent fills the record first, so that values written below win where both set the same
  // field.
  if (Parent())
    Parent()->GetProperties(record, brief);
  const oDeviceSet* set = m_part ? m_part->GetDeviceSet() : nullptr;
  // Swap and add level mean something only between gates, so they are left unmarked when fewer
  // than two gates are placed without being asked for.
  if (m_gate && HasSeveralGates(set)) {
    record.swapLevel = m_gate->GetSwapLevel();
    record.addLevel = m_gate->GetAddLevel();
    record.Mark(pkSwapLevel);
    record.Mark(pkAddLevel);
  }
  if (m_part) {
    record.name = m_part->GetName();
    record.Mark(pkName);
    const oDevice* device = m_part->GetDevice();
    const QString value = m_part->GetValue();
    // Without user value, a value equal to the full device name in the part's technology tells
    // nothing new and is not marked. It is reported when the user may set it, when there is no
    // device, or when it differs from that name.
    if ((set && set->GetUserValue()) || !device || value != device->GetFullName(m_part->GetTechnology(), false)) {
      record.value = value;
      record.Mark(pkValue);
    }
  }
  record.rotation = m_rotation.word;
  record.Mark(pkRotation);
  record.x1 = m_x, record.y1 = m_y;
  for (int kind : {pkX, pkY, pkPosition})
    record.Mark(kind);
  if (IsGroupableType() && HasGroupRefs()) {
    record.groups = GetGroupRefNames();
    record.Mark(pkGroupRefs);
  }
  // A brief record stops before the library lookups.
  if (!brief)
    GetLibraryProperties(record);
}

void oInstance::GetLibraryProperties(PrimitiveAttributeValues& record) const
{
  const oDevice* device = m_part ? m_part->GetDevice() : nullptr;
  const oDeviceSet* set = device ? device->GetDeviceSet() : nullptr;
  // Past this point the part, the device and the set are known to exist, which is why they are
  // used below without further tests.
  if (!set)
    return;
  // Number 3 with edits reads "3 + Edits", without them just "3".
  const auto version = [](int number, bool edits) {
    return QString::number(number) + (edits ? QStringLiteral(" + Edits") : QString());
  };
  // An asset's URN and version, the edits mark only on an asset from the library service.
  const auto asset = [&](const oLibraryAsset* item, int urnKind, int versionKind) {
    if (!item->GetUrn().isEmpty())
      record.SetInfoText(urnKind, item->GetUrn());
    // A version of -1 means that there is none, and its row is then left out.
    if (item->GetVersionNumber() != -1)
      record.SetInfoText(versionKind,
                            version(item->GetVersionNumber(), !item->GetUrn().isEmpty() && item->IsLocallyModified()));
  };
  // The set name is added in brackets when it differs: device R0805 of set R reads "R0805 (R)",
  // while a device named like its set appears once.
  QString deviceName = device->GetFullName(m_part->GetTechnology(), false);
  if (deviceName != set->GetName())
    deviceName += QStringLiteral(" (%1)").arg(set->GetName());
  record.SetInfoText(pkDeviceName, deviceName);
  asset(set, pkDeviceSetUrn, pkDeviceSetVersion);
  if (m_gate) {
    const oSymbol* symbol = m_gate->GetSymbol();
    record.SetInfoText(pkGateName, QStringLiteral("%1 (%2)").arg(m_gate->GetName(), symbol ? symbol->GetName() : QString()));
  }
  if (const oLibrary* library = set->GetLibrary()) {
    record.SetInfoText(pkLibraryName, library->GetName());
    if (!library->GetLibraryRef().GetUrn().isEmpty())
      record.SetInfoText(pkLibraryUrn, library->GetLibraryRef().GetUrn());
  }
  if (set->GetLibraryVersion() != -1)
    record.SetInfoText(pkLibraryVersion, version(set->GetLibraryVersion(), set->IsLibraryLocallyModified()));
  if (const oPackage* package = device->GetPackage()) {
    record.SetInfoText(pkPackageName, package->GetName());
    asset(package, pkPackageUrn, pkPackageVersion);
  }
  if (const oPackage3d* package = m_part->GetPackage3d()) {
    record.SetInfoText(pkPackage3dName, package->GetName());
    record.SetInfoText(pkPackage3dUrn, package->GetUrn());
    if (GetUrnVersion(package->GetUrn()) != -1)
      record.SetInfoText(pkPackage3dVersion, QString::number(GetUrnVersion(package->GetUrn())));
  }
  // Without an override URN neither row below is set. An override with a different asset id than
  // the 3D package in use fills pkCustom3dPackage, one with the same id fills
  // pkOverridden3dPackage.
  const QString own = m_part->GetOverridePackage3dUrn();
  const QString chosen = m_part->GetPackage3d() ? m_part->GetPackage3d()->GetUrn() : QString();
  // Overridden: the part names another 3D package than the one it has.
  if (!own.isEmpty() && SplitAssetIdFromUrn(own) != SplitAssetIdFromUrn(chosen))
    record.SetInfoText(pkCustom3dPackage, own);
  else if (!own.isEmpty())
    record.SetInfoText(pkOverridden3dPackage, own);
  record.description = device->GetDescription();
  record.Mark(pkDescription);
}

cLayerSet oInstance::GetSupportedProperties() const
{
  // cLayerSet serves here as a set of property kinds, with BSEND ending the list.
  static const cLayerSet kinds{pkRotation, pkMirror, pkPosition, cLayerSet::BSEND};
  return kinds;
}

bool oInstance::ApplyPaintRoller(PrimitiveAttributeValues& record)
{
  // A failure of the parent is kept in the result but does not stop the instance's own changes.
  bool result = Parent() ? Parent()->ApplyPaintRoller(record) : true;
  if (record.Take(pkValue) && m_part)
    m_part->ChangeValue(record.value);
  // A name equal to the present one skips both the conflict check and the change.
  if (record.Take(pkName) && m_part && record.name != m_part->GetName()) {
    const oSchematicBase* owner = m_part->Parent() ? m_part->Parent()->ToSchematicBase() : nullptr;
    cNameConflict conflict;
    // A part that has no schematic base above it has nobody to check against, so its name is
    // changed directly.
    if (!owner || owner->CheckProvisionalName(m_part, record.name, &conflict)) {
      m_part->ChangeName(record.name);
    } else {
      if (conflict.instance)
        ShowError(TR("Name '%1' leads to a name conflict with '%2' due to module instance '%3'!")
                    .arg(record.name, conflict.name, conflict.instance->GetName()));
      else
        ShowError(TR("Name '%1' already exists!").arg(record.name));
      // A refused name makes the whole call return false, yet placement still happens:
      // PlaceFromRecord stands to the left of && and therefore runs whatever the result is so far.
      result = false;
    }
  }
  // Placed with what it drags along: the net wire ends at its pins follow.
  result = PlaceFromRecord(record, m_rotation, m_x, m_y, true) && result;
  if (record.Take(pkGroupRefs))
    ChangeGroupRefs(record.groups);
  return result;
}

// ---- children ----

void oInstance::RemoveChild(oAny* child, bool keepEmptyOwner)
{
  // The caller's keepEmptyOwner is ignored and true passed on, so an instance that loses its last
  // attribute is not treated as an empty owner to be removed.
  oAny::RemoveChild(child, true);
}

int oInstance::DeleteChild(oAny* child, int single, bool wholePart)
{
  // Only attributes of an instance with a part take the route below; everything else is deleted
  // the way the base class does it.
  if (!child->ToAttribute() || !m_part)
    return oAny::DeleteChild(child, single, wholePart);
  cUndoHandler* log = GetUndoHandler();
  m_part->Redraw(IdentityTransformation, nullptr);
  // The two markers bracket the removal, one before and one after, and both name the part. Keep
  // the removal between them. Without an undo handler the attribute is removed all the same.
  if (log)
    log->AddMarker9(m_part);
  // Must come before the removal, while the attribute still has its place under the instance.
  child->RedrawBeforeChange(IdentityTransformation, nullptr);
  RemoveChild(child, true);
  if (log)
    log->AddMarker8(m_part);
  m_part->Redraw(IdentityTransformation, nullptr);
  return 1;
}

// ---- picking, selection, marking ----

bool oInstance::IsOnLayer(int layer) const
{
  // Symbol children are stored unmirrored, so for a mirrored instance the question is turned
  // round: the counterpart of the asked layer is looked up among them.
  const int asked = m_rotation.IsMirrored() ? GetMirroredLayer(this, layer) : layer;
  if (oSymbol* symbol = m_gate ? m_gate->GetSymbol() : nullptr)
    for (cObjectList* list : symbol->GetChildLists())
      for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
        if (child->IsOnLayer(asked))
          return true;
  for (cObjectListIterator it(const_cast<cObjectList&>(GetChildren())); oAny* child = it.Current(); it.Next())
    if (child->IsOnLayer(asked))
      return true;
  return false;
}

oAny* oInstance::AfterInserted()
{
  EnsureSmashed();
  return this;
}

void oInstance::SelectContents()
{
  // Does nothing unless the instance itself carries the selection flag.
  if (!HasFlags(ofSelectionTest))
    return;
  // The copy reads the instance back only with its part, device set and symbol.
  if (m_part)
    m_part->MarkReferencedObjects();
  SetFlagsRecursive(ofContainsSelected, true);
}

void oInstance::CollectHits(int32_t x, int32_t y, cPickList& picks)
{
  // The differences are taken in double, so that subtracting far apart coordinates does not
  // overflow 32 bits. An offset of 300 by 400 gives a distance of 500 before scaling.
  if (picks.Accepts(this))
    picks.Add(this, ScalePickDistance(int32_t(std::hypot(double(x) - m_x, double(y) - m_y))));
  // Set before the children are asked, because attributes are evaluated against the current
  // object; the old one returns when the function ends.
  cCurrentObject context(this);
  oMultiple::CollectHits(x, y, picks);
}

uint32_t oInstance::SelectInPolygon(int32_t x1, int32_t x2, int32_t y1, int32_t y2, const cContour* polygon,
                                    const uint8_t* layerFlags, bool keep)
{
  cCurrentObject context(this);
  return SelectByOrigin(m_x, m_y, x1, x2, y1, y2, polygon, layerFlags, keep);
}

bool oInstance::MarkAtPoint(int32_t x, int32_t y, const cLayerSet& layers, bool selectedOnly, int options,
                            uint8_t& outFlag)
{
  // Takes part when marked, or when selected and the caller asks for selected objects. An instance
  // already marked inside returns at once, so coming back here through a segment does not start
  // over.
  const bool go = HasFlags(ofMarked) || (selectedOnly && HasFlags(ofSelectionTest));
  if (!go || HasFlags(ofMarkedInside))
    return false;
  bool any = oAny::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  // Written with |= rather than ||, so the children are marked even when the instance itself
  // already answered true.
  any |= oMultiple::MarkAtPoint(x, y, layers, selectedOnly, options, outFlag);
  // Net segments are looked up on the sheet, so an instance with another parent is finished here.
  const oSheet* sheet = Parent() ? Parent()->ToSheet() : nullptr;
  if (!sheet)
    return any;
  const cLayerSet nets(91);
  for (oPin* pin : GetPins()) {
    oSegment* segment = sheet->FindSegmentOfPinRef(this, pin);
    if (!segment)
      continue;
    int32_t px = 0, py = 0;
    cRotation rotation;
    // Gives the pin's point on the sheet with the instance's own placement applied; the wire ends
    // are looked for at this point.
    oSheet::GetPinPlacement(pin, this, px, py, rotation);
    uint8_t unused = 0;
    // Passes selectedOnly as false so that unselected wires at the pin follow too. The segment's
    // flag goes to a throwaway and its result is not added to the return value.
    segment->MarkAtPoint(px, py, nets, false, options, unused);
  }
  return any;
}

// ---- moving and turning ----

bool oInstance::Transform(const cTransformation* transformation)
{
  if (!transformation)
    return true;
  // Move changes the transformation it is called on, hence the copy. Afterwards its offset is the
  // new origin: a plain shift by 100 in x takes an instance from (10, 20) to (110, 20).
  cTransformation moved = *transformation;
  cRotation rotation = m_rotation;
  moved.Move(rotation, m_x, m_y);
  m_x = moved.offsetX;
  m_y = moved.offsetY;
  m_rotation = rotation;
  return true;
}

void oInstance::TransformUndoable(const cTransformation& transformation, bool keep)
{
  // The transformation is captured by value, so the change does not depend on the caller's
  // reference.
  ModifyObjectUndoable(this, [this, transformation] {
    transformation.TransformPoint(m_x, m_y, m_x, m_y);
    cTransformation combined = transformation;
    cRotation rotation = m_rotation;
    // The origin was already moved above, so Move is called at (0, 0) for the rotation alone and
    // its offset is not used.
    combined.Move(rotation, 0, 0);
    m_rotation = rotation;
  });
}
