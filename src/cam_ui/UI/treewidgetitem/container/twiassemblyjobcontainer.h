// The assembly group of the job: bills of materials and pick-and-place lists.
#pragma once

#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"

class TWIAssemblyJobContainer : public JsonJobContainer {
public:
  TWIAssemblyJobContainer(const QJsonObject& group, QTreeWidget* view);

  void ConvertUnits(const UnitConverterPair& converter) override;
};
