/*
 * Reads one object's properties into the page's record, works out which of them may change, and
 * writes an edit back through ApplyPaintRoller. The property groups come from climbing the owner
 * chain, from the object up to its drawing. Wires of a bus take a path of their own: their name
 * sits in an embedded editor that is committed and refreshed apart from the property record.
 */
#include "UI/Inspector/singleanypropertiesinspector.h"

#include "commands/d_busdialog.h"
#include "commands/d_editgroup.h"
#include "dialogs/u_dialog.h"
#include "kelvoassert.h"
#include "model/o_any.h"
#include "model/o_basegroup.h"
#include "model/o_board.h"
#include "model/o_boardgroup.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_segmen.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_wire.h"
#include "model/objecttypes.h"
#include "model/properties.h"
#include "settings.h"

#include <QLineEdit>
#include <QSignalBlocker>

cSingleAnyPropertiesInspector::cSingleAnyPropertiesInspector(QWidget* parent, oAny* object,
                                                             const cInspectorViewState& state, bool dialogMode)
    : cAnyPropertiesInspector(parent, state, dialogMode), object(object)
{
  KELVO_ASSERT(object);
  // These calls belong here and not in the base constructor: there, virtual calls would not reach
  // this class yet and the object would still be unset.
  ObserveDrawing(GetDrawing());
  Reload(true);
  Rebuild();
}

bool cSingleAnyPropertiesInspector::GetBusWire(oWire*& wire, oSegment*& segment) const
{
  // The wire is set even when the result is false, so callers may use wire and segment only after
  // true.
  wire = object ? object->ToWire() : nullptr;
  if (!wire || !wire->IsBusWire() || !busNameEditor)
    return false;
  segment = wire->Parent()->ToSegment();
  return segment != nullptr;
}

void cSingleAnyPropertiesInspector::CommitPendingEdits()
{
  oWire* wire = nullptr;
  oSegment* segment = nullptr;
  if (!GetBusWire(wire, segment))
    return;
  bool applied = false;
  {
    // Keeps the editor's own signals quiet while it applies the name. The block ends with these
    // braces; RefreshNameEditor sets its own.
    const QSignalBlocker quiet(busNameEditor);
    applied = busNameEditor->ApplyToSelectedBus(wire, segment);
  }
  // When the name was not applied, the editor goes back to the name the bus has now.
  if (!applied)
    RefreshNameEditor();
}

void cSingleAnyPropertiesInspector::RefreshNameEditor()
{
  oWire* wire = nullptr;
  oSegment* segment = nullptr;
  if (!GetBusWire(wire, segment))
    return;
  // The name shown is that of the segment's owner, not of the wire or the segment.
  const QString name = segment->Parent()->GetName();
  const QSignalBlocker quiet(busNameEditor);
  busNameEditor->Form().line_name->setText(name);
  busNameEditor->SetSpecification(name);
  busNameEditor->RefreshLists(true);
}

oDrawing* cSingleAnyPropertiesInspector::GetDrawing() const
{
  return object ? object->GetOwnerDrawing() : nullptr;
}

bool cSingleAnyPropertiesInspector::AllowsFreeAngles() const
{
  return IsInBoard() || LiesInPackage(object);
}

bool cSingleAnyPropertiesInspector::IsInBoard() const
{
  return object && object->GetBoard();
}

void cSingleAnyPropertiesInspector::AdjustShownKinds(cLayerSet& kinds)
{
  if (object && (object->ToAttribute() || object->ToLabel()))
    kinds.Remove(pkLineDistance);
}

cLayerSet cSingleAnyPropertiesInspector::GetAllowedLayers() const
{
  return object ? object->GetAllowedLayers() : cLayerSet();
}

int cSingleAnyPropertiesInspector::GetObjectType() const
{
  return object ? object->GetTypeId() : int(otNone);
}

int cSingleAnyPropertiesInspector::GetOwnerType() const
{
  const oAny* owner = object ? object->Parent() : nullptr;
  return owner ? owner->GetTypeId() : int(otNone);
}

bool cSingleAnyPropertiesInspector::HasNoCurrentVariant() const
{
  const cDrawingSettings* settings = object ? object->GetDrawingSettings() : nullptr;
  // A missing object or missing settings count as having no current variant.
  return !settings || settings->currentVariant.isEmpty();
}

