// The drills of one drill table row shown together over the board in the editor: the
// canvas draws this container as its pseudo object, and the container has the via, pad
// or hole of each drill drawn where the drill lies. The objects lie in board
// coordinates already, an element's in its placed package, so they draw with the
// placement given and no other. It owns the records, not the objects they name.
#pragma once

#include "cam_ui/processor/drillcollector.h"
#include "model/o_multip.h"

#include <vector>

class oDrillDrawContainer : public oContainer {
public:
  oDrillDrawContainer() = default;

  void SetDrills(const std::vector<tDrill>& records) { drills = records; }
  void ClearDrills() { drills.clear(); }
  const std::vector<tDrill>& GetDrills() const { return drills; }

  bool Empty() const override { return drills.empty(); }
  // The union of the objects' boxes; the empty box without drills.
  cBox GetBoundingBox() const override;
  // Nothing of its own: each drill's object draws itself, in list order.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings,
            const cTransformation& transformation) override;
  void DrawWithSettings(AnyPlotDevice& device, const cTransformation& transformation) override;
  QString GetTypeName() const override { return QStringLiteral("DrillDrawContainer"); }

private:
  std::vector<tDrill> drills;
};
