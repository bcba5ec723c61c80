// What the details of JSON outputs share: the output's JSON, a snapshot of it as item
// data, and the item text made from it.
#pragma once

#include "cam_ui/UI/treewidgetitem/job.h"

#include <QString>

class JsonJobDetail : public Job {
public:
  // Copies the output and shows the new text.
  void SetJson(const QJsonObject& output) override;
  QJsonObject GetJson() const override;

protected:
  // Becomes the last child of the container; the derived class shows its text when it
  // is complete.
  JsonJobDetail(int type, const QJsonObject& output, QTreeWidgetItem* container);
  void UpdateText();
  virtual QString Text() const = 0;

  // A string key of the output; empty when missing or not a string.
  QString StringValue(const QString& key) const;
  void SetValue(const QString& key, const QJsonValue& value);

  QJsonObject json;
};

// The Gerber, Excellon and automatic drill details: offsets and flags under
// "advanced_options", and the unit the offsets are held in.
class AdvancedOptionsJobDetail : public JsonJobDetail {
public:
  bool GetRotate() const override;
  bool GetMirror() const override;
  bool GetUpsideDown() const override;
  // Converts the offsets through internal units and takes the new unit's suffix.
  void ConvertUnits(const UnitConverterPair& converter) override;

  QString GetUnit() const { return unit; }
  void SetUnit(const QString& suffix) { unit = suffix; }
  double GetOffsetX() const;
  double GetOffsetY() const;
  // Each setter first gives an output without "advanced_options" the default options.
  void SetOffsetX(double offset);
  void SetOffsetY(double offset);
  void SetMirror(bool mirror);
  void SetRotate(bool rotate);
  void SetUpsideDown(bool upsideDown);

protected:
  using JsonJobDetail::JsonJobDetail;

private:
  QJsonObject Options() const;
  void SetOption(const QString& key, const QJsonValue& value);

  QString unit;
};
