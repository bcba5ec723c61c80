// Checks a "pick_and_place" item of a JSON CAM job's assembly output and reads its
// keys for the exporter that the item makes.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class cPickAndPlaceValidator {
public:
  void SetJson(const QJsonObject& item) { this->item = item; }
  // "type", "name", "output_format", in this order.
  bool Validate();
  QStringList GetErrors() const { return messages; }

  // As written, not lower-cased; empty when missing or no text.
  QString GetFilenameFormat() const;
  QString GetOutputFormat() const;

private:
  QJsonObject item;
  QStringList messages;
};
