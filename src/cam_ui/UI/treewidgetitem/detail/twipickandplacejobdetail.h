// One pick-and-place list of the job.
#pragma once

#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"

// Represents one placement output as a tree item that works on its JSON, offers a parser to check
// it and shows its name as the text, which SetName therefore refreshes along with the value.
class TWIPickAndPlaceJobDetail : public JsonJobDetail {
public:
  TWIPickAndPlaceJobDetail(const QJsonObject& output, QTreeWidgetItem* container);

  std::unique_ptr<JSONParser::IOutputParser> CreateParser() const override;
  void ConvertUnits(const UnitConverterPair& converter) override;

  QString GetName() const;
  void SetName(const QString& name);
  QString GetFilenameFormat() const;
  void SetFilenameFormat(const QString& format);
  QString GetOutputFormat() const;
  // Stored in lower case.
  void SetOutputFormat(const QString& format);

protected:
  QString Text() const override;
};
