// One Excellon drill file of the job: its layer span and which kinds of drill it holds.
#pragma once

#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"

#include <QList>

class TWIExcellonJobDetail : public AdvancedOptionsJobDetail {
public:
  TWIExcellonJobDetail(const QJsonObject& output, QTreeWidgetItem* container);

  void SetName(const QString& name);
  // Replaces whatever "layers" held that was not an object.
  void SetLayerRange(int from, int to);
  // Drill type codes of the drill data: 2 vias, 0 plated, 1 non-plated, in that order.
  QList<int> GetDrillTypes() const;

protected:
  QString Text() const override;
};
