// One DXF drawing of the job; its pane changes it only as a whole.
#pragma once

#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"

class TWIDxfJobDetail : public JsonJobDetail {
public:
  TWIDxfJobDetail(const QJsonObject& output, QTreeWidgetItem* container);

  void ConvertUnits(const UnitConverterPair& converter) override;

protected:
  QString Text() const override;
};
