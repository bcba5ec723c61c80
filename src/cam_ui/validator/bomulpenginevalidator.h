// Checks a "bom" item of a JSON CAM job's assembly output and reads its keys for the
// exporter that the item makes.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class cBOMULPEngineValidator {
public:
  void SetJson(const QJsonObject& item) { this->item = item; }
  // "type", "name", "list_type", "output_format", "list_attribute", in this order.
  bool Validate();
  QStringList GetErrors() const { return messages; }

  // As written, not lower-cased; empty (false) when missing or of another kind.
  QString GetFilenameFormat() const;
  QString GetOutputFormat() const;
  QString GetListType() const;
  bool GetListAttribute() const;

private:
  QJsonObject item;
  QStringList messages;
};
