/*
 * Turns the rows chosen in a design manager list into objects shown in the drawing.
 * CollectRowObjects sorts them into what to select and what to zoom to, and notes each object's
 * parent as its row gives it. ShowRowsInDesign then moves a schematic to the sheet of the last
 * object, drops what lies elsewhere, zooms, and puts the rest into a new group between
 * StartShownSelection and FinishShownSelection. Those two run as a pair in that order: the first
 * clears the old highlight and group, the second highlights the new one.
 */
#include "UI/SchDesignManager/showrowsindesign.h"

#include "UI/kelvobasemodel.h"
#include "commands/commands.h"
#include "dialogs/widgets/userrole.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "geometry/primitiv.h"
#include "model/o_basegroup.h"
#include "model/o_group.h"
#include "model/o_list.h"
#include "model/o_multip.h"
#include "model/o_drawin.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"

#include <QItemSelectionModel>
#include <QModelIndex>

#include <algorithm>

bool SelectInDesignEnabled = true;
bool ZoomToSelectionEnabled = true;

namespace ShowRowsDetail {

void AddToBoth(oAny* object, std::vector<oAny*>& toSelect, oContainer& zoomTargets)
{
  toSelect.push_back(object);
  zoomTargets.Add(object);
}

// Every wire of every segment of a net or bus.
void AddSegmentWires(oAny* owner, std::vector<oAny*>& toSelect, oContainer& zoomTargets)
{
  // Nets and buses hold segments and segments hold wires, so two levels of child lists are walked;
  // other children of a segment, such as labels, are passed over.
  for (cObjectList* segments : owner->GetChildLists())
    for (cObjectListIterator it(*segments); oAny* segment = it.Current(); it.Next())
      for (cObjectList* list : segment->GetChildLists())
        for (cObjectListIterator wires(*list); oAny* wire = wires.Current(); wires.Next())
          if (wire->ToWire())
            AddToBoth(wire, toSelect, zoomTargets);
}

// The sheet a chosen object counts for: a schematic group lies where its sheet group does.
oSheet* SheetOf(const oAny* object)
{
  if (const oSchematicGroup* group = const_cast<oAny*>(object)->ToSchematicGroup())
    return group->GetSheetGroup() ? group->GetSheetGroup()->GetSheet() : nullptr;
  return object->GetSheet();
}

}  // namespace ShowRowsDetail

void CollectRowObjects(const QItemSelectionModel* selection, std::vector<oAny*>& toSelect, oContainer& zoomTargets,
                       RowParentMap& parents)
{
  using namespace ShowRowsDetail;
  if (!selection)
    return;
  for (const QModelIndex& row : selection->selectedRows(0)) {
    oAny* object = AnyObjectFromVariant(row.data(UserRole::AnyObjectRole));
    if (!object)
      continue;
    // The parent is kept for every row with an object, even one that adds nothing to either list;
    // a second row for the same object overwrites the first one's parent.
    parents[object] = AnyObjectFromVariant(row.data(UserRole::ParentObjectRole));
    if (object->ToNet()) {
      AddSegmentWires(object, toSelect, zoomTargets);
    } else if (object->ToPin() || object->ToSmd() || object->ToPad()) {
      // These are zoomed to but not selected, so a choice of pins alone leaves toSelect empty.
      zoomTargets.Add(object);
    } else if (object->ToBus()) {
      AddSegmentWires(object, toSelect, zoomTargets);
    } else if (object->ToSchematicBase()) {
      // A schematic or module stands for too much to show.
    } else if (oSchematicGroup* group = object->ToSchematicGroup()) {
      // A group with a sheet group has a place and is both selected and zoomed to. One without is
      // selected only, if it can be; otherwise its members stand in for it.
      if (group->GetSheetGroup()) {
        AddToBoth(group, toSelect, zoomTargets);
      } else if (group->IsSelectable()) {
        toSelect.push_back(group);
      } else {
        for (oAny* member : group->GetMembers())
          if (member)
            AddToBoth(member, toSelect, zoomTargets);
      }
    } else {
      AddToBoth(object, toSelect, zoomTargets);
    }
  }
}

void GoToSheetOfObject(cDrawWindow* canvas, oAny* object, oAny* parent)
{
  if (!canvas || !object)
    return;
  oAny* placed = object;
  // A pin or port is located by its parent from the row. A null parent, or a group without a sheet
  // group, ends in no sheet change.
  if (object->ToPin() || object->ToPort())
    placed = parent;
  else if (oSchematicGroup* group = object->ToSchematicGroup())
    placed = group->GetSheetGroup();
  if (!placed)
    return;
  oSheet* sheet = placed->GetSheet();
  cEditorWindow* window = canvas->GetEditorWindow();
  if (!window || !sheet)
    return;
  window->EditSheet(sheet->GetSheetID());
}

