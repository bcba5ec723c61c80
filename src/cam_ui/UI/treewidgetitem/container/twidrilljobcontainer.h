// The drill group of the job, with its mark for drill outputs that miss part of the
// board's layer setup.
#pragma once

#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"

class TWIDrillJobContainer : public JsonJobContainer {
public:
  TWIDrillJobContainer(const QJsonObject& group, QTreeWidget* view);

  void ConvertUnits(const UnitConverterPair& converter) override;
  void SetStackupWarning(bool warn);
};
