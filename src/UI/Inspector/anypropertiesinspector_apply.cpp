// The write path of the inspector: every edit reaches the inspected drawing as exactly
// one undo step, and the page catches up afterwards.
#include "UI/Inspector/anypropertiesinspector.h"

#include "commands/undo.h"
#include "dialogs/u_dialog.h"
#include "geometry/nametable.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "model/namecheck.h"
#include "model/o_any.h"
#include "model/o_attribute.h"
#include "model/o_basegroup.h"
#include "model/o_boardgroup.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_schematicgroup.h"
#include "model/o_wire.h"
#include "model/properties.h"
#include "settings.h"

#include <QLayout>

#include <vector>

namespace InspectorApplyDetail {

// The attribute methods call this on both sides of a change, so an object is redrawn for its look
// before and after. Null is passed over.
void Repaint(oAny* object)
{
  if (object)
    object->Redraw(IdentityTransformation, nullptr);
}

} // namespace InspectorApplyDetail

using namespace InspectorApplyDetail;

// The result belongs to the matching EndOwnChange: true says that updates were suspended and have
// to be resumed, false that nothing was called.
bool cAnyPropertiesInspector::BeginOwnChange()
{
  const bool hooks = suspendUpdates && resumeUpdates;
  if (!KELVO_ASSERT(hooks))
    return false;
  suspendUpdates();
  return true;
}

void cAnyPropertiesInspector::EndOwnChange(bool suspended)
{
  // The callable is tested again because the owner may set another one while the change runs, and
  // calling an empty std::function throws.
  if (suspended && resumeUpdates)
    resumeUpdates();
}

// Expects the typed value in the record already. The suspension encloses the whole undo step, so
// the owner's updates resume only after the step is closed and the read-only states are set.
void cAnyPropertiesInspector::ChangeProperty(int kind)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  // The name is checked as Apply checks it: the design file's reader takes no other.
  if (kind == pkName && nameNeedsCheck && !IsValidObjectName(properties.name, TR("name"), nullptr, nameCheckMode)) {
    // A rejected name opens no undo step. Collecting again drops the typed name from the record,
    // and the refresh then puts the object's own name back into the row.
    Reload(true);
    RefreshKind(kind);
    return;
  }
  const bool suspended = BeginOwnChange();
  drawing->BeginUndoStep(QStringLiteral("Changing Properties"));
  // Whatever the objects took, the record is collected from them again; a refused
  // value also leaves the edited row, which would go on showing what was typed.
  const bool applied = ApplyProperty(kind);
  // Collected before the step ends, because the observer handles the changes at the end of the
  // outermost step and then meets a current record.
  Reload(true);
  if (!applied)
    RefreshKind(kind);
  drawing->EndUndoStep();
  UpdateReadOnly();
  EndOwnChange(suspended);
}

void cAnyPropertiesInspector::ApplyNameChange()
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return;
  const bool suspended = BeginOwnChange();
  drawing->BeginUndoStep(QStringLiteral("Changing Properties"));
  // The page's own override does the writing here; the base version does nothing, and no kind goes
  // through ApplyProperty.
  CommitPendingEdits();
  Reload(true);
  drawing->EndUndoStep();
  EndOwnChange(suspended);
}

// The editors accept first, as the checks read the record. All checks come before the undo step,
// so a rejected entry leaves the drawing untouched.
bool cAnyPropertiesInspector::Apply()
{
  if (!AcceptDialogItems(this, true))
    return false;
  if (nameNeedsCheck && !IsValidObjectName(properties.name, TR("name"), nullptr, nameCheckMode))
    return false;
  // An empty prefix is allowed and skips the name check.
  if (!properties.modulePrefix.isEmpty() &&
      !IsValidObjectName(properties.modulePrefix, TR("prefix"), nullptr, ncmNoAmpersand))
    return false;
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  // Pending edits and changed kinds share one step, so a single undo takes back both. The step is
  // closed even when an object refuses.
  drawing->BeginUndoStep(QStringLiteral("Change properties"));
  CommitPendingEdits();
  const bool ok = ApplyProperty(pkSelf);
  drawing->EndUndoStep();
  // In the panel this returns false after a success too, so false alone does not mean that
  // something was refused.
  if (ok && !forceRebuild)
    return dialogMode;
  // The rows go before the record is collected again, because their editors work on its fields.
  // The two sets are kept to see afterwards whether the shown kinds differ.
  ClearPanel();
  const cLayerSet present = properties.present;
  const cLayerSet changeable = properties.changeable;
  Reload(false);
  Rebuild();
  if (present != properties.present || changeable != properties.changeable) {
    // Activating the layout makes it account for the new rows now, before the height is read.
    if (layout())
      layout()->activate();
    resize(width(), minimumHeight());
  }
  return false;
}

