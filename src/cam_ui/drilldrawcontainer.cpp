/*
 * Passes box and draw requests on to the objects of the drill records. A record without an object
 * is skipped, so a list of such records alone gives the empty box and draws nothing.
 */
#include "cam_ui/drilldrawcontainer.h"

cBox oDrillDrawContainer::GetBoundingBox() const
{
  cBox box;
  for (const tDrill& drill : drills)
    if (drill.object)
      box.Unite(drill.object->GetBoundingBox());
  return box;
}

void oDrillDrawContainer::Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
                               const cTransformation& transformation)
{
  for (const tDrill& drill : drills)
    if (drill.object)
      drill.object->Draw(device, settings, transformation);
}

void oDrillDrawContainer::DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation)
{
  for (const tDrill& drill : drills)
    if (drill.object)
      drill.object->DrawWithSettings(device, transformation);
}
