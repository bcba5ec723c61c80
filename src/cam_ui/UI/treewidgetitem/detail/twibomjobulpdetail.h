// The bill of materials of the job, with its mark for a board without a schematic.
#pragma once

#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"

class TWIBOMULPJobDetail : public JsonJobDetail {
public:
  TWIBOMULPJobDetail(const QJsonObject& output, QTreeWidgetItem* container);

  std::unique_ptr<JSONParser::IOutputParser> CreateParser() const override;
  void ConvertUnits(const UnitConverterPair& converter) override;

  QString GetName() const;
  void SetName(const QString& name);
  QString GetFilenameFormat() const;
  void SetFilenameFormat(const QString& format);
  bool GetListAttribute() const;
  void SetListAttribute(bool list);
  QString GetListType() const;
  void SetListType(const QString& type);
  QString GetOutputFormat() const;
  // Stored in lower case.
  void SetOutputFormat(const QString& format);
  bool IsSchematicAvailable() const { return schematicAvailable; }
  // Without a schematic the item shows the warning icon and says why.
  void SetSchematicAvailable(bool available);

protected:
  QString Text() const override;

private:
  bool schematicAvailable = false;
};