bool cAnyPropertiesInspector::ApplyAndRebuild()
{
  // Apply reads this member to skip its early return; it is cleared afterwards so that a plain
  // Apply can take that return again.
  forceRebuild = true;
  const bool result = Apply();
  forceRebuild = false;
  return result;
}

std::optional<cLayerSet> cAnyPropertiesInspector::GetEditedKinds(int kind, int objectCount)
{
  if (kind != pkSelf || objectCount <= 1)
    return std::nullopt;
  // Works on a copy of the collected record, which must keep its state from before the edits.
  // Kinds in which the edited record differs end up in the copy's change set.
  PrimitiveAttributeValues before = collected;
  cRotation typed;
  // The rotation has fields of its own, so it enters the record only here. Text that does not
  // parse leaves the record's rotation alone.
  if (ParseRotation(GetRotationText(), typed))
    properties.rotation = typed.word;
  before.TakeChanges(properties, false);
  return before.toChange;
}

PrimitiveAttributeValues cAnyPropertiesInspector::MakeApplySet(oAny* object, int kind,
                                                               const std::optional<cLayerSet>& edited)
{
  PrimitiveAttributeValues record = MakeApplySet(object, kind);
  if (edited) {
    // Narrows the object's differences to what the user edited. With widths 10 and 20 the record
    // holds 10; if only the layer was edited, the second object differs in width and layer, but
    // only the layer remains and its width stays 20. The present kinds must follow, since the
    // objects apply those.
    record.toChange &= *edited;
    record.present = record.toChange;
  }
  return record;
}

bool cAnyPropertiesInspector::ApplyProperty(int kind)
{
  const QList<oAny*> objects = GetObjects();
  // The record holds the first object's values: the others take only the edited kinds.
  const std::optional<cLayerSet> edited = GetEditedKinds(kind, objects.size());
  bool ok = true;
  for (oAny* object : objects) {
    PrimitiveAttributeValues record = MakeApplySet(object, kind, edited);
    // Keeps what was asked for, whatever ApplyPaintRoller does to the record it is given.
    const PrimitiveAttributeValues applied = record;
    // The call stands left of the && so that the remaining objects are still tried after one
    // refused.
    ok = object->ApplyPaintRoller(record) && ok;
    AfterApply(applied);
  }
  return ok;
}