void KeepObjectsOnCurrentSheet(oDrawing* drawing, std::vector<oAny*>& toSelect, oContainer& zoomTargets,
                               RowParentMap& parents)
{
  using namespace ShowRowsDetail;
  const oSheet* current = drawing ? drawing->GetCurrentSheet() : nullptr;
  if (!current)
    return;
  std::vector<oAny*> kept;
  kept.reserve(toSelect.size());
  for (oAny* object : toSelect) {
    // Groups without a place on a sheet are kept before the sheet test, which would find a null
    // sheet for them and drop them.
    if (oSchematicGroup* group = object->ToSchematicGroup())
      if (!group->IsSelectable() || !group->GetSheetGroup()) {
        kept.push_back(object);
        continue;
      }
    const oSheet* sheet = nullptr;
    oAny* parent = parents.value(object);
    if (object->ToPin() && parent)
      sheet = parent->GetSheet();
    else
      sheet = SheetOf(object);
    if (sheet == current) {
      kept.push_back(object);
      continue;
    }
    // A dropped object leaves all three collections, so that the zoom, which receives both the
    // targets and the parents, no longer meets it.
    parents.remove(object);
    if (zoomTargets.Contains(object))
      zoomTargets.Remove(object);
  }
  toSelect.swap(kept);
}

void DropShownHighlight(oDrawing* drawing)
{
  if (cDrawWindow* canvas = drawing->GetWindow()) {
    canvas->SetPseudoObject(nullptr, true, false, IdentityTransformation, false);
    if (oDrawing* partner = drawing->GetPartner())
      if (cDrawWindow* partnerCanvas = partner->GetWindow())
        partnerCanvas->SetPseudoObject(nullptr, false, false, IdentityTransformation, false);
  }
}

oAny* StartShownSelection(oDrawing* drawing)
{
  // The canvas shows the current group as its highlight, so the highlight goes before the group is
  // replaced.
  DropShownHighlight(drawing);
  drawing->SetGroup(nullptr);
  drawing->ClearSelection();
  oAny* edited = drawing->GetCurrentObject();
  if (edited)
    drawing->SetGroup(new oGroup(edited, true));
  return edited;
}

void FinishShownSelection(oDrawing* drawing)
{
  if (oAny* edited = drawing->GetCurrentObject()) {
    edited->SetFlags(0x400);
    cDrawWindow* canvas = drawing->GetWindow();
    // Without a canvas there is nothing to highlight, but the observers are still told below.
    if (oAny* group = canvas ? drawing->GetGroup() : nullptr) {
      canvas->SetPseudoObject(group, false, false, IdentityTransformation, false);
      canvas->InvalidateBox(group->GetBoundingBox(), true);
    }
  }
  drawing->NotifyObserversOfObject(cEvent(evNone));
}

void ShowRowsInDesign(oDrawing* drawing, const QItemSelectionModel* selection, bool zoom, bool select)
{
  using namespace ShowRowsDetail;
  if (!drawing)
    return;
  std::vector<oAny*> toSelect;
  oContainer zoomTargets;
  RowParentMap parents;
  CollectRowObjects(selection, toSelect, zoomTargets, parents);
  cDrawWindow* canvas = drawing->GetWindow();

  if (toSelect.empty() && zoomTargets.Count() == 0) {
    // The schematic managers' own option decides, whoever asks.
    if (SelectInDesignEnabled)
      drawing->ClearSelection();
    return;
  }
  if (drawing->GetSchematic()) {
    // The last selected object decides the sheet. With sheet 1 open and rows on sheets 1, 1 and 2,
    // the editor goes to sheet 2 and the filter below then keeps only the third object.
    if (!toSelect.empty() && (zoom || select) && drawing->GetCurrentSheet()) {
      oAny* last = toSelect.back();
      oSheet* sheet = SheetOf(last);
      if (sheet && sheet != drawing->GetCurrentSheet())
        GoToSheetOfObject(canvas, last, parents.value(last));
    }
    // Runs after the switch because it compares with the sheet that is current by then.
    KeepObjectsOnCurrentSheet(drawing, toSelect, zoomTargets, parents);
  }
  if (zoom && zoomTargets.Count() > 0 && canvas)
    canvas->ZoomToObjects(&zoomTargets, parents, 0.3);
  if (select) {
    // Without an edit object no group was started, so nothing is selected, yet the finishing step
    // still notifies the observers.
    if (StartShownSelection(drawing))
      drawing->SelectObjects(toSelect);
    FinishShownSelection(drawing);
  }
}
