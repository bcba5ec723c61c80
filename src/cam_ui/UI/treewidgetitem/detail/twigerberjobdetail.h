// One Gerber layer file of the job, with a memory of attribute values that outlives a
// change of the file function.
#pragma once

#include "cam_ui/UI/treewidgetitem/detail/jsonjobdetail.h"

#include <QJsonValue>
#include <QMap>

class TWIGerberJobDetail : public AdvancedOptionsJobDetail {
public:
  TWIGerberJobDetail(const QJsonObject& output, QTreeWidgetItem* container);

  // Only "positive" in any case; an output without "polarity" is negative.
  bool IsPositivePolarity() const override;
  std::unique_ptr<JSONParser::IOutputParser> CreateParser() const override;

  QString GetName() const;
  QString GetFileFunction() const;
  // Adds the output's leaves to the memory under their own keys; nothing is forgotten.
  void RememberValues();
  bool GetRememberedValue(const QString& key, QJsonValue& value) const;

protected:
  QString Text() const override;

private:
  void Remember(const QJsonObject& object);

  QMap<QString, QJsonValue> memory;
};