// Coordinates and rotation get a small record holding only that change; other kinds start from the
// object's own values and take over what differs in the page's record. A null object yields an
// empty record.
PrimitiveAttributeValues cAnyPropertiesInspector::MakeApplySet(oAny* object, int kind)
{
  PrimitiveAttributeValues result;
  result.toChange.Insert(kind);
  PrimitiveAttributeValues current;
  if (!object)
    return PrimitiveAttributeValues();
  object->GetProperties(current, false);
  cRotation typed;
  const bool parsed = ParseRotation(GetRotationText(), typed);
  // All three points start with a zero shift, so editing one coordinate cannot move the others.
  for (int point = 1; point <= 3; ++point) {
    cPropertyPoint at = current.GetPoint(point);
    at.dx = at.dy = 0;
    result.SetPoint(point, at);
  }

  // A coordinate moves its point to the typed value; the rest of the object stays.
  const auto movePoint = [&](int point, bool vertical) {
    const cPropertyPoint own = current.GetPoint(point);
    const cPropertyPoint wanted = properties.GetPoint(point);
    cPropertyPoint at = result.GetPoint(point);
    // The shift is the wanted value less the object's own: a point at x 100 with 130 typed gets dx
    // 30, and dy stays 0. The subtraction runs in 64 bits, where two 32-bit coordinates cannot
    // overflow.
    if (vertical)
      at.dy = int32_t(int64_t(wanted.y) - own.y);
    else
      at.dx = int32_t(int64_t(wanted.x) - own.x);
    result.SetPoint(point, at);
    // The position kind joins the coordinate's kind, so an edit of pkX leaves both pkX and
    // pkPosition in the set.
    result.toChange.Insert(point == 1 ? pkPosition : point == 2 ? pkPosition2 : pkPosition3);
    result.rotation = current.rotation;
  };

  switch (kind) {
  case pkRotation:
    // Text that does not parse falls back to the object's own rotation.
    result.rotation = parsed ? typed.word : current.rotation;
    result.toChange = cLayerSet{pkRotation};
    break;
  case pkX:
  case pkY:
    movePoint(1, kind == pkY);
    break;
  case pkX2:
  case pkY2:
    movePoint(2, kind == pkY2);
    break;
  case pkX3:
  case pkY3:
    movePoint(3, kind == pkY3);
    break;
  default: {
    if (parsed)
      properties.rotation = typed.word;
    result = current;
    result.TakeChanges(properties, false);
    oWire* wire = object->ToWire();
    // A bus keeps its name: its wires only show it.
    if (wire && wire->IsBusWire())
      result.toChange.Remove(pkName);
    if (kind != pkSelf) {
      // An object that already has the value gets an empty set. With 10 in the record, an object
      // at 10 has nothing to change while one at 20 keeps the kind. For pkSelf all differences
      // stay.
      const bool changed = result.toChange.Contains(kind);
      result.toChange = changed ? cLayerSet{kind} : cLayerSet();
    }
    break;
  }
  }
  // The objects apply the kinds the record holds.
  result.present = result.toChange;
  return result;
}

void cAnyPropertiesInspector::AfterApply(const PrimitiveAttributeValues& applied)
{
  // This goes by the kinds asked for, not by whether the object took them.
  if (applied.toChange.Contains(pkName))
    ResetLookupTables();
}

bool cAnyPropertiesInspector::AddAttribute(const QString& name, const QString& value, int display)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  drawing->BeginUndoStep(QStringLiteral("Adding Attribute"));
  // Instances, elements and groups each take their own path; an object of another class is only
  // repainted.
  for (oAny* object : GetObjects()) {
    Repaint(object);
    if (oInstance* instance = object->ToInstance()) {
      oPart* part = instance->GetPart();
      AddRedrawMarker(part, true);
      // The part holds the value; a name it already has takes the new value there.
      if (part && part->GetAllAttributes(true, nullptr, true).contains(name)) {
        part->SetAttribute(name, value);
      } else {
        // A new attribute starts at the instance's centre with the instance's rotation.
        int32_t x = 0, y = 0;
        instance->GetCenter(x, y);
        instance->AddAttribute(MakeAttributeInTextSettings(drawing, instance, x, y, instance->GetRotation(),
                                                           96, display, name, value));
      }
      AddRedrawMarker(part, false);
    } else if (oElement* element = object->ToElement()) {
      if (element->FindAttribute(name, false)) {
        element->SetAttribute(name, value);
      } else {
        int32_t x = 0, y = 0;
        element->GetCenter(x, y);
        const cRotation rotation = element->GetRotation();
        element->Add(MakeAttributeInTextSettings(drawing, element, x, y, rotation,
                                                 rotation.IsMirrored() ? 28 : 27, display, name, value));
      }
    } else if (oBaseGroup* group = object->ToBaseGroup()) {
      const std::vector<oAttribute*> present = FindAttributeChildren(group, name);
      for (oAttribute* attribute : present)
        attribute->ChangeValue(value);
      if (present.empty()) {
        // Board groups place it at their origin and schematic groups at their title anchor; any
        // other group keeps the point 0, 0.
        tPoint at(0, 0);
        int shownAs = display;
        if (oBoardGroup* boardGroup = group->ToBoardGroup()) {
          at = tPoint(boardGroup->GetOriginX(), boardGroup->GetOriginY());
          // A board group shows its attributes only through its placeholders.
          shownAs = adOff;
        } else if (oSchematicGroup* schematicGroup = group->ToSchematicGroup()) {
          at = schematicGroup->GetTitleAnchor();
        }
        group->Add(MakeAttributeInTextSettings(drawing, group, at.x, at.y, group->GetRotation(), 96, shownAs,
                                               name, value));
      }
    }
    Repaint(object);
  }
  drawing->EndUndoStep();
  return true;
}

