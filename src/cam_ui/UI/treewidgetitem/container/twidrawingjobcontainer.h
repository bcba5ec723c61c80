// The drawings group of the job (DXF outputs), whose lengths do not change with units.
#pragma once

#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"

class TWIDrawingJobContainer : public JsonJobContainer {
public:
  TWIDrawingJobContainer(const QJsonObject& group, QTreeWidget* view);

  void ConvertUnits(const UnitConverterPair& converter) override;
};
