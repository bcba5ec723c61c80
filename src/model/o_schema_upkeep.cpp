// Upkeep the editors ask of a whole schematic: the hover marks of schematic groups and
// the refresh of what the design derives from its objects.
#include "model/o_schema.h"

#include "editor/drawwindow.h"
#include "model/o_bus.h"
#include "model/o_instan.h"
#include "model/o_module.h"
#include "model/o_schematicgroup.h"
#include "model/o_sheet.h"

#include <vector>

namespace SchematicUpkeep {

// The group annotation mode in which only hovered or selected groups show.
constexpr int kHoverOnly = 2;

// Goes through the busses of the container's sheets, whether it is a schematic or a module; the
// const_cast only serves the iterator, as neither list gains or loses an entry here.
void UpdateBusReferences(const oSchematicBase& container)
{
  for (cObjectListIterator sheets(const_cast<cObjectList&>(container.GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next())
    for (cObjectListIterator it(sheet->ToSheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
      bus->ToBus()->UpdateMemberReferences(false);
}

} // namespace SchematicUpkeep

void oSchematicBase::UpdateGroupHover(int32_t x, int32_t y)
{
  const cDrawWindow* window = GetDrawWindow();
  // With no window, or in another annotation mode, the groups keep the hover marks they had:
  // leaving here does not clear them.
  if (!window || window->GetGroupAnnotationMode() != SchematicUpkeep::kHoverOnly)
    return;
  for (cObjectListIterator it(m_groups); oAny* object = it.Current(); it.Next())
    if (oSchematicGroup* group = object->ToSchematicGroup()) {
      // The boundary is computed afresh on each call, and a group with an empty one never counts
      // as hovered.
      const cBox box = group->ComputeBoundary();
      group->SetHovered(!box.IsEmpty() && box.Contains(x, y));
      // Invalidated even when the mark stays the same, so the group the pointer has just left is
      // covered as well as the one it entered.
      group->Invalidate();
    }
}

void oSchematic::RefreshDerivedData()
{
  // Modules hold sheets of their own, which the loop over this schematic's sheets does not reach.
  for (cObjectListIterator it(m_modules); oAny* module = it.Current(); it.Next())
    SchematicUpkeep::UpdateBusReferences(*module->ToModule());
  for (cObjectListIterator sheets(const_cast<cObjectList&>(GetSheets())); oAny* sheet = sheets.Current();
       sheets.Next()) {
    for (cObjectListIterator it(sheet->ToSheet()->GetBusses()); oAny* bus = it.Current(); it.Next())
      bus->ToBus()->UpdateMemberReferences(false);
    for (cObjectListIterator it(sheet->ToSheet()->GetInstances()); oAny* instance = it.Current(); it.Next())
      instance->ToInstance()->UpdateSpiceFlags();
  }
  // Entries that are not schematic groups are passed over.
  for (cObjectListIterator it(const_cast<cObjectList&>(GetGroups())); oAny* object = it.Current(); it.Next())
    if (oSchematicGroup* group = object->ToSchematicGroup()) {
      group->CreateSheetGroup();
      group->UpdateAttributesFromPlaceholders();
    }
}