void cSingleAnyPropertiesInspector::CollectProperties(PrimitiveAttributeValues& record)
{
  if (!object)
    return;
  // What the user changed so far stays marked; the values are the object's.
  const cLayerSet changed = record.toChange;
  record = PrimitiveAttributeValues();
  object->GetProperties(record, false);
  record.toChange = changed;
  // Has to follow GetProperties, which fills the present kinds this is worked out from. The
  // read-only kinds come out last, so they are shown but cannot be edited.
  record.changeable = GetChangeableProperties(object, record.present);
  record.changeable.RemoveAll(ReadOnlyPropertyKinds);
}

cLayerSet cSingleAnyPropertiesInspector::GetCommandCodes() const
{
  return object ? GetContextCommandSet(object) : cLayerSet();
}

bool cSingleAnyPropertiesInspector::ApplyProperty(int kind)
{
  if (!object)
    return false;
  PrimitiveAttributeValues record = MakeApplySet(object, kind);
  // The object may consume the record while it applies it.
  const PrimitiveAttributeValues applied = record;
  const bool ok = object->ApplyPaintRoller(record);
  // Runs after a refusal too, which is why the result is held in ok and returned only afterwards.
  AfterApply(applied);
  return ok;
}

QList<cPropertyGroup> cSingleAnyPropertiesInspector::GetPropertyGroups()
{
  QList<cPropertyGroup> groups;
  // Ends at the drawing or when no owner is left. A level's group is appended before the drawing
  // is tested for, so the drawing still gets its own.
  for (oAny* level = object; level;) {
    // An instance without a part keeps the name of its own type.
    int type = level->GetTypeId();
    if (oInstance* instance = level->ToInstance())
      if (const oPart* part = instance->GetPart())
        type = part->GetTypeId();
    groups.append({GetInspectorKinds(level, properties), GetObjectTypeName(type), level});
    // The drawing is the last: what holds it (an editor's project) is not the object's.
    if (level->ToDrawing())
      break;
    // A module instance stands for its module, not for the sheet it is placed on.
    level = OwnerLevelOf(level);
  }
  return groups;
}

bool cSingleAnyPropertiesInspector::AddToGroup(const QString& groupName)
{
  // A null object has no drawing, so this return also covers the uses of the object below.
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  oBaseGroup* group = nullptr;
  if (const oSchematicBase* schematic = object->GetSchematicBase()) {
    oAny* found = schematic->FindGroup(groupName);
    group = found ? found->ToBaseGroup() : nullptr;
  } else if (const oBoard* board = object->GetBoard()) {
    group = board->FindGroup(groupName);
  }
  // Also reached with null when the object lies in neither a schematic nor a board. Leaving before
  // BeginUndoStep means that no empty step is opened.
  if (!group)
    return false;
  // The step is closed whether or not the object was added. A return placed between the two calls
  // would leave it open.
  drawing->BeginUndoStep(QStringLiteral("Edit Group"));
  const bool added = AddObjectsToGroup({object}, group);
  drawing->EndUndoStep();
  return added;
}

QList<oAny*> cSingleAnyPropertiesInspector::GetObjects() const
{
  // Without an object the page has nothing to work on rather than a null to trip over.
  return object ? QList<oAny*>{object} : QList<oAny*>();
}

void cSingleAnyPropertiesInspector::OverwritesDeviceNameSlot(bool on)
{
  if (!valueEditor)
    return;
  if (!on && object) {
    oPart* part = nullptr;
    oElement* element = nullptr;
    // Starts at the object itself and stops at the nearest element, so an object inside an element
    // finds that element.
    for (oAny* level = object; level && !element; level = level->Parent())
      element = level->ToElement();
    // An element leads to the device through its partner part; only without an element is the
    // object tried as an instance. When no part with a device is found, the text stays as it is
    // and the row is still locked below.
    if (element)
      part = element->FindPartnerPart();
    else if (oInstance* instance = object->ToInstance())
      part = instance->GetPart();
    if (part && part->GetDevice())
      valueEditor->setText(part->GetDevice()->GetFullName(part->GetTechnology(), false));
  }
  valueEditor->setEnabled(on);
}
