#include "cam_ui/drilldrawcontainer.h"

#include "model/o_elemen.h"

cTransformation oDrillDrawContainer::PlacementOf(const tDrill& drill, const cTransformation& placement)
{
  // A package's pads and holes are in package coordinates; its element places them.
  if (drill.owner && drill.owner->ToElement()) {
    cTransformation element;
    drill.owner->GetTransformation(element);
    return element;
  }
  return placement;
}

cBox oDrillDrawContainer::GetBoundingBox() const
{
  cBox box;
  for (const tDrill& drill : drills)
    if (drill.object)
      box.Unite(drill.object->GetBoundingBox().Transformed(PlacementOf(drill, IdentityTransformation)));
  return box;
}

void oDrillDrawContainer::Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                               const cTransformation& transformation)
{
  for (const tDrill& drill : drills)
    if (drill.object)
      drill.object->Draw(device, settings, PlacementOf(drill, transformation));
}

void oDrillDrawContainer::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  for (const tDrill& drill : drills)
    if (drill.object)
      drill.object->DrawWithSettings(device, PlacementOf(drill, transformation));
}