bool cAnyPropertiesInspector::RenameAttribute(const QString& oldName, const QString& newName,
                                              const QString& value)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  bool found = false;
  drawing->BeginUndoStep(QStringLiteral("Changing Attribute Name"));
  for (oAny* object : GetObjects()) {
    Repaint(object);
    if (oInstance* instance = object->ToInstance()) {
      if (oPart* part = instance->GetPart())
        part->SetAttribute(newName, value, oldName);
      found = true;
    } else if (object->ToElement() || object->ToBaseGroup()) {
      for (oAttribute* attribute : FindAttributeChildren(object, oldName)) {
        attribute->ChangeName(newName);
        found = true;
      }
    }
    Repaint(object);
  }
  drawing->EndUndoStep();
  return found;
}

bool cAnyPropertiesInspector::SetAttributeValue(const QString& name, const QString& value)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  // Stays false when no object has the attribute; unlike AddAttribute, this creates none.
  bool found = false;
  drawing->BeginUndoStep(QStringLiteral("Changing Attributes"));
  for (oAny* object : GetObjects()) {
    Repaint(object);
    if (oInstance* instance = object->ToInstance()) {
      // The attribute found through the instance comes first, and the part is asked only when
      // there is none.
      oAny* shown = instance->FindAttribute(name, true);
      oPart* part = instance->GetPart();
      if (oAttribute* attribute = shown ? shown->ToAttribute() : nullptr) {
        attribute->ChangeValue(value);
        found = true;
      } else if (part && part->GetAllAttributes(true, nullptr, true).contains(name)) {
        // An attribute the instance does not show is still the part's to change.
        part->SetAttribute(name, value);
        found = true;
      }
    } else if (object->ToElement() || object->ToBaseGroup()) {
      for (oAttribute* attribute : FindAttributeChildren(object, name)) {
        attribute->ChangeValue(value);
        found = true;
      }
    }
    Repaint(object);
  }
  drawing->EndUndoStep();
  return found;
}

bool cAnyPropertiesInspector::RemoveAttribute(const QString& name)
{
  oDrawing* drawing = GetDrawing();
  if (!drawing)
    return false;
  bool removed = false;
  drawing->BeginUndoStep(QStringLiteral("Removing Attributes"));
  for (oAny* object : GetObjects()) {
    oInstance* instance = object->ToInstance();
    // The marker goes to the part when an instance has one, else to the object. The target is kept
    // in a variable so that the same object is marked and unmarked.
    oAny* marked = instance && instance->GetPart() ? static_cast<oAny*>(instance->GetPart()) : object;
    AddRedrawMarker(marked, true);
    Repaint(object);
    if (instance) {
      if (oPart* part = instance->GetPart())
        part->DeleteAttribute(name);
      removed = true;
    } else if (oElement* element = object->ToElement()) {
      // The matches are gathered in a list of their own first, so removing children does not
      // disturb the loop.
      for (oAttribute* attribute : FindAttributeChildren(element, name)) {
        element->RemoveChild(attribute, true);
        removed = true;
      }
    } else if (oBaseGroup* group = object->ToBaseGroup()) {
      // The call stands left of the || so that each group is asked even after an earlier removal
      // succeeded.
      removed = group->RemoveAttributes(name) || removed;
    }
    Repaint(object);
    AddRedrawMarker(marked, false);
  }
  drawing->EndUndoStep();
  return removed;
}
