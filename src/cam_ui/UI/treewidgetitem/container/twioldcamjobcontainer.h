// The container of a legacy CAM job's sections. It holds no JSON: sections enter the
// JSON job only by being converted into outputs.
#pragma once

#include "cam_ui/UI/treewidgetitem/job.h"

class TWIOldCamJobContainer : public JobContainer {
public:
  // The object is ignored.
  TWIOldCamJobContainer(const QJsonObject& group, QTreeWidget* view);

  void SetJson(const QJsonObject& json) override;
  QJsonObject GetJson() const override;
  void ConvertUnits(const UnitConverterPair& converter) override;
};
