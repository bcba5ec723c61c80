// The automatic drill set of the job: one Excellon file per layer span of the board.
#pragma once

#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"

class TWIAutoExcellonJobDetail : public AdvancedOptionsJobDetail {
public:
  TWIAutoExcellonJobDetail(const QJsonObject& output, QTreeWidgetItem* container);

  QString GetName() const;
  void SetName(const QString& name);
  QString GetFilenameFormat() const;
  void SetFilenameFormat(const QString& format);

protected:
  QString Text() const override;
};
